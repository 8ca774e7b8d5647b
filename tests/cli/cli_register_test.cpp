// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// kpxml-cli with the buyer register on a server: init-db, copy-register, export --from-register,
// and kpxml.ini choosing the register. Runs against the test server.
#include "buyers/buyer_database.h"
#include "buyers/register_file.h"
#include "buyers/register_fixture.h"
#include "support/scratch_server.h"
#include "support/test_data.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kpxml;
using kpxml::test::sampleWorkbook;
using namespace Qt::StringLiterals;
using kpxml::test::RegisterFixture;

namespace {

struct Run
{
    int exitCode = -1; // -1: the program did not end within the harness's minute
    QString out;
    QString err;
};

// A copy of kpxml-cli in a folder of its own, so that the register and kpxml.ini beside it are
// this test's.
class ProgramCopy
{
public:
    ProgramCopy()
        : m_cli(m_dir.filePath(u"kpxml-cli"_s))
    {
        if (!QFile::copy(QStringLiteral(KPXML_CLI_PATH), m_cli))
            qFatal("cannot copy kpxml-cli");
        QFile::setPermissions(m_cli, QFile::permissions(m_cli) | QFile::ExeOwner);
    }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    Run run(const QStringList &args) const
    {
        QProcess p;
        p.start(m_cli, args);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    void writeSettings(const QByteArray &text) const
    {
        QFile file(filePath(u"kpxml.ini"_s));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write kpxml.ini");
    }

private:
    QTemporaryDir m_dir;
    QString m_cli;
};

// A TCP port on this machine that accepts connections and never answers, as a server that hangs
// does: only the connect timeout ends the wait.
class SilentPort
{
public:
    SilentPort()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto *generic = reinterpret_cast<sockaddr *>(&address);
        if (m_socket < 0 || ::bind(m_socket, generic, length) != 0 || ::listen(m_socket, 8) != 0
            || ::getsockname(m_socket, generic, &length) != 0)
            qFatal("cannot listen on a local port");
        m_port = ntohs(address.sin_port);
    }
    ~SilentPort() { ::close(m_socket); }
    SilentPort(const SilentPort &) = delete;
    SilentPort &operator=(const SilentPort &) = delete;
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

QString sample()
{
    return sampleWorkbook(QStringLiteral("销货清单样板.xlsx"));
}

// The one invoice file written under root.
QByteArray onlyFileUnder(const QString &root)
{
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    QByteArray bytes;
    int count = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        ++count;
    }
    return count == 1 ? bytes : QByteArray();
}

QByteArray gbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

const QString kConnectionMessage = u"数据库服务器连接出现问题！\n\n请联系管理员检查解决！\n"_s;

} // namespace

class CliRegisterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (test::scratchServerFolder().isEmpty())
            QSKIP("no test server: run through CTest, which starts one");
    }

    // init-db makes the table when it is missing and refuses, changing nothing, when it is there.
    void testInitDbOnServer()
    {
        ProgramCopy program;
        RegisterFixture server(RegisterFixture::BackEnd::Server);
        QCOMPARE(server.exec(u"DROP TABLE CustomerInfo"_s), QString());
        Run r = program.run({u"init-db"_s, u"--register"_s, server.connectionString()});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(server.exec(u"INSERT INTO CustomerInfo (Gfmc, Gfsh) VALUES ('甲', 'T')"_s),
                 QString());

        r = program.run({u"init-db"_s, u"--register"_s, server.connectionString()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(u"CustomerInfo"_s), qPrintable(r.err));
        QCOMPARE(server.dump(), QStringList{u"1|甲|T|<null>|<null>|<null>|<null>"_s});
        QVERIFY(!QFile::exists(program.filePath(u"DBInfo.db"_s)));
    }

    // One clerk's file register moves to the office's server: every record, in the order of
    // adding, every text as it was. A second copy into the now filled register is refused.
    void testCopyRegister()
    {
        ProgramCopy program;
        RegisterFixture file(RegisterFixture::BackEnd::File);
        const QStringList rows = {u"乙公司|91440000X|工行 6222|广州 020-1|复核甲|收款乙"_s,
                                  u"O'Brien \"贸易\"|T2|||\u3000|"_s, u"𠀀公司 ∑|T3|B3|D3||"_s,
                                  u"乙公司|again|||x|y"_s};
        for (const QString &row : rows) {
            const QStringList f = row.split(u'|');
            QCOMPARE(file.exec(u"INSERT INTO CustomerInfo (Gfmc, Gfsh, Gfyhzh, Gfdzdh, Fhr, Skr) "
                               "VALUES (?, ?, ?, ?, ?, ?)"_s,
                               {f[0], f[1], f[2], f[3], f[4], f[5]}),
                     QString());
        }
        // A gap in the file's IDs: the copy keeps the order, not the numbers.
        QCOMPARE(file.exec(u"DELETE FROM CustomerInfo WHERE ID = 2"_s), QString());
        const QStringList copied = {rows[0], rows[2], rows[3]};
        RegisterFixture server(RegisterFixture::BackEnd::Server);

        Run r = program.run({u"copy-register"_s, u"--from"_s, file.path(), u"--register"_s,
                             server.connectionString()});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, u"已复制 3 条购方记录\n"_s);
        QStringList expected;
        for (qsizetype i = 0; i < copied.size(); ++i)
            expected.append(QString::number(i + 1) + u'|' + copied[i]);
        QCOMPARE(server.dump(), expected);

        r = program.run({u"copy-register"_s, u"--from"_s, file.path(), u"--register"_s,
                         server.connectionString()});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, u"目标购方信息库中已有记录，未作任何改动\n"_s);
        QCOMPARE(server.dump(), expected);
    }

    void testCopyRegisterFailures_data()
    {
        QTest::addColumn<QString>("from");   // "absent" or "file"
        QTest::addColumn<QString>("target"); // "down" or "server"
        QTest::addColumn<QString>("errStart");
        QTest::newRow("source missing")
            << u"absent"_s << u"server"_s << u"无法打开购方信息库文件"_s;
        QTest::newRow("server down") << u"file"_s << u"down"_s << kConnectionMessage;
    }

    void testCopyRegisterFailures()
    {
        QFETCH(QString, from);
        QFETCH(QString, target);
        QFETCH(QString, errStart);
        ProgramCopy program;
        RegisterFixture file(RegisterFixture::BackEnd::File);
        QCOMPARE(file.exec(u"INSERT INTO CustomerInfo (Gfmc) VALUES ('甲')"_s), QString());
        RegisterFixture server(RegisterFixture::BackEnd::Server);
        const QString source = from == u"file" ? file.path() : program.filePath(u"absent.db"_s);
        const QString connection = target == u"server"
            ? server.connectionString()
            : u"host=%1/absent dbname=x"_s.arg(test::scratchServerFolder());
        const Run r =
            program.run({u"copy-register"_s, u"--from"_s, source, u"--register"_s, connection});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(errStart), qPrintable(r.err));
        QCOMPARE(server.dump(), QStringList());
    }

    void testSettingsChooseTheRegister_data()
    {
        QTest::addColumn<QByteArray>("settings"); // %HOST% and %DB% stand for the test server's
        QTest::addColumn<bool>("withRegisterOption");
        QTest::addColumn<QString>("taxNumber"); // empty: the register does not open
        QTest::addColumn<QString>("reason");    // a part of the reason on standard error
        QTest::newRow("no settings file") << QByteArray() << false << u"FILE-TAX"_s << QString();
        QTest::newRow("driver=sqlite")
            << QByteArray("[register]\ndriver=sqlite\n") << false << u"FILE-TAX"_s << QString();
        QTest::newRow("other groups only")
            << QByteArray("[export]\nperLineRates=false\n") << false << u"FILE-TAX"_s << QString();
        QTest::newRow("driver=postgresql")
            << QByteArray("[register]\ndriver=postgresql\nhost=%HOST%\nport=5432\ndatabase=%DB%\n"
                          "user=postgres\nsslmode=disable\n")
            << false << u"SERVER-TAX"_s << QString();
        QTest::newRow("--register ahead of the settings")
            << QByteArray("[register]\ndriver=sqlite\n") << true << u"SERVER-TAX"_s << QString();
        QTest::newRow("server named wrongly") << QByteArray(
            "[register]\ndriver=postgresql\nhost=%HOST%\ndatabase=absent_db\nuser=postgres\n")
                                              << false << QString() << u"absent_db"_s;
        QTest::newRow("unknown driver")
            << QByteArray("[register]\ndriver=mysql\n") << false << QString() << u"driver=mysql"_s;
        QTest::newRow("password in the file") << QByteArray(
            "[register]\ndriver=postgresql\nhost=%HOST%\ndatabase=%DB%\nuser=postgres\n"
            "password=secret\n") << false << QString()
                                              << u"password"_s;
    }

    // The same export --from-register reads the buyer from the file beside the program or from the
    // server, as kpxml.ini (or --register) says; a register that does not open gives the start-up
    // message and the store's reason, and no invoice file.
    void testSettingsChooseTheRegister()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, withRegisterOption);
        QFETCH(QString, taxNumber);
        QFETCH(QString, reason);
        ProgramCopy program;
        const QString filePath = program.filePath(u"DBInfo.db"_s);
        createEmptyRegister(filePath);
        {
            BuyerDatabase file;
            QVERIFY(file.open(filePath));
            file.append({{}, u"甲公司"_s, u"FILE-TAX"_s, u"B"_s, u"D"_s, {}, {}});
        }
        RegisterFixture server(RegisterFixture::BackEnd::Server);
        QCOMPARE(server.exec(u"INSERT INTO CustomerInfo (Gfmc, Gfsh, Gfyhzh, Gfdzdh) "
                             "VALUES ('甲公司', 'SERVER-TAX', 'B', 'D')"_s),
                 QString());
        settings.replace("%HOST%", test::scratchServerFolder().toUtf8());
        settings.replace("%DB%", test::processDatabase().toUtf8());
        if (!settings.isEmpty())
            program.writeSettings(settings);

        QTemporaryDir root;
        QStringList args{u"export"_s, sample(),  u"--buyer"_s, u"甲公司"_s, u"--from-register"_s,
                         u"--mode"_s, u"auto"_s, u"--root"_s,  root.path()};
        if (withRegisterOption)
            args << u"--register"_s << server.connectionString();
        const Run r = program.run(args);
        if (taxNumber.isEmpty()) {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.startsWith(kConnectionMessage), qPrintable(r.err));
            QVERIFY2(r.err.contains(reason), qPrintable(r.err));
            QVERIFY2(!r.err.contains(u"secret"_s), "a password was shown");
            QCOMPARE(onlyFileUnder(root.path()), QByteArray());
            return;
        }
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QVERIFY(onlyFileUnder(root.path()).contains(gbk(u"<Gfsh>%1</Gfsh>"_s.arg(taxNumber))));
    }

    // A server that takes the connection but never answers: the program gives up after its
    // connect timeout, with the start-up message, instead of hanging.
    void testServerThatNeverAnswers()
    {
        ProgramCopy program;
        SilentPort silent;
        QTemporaryDir root;
        const Run r =
            program.run({u"export"_s, sample(), u"--buyer"_s, u"甲公司"_s, u"--from-register"_s,
                         u"--mode"_s, u"auto"_s, u"--root"_s, root.path(), u"--register"_s,
                         u"host=127.0.0.1 port=%1 dbname=x"_s.arg(silent.port())});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(kConnectionMessage), qPrintable(r.err));
        QVERIFY2(r.err.contains(u"timeout"_s, Qt::CaseInsensitive), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(CliRegisterTest)
#include "cli_register_test.moc"
