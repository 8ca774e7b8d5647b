// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// kpxml-cli with the buyer register on a server: init-db, copy-register, export --from-register,
// and kpxml.ini choosing the register. Runs against the test server.
#include "buyers/buyer_register.h"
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
using kpxml::test::RegisterFixture;
using kpxml::test::sampleWorkbook;

namespace {

// The default values double as the result of a run that did not finish: ProgramCopy::run() returns
// an empty Run, and a check for exit code 0 or 1 then fails on the -1.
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
        : m_cli(m_dir.filePath(QStringLiteral("kpxml-cli")))
    {
        if (!QFile::copy(QStringLiteral(KPXML_CLI_PATH), m_cli))
            qFatal("cannot copy kpxml-cli");
        // QProcess can start the copy only with the owner's execute bit, so it is added to
        // whatever permissions the file came with.
        QFile::setPermissions(m_cli, QFile::permissions(m_cli) | QFile::ExeOwner);
    }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Blocks until the program ends. Each call starts a new process, so what one run hands to the
    // next goes through the files in the folder or the server.
    Run run(const QStringList &args) const
    {
        QProcess p;
        p.start(m_cli, args);
        if (!p.waitForFinished(60000)) {
            p.kill();
            // The second wait collects the killed process before p is destroyed; a QProcess must
            // not go out of scope while its program still runs.
            p.waitForFinished();
            return {};
        }
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Opening with WriteOnly truncates, so each call replaces the whole file. The QFile is closed
    // when the function returns, so the text is on disk before a later run() reads it.
    void writeSettings(const QByteArray &text) const
    {
        QFile file(filePath(QStringLiteral("kpxml.ini")));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write kpxml.ini");
    }

private:
    // Must stay declared before m_cli: members are initialised in the order of declaration, and
    // the constructor builds m_cli from this folder's path.
    QTemporaryDir m_dir;
    QString m_cli;
};

// A TCP port on this machine that accepts connections and never answers, as a server that hangs
// does: only the connect timeout ends the wait.
class SilentPort
{
public:
    // No accept() is needed: once listen() has been called, the kernel completes the TCP handshake
    // by itself. A client therefore gets its connection and then waits for a first answer that
    // does not come.
    SilentPort()
    {
        // SOCK_CLOEXEC keeps the listening socket out of the program that the test starts
        // afterwards.
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed port asks the kernel for any free port, so tests running side by side do not
        // collide; getsockname() below writes the chosen number back into address.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto *generic = reinterpret_cast<sockaddr *>(&address);
        // The order matters and the || chain keeps it: bind, then listen, then read the port back.
        // The first step that fails ends the test program, so port() is never 0 in a test.
        if (m_socket < 0 || ::bind(m_socket, generic, length) != 0 || ::listen(m_socket, 8) != 0
            || ::getsockname(m_socket, generic, &length) != 0)
            qFatal("cannot listen on a local port");
        // The kernel stores the port in network byte order; a connection string needs it in the
        // machine's own.
        m_port = ntohs(address.sin_port);
    }
    ~SilentPort() { ::close(m_socket); }
    // A copy would close the same descriptor a second time, possibly after the number had been
    // given to another file.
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
        // Counted even when the file could not be opened, so an unreadable file beside a readable
        // one still makes the count 2.
        ++count;
    }
    // Bytes come back for a count of exactly one. With no file or with several the result is
    // empty, and a search for a tag in it fails.
    return count == 1 ? bytes : QByteArray();
}

// Invoice files are compared as bytes, so the expected text has to be brought into their encoding
// first.
QByteArray gbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    // encode() returns a lazy object that refers to the encoder; the QByteArray return type makes
    // the conversion happen while the encoder still exists.
    return encoder.encode(text);
}

// Standard error may go on with the reason after this text, so the tests compare with startsWith()
// and look for the reason separately.
const QString ConnectionMessage =
    QStringLiteral("数据库服务器连接出现问题！\n\n请联系管理员检查解决！\n");

} // namespace

// The class holds no members: each test builds its own ProgramCopy and RegisterFixture, so no test
// depends on what another left behind.
class CliRegisterTest : public QObject
{
    Q_OBJECT

private slots:
    // A skip in initTestCase() skips all the test functions, so none of them tries to reach a
    // server that is not there.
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
        // The fixture comes with the table in place, so it has to go before init-db can find it
        // missing. exec() gives an empty text on success and the error otherwise.
        QCOMPARE(server.exec(QStringLiteral("DROP TABLE CustomerInfo")), QString());
        Run r = program.run(
            {QStringLiteral("init-db"), QStringLiteral("--register"), server.connectionString()});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        // The row does two jobs: it shows that the new table takes records, and it gives the
        // second init-db something that would be lost if the table were made again.
        QCOMPARE(
            server.exec(QStringLiteral("INSERT INTO CustomerInfo (Gfmc, Gfsh) VALUES ('甲', 'T')")),
            QString());

        r = program.run(
            {QStringLiteral("init-db"), QStringLiteral("--register"), server.connectionString()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("CustomerInfo")), qPrintable(r.err));
        // A dumped line is the ID followed by the six text columns. The four columns the INSERT
        // did not name come back as null, which dump() marks differently from an empty text.
        QCOMPARE(server.dump(), QStringList{QStringLiteral("1|甲|T|<null>|<null>|<null>|<null>")});
        // With --register naming the server, no file register may appear beside the program.
        QVERIFY(!QFile::exists(program.filePath(QStringLiteral("DBInfo.db"))));
    }

    // One clerk's file register moves to the office's server: every record, in the order of
    // adding, every text as it was. A second copy into the now filled register is refused.
    void testCopyRegister()
    {
        ProgramCopy program;
        RegisterFixture file(RegisterFixture::BackEnd::File);
        // Each row joins its six fields with a bar, so one text serves as the insert's values and,
        // with an ID in front, as the expected dump. The first and last rows share a buyer name,
        // so both must arrive. Two bars side by side stand for an empty text, which must not turn
        // into null. One name begins with a character that takes two UTF-16 units.
        const QStringList rows = {
            QStringLiteral("乙公司|91440000X|工行 6222|广州 020-1|复核甲|收款乙"),
            QStringLiteral("O'Brien \"贸易\"|T2|||\u3000|"), QStringLiteral("𠀀公司 ∑|T3|B3|D3||"),
            QStringLiteral("乙公司|again|||x|y")};
        for (const QString &row : rows) {
            // split() keeps empty parts, so f has six entries for each row, also where a row ends
            // in bars.
            const QStringList f = row.split(u'|');
            // The values are bound to placeholders, so the quote in O'Brien needs no escaping.
            QCOMPARE(
                file.exec(QStringLiteral(
                              "INSERT INTO CustomerInfo (Gfmc, Gfsh, Gfyhzh, Gfdzdh, Fhr, Skr) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
                          {f[0], f[1], f[2], f[3], f[4], f[5]}),
                QString());
        }
        // A gap in the file's IDs: the copy keeps the order, not the numbers.
        QCOMPARE(file.exec(QStringLiteral("DELETE FROM CustomerInfo WHERE ID = 2")), QString());
        // rows[1] had ID 2 and was deleted above, so it is left out here.
        const QStringList copied = {rows[0], rows[2], rows[3]};
        RegisterFixture server(RegisterFixture::BackEnd::Server);

        Run r = program.run({QStringLiteral("copy-register"), QStringLiteral("--from"), file.path(),
                             QStringLiteral("--register"), server.connectionString()});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("已复制 3 条购方记录\n"));
        QStringList expected;
        // The server numbers from 1 without the gap: the records with IDs 1, 3 and 4 in the file
        // become 1, 2 and 3.
        for (qsizetype i = 0; i < copied.size(); ++i)
            expected.append(QString::number(i + 1) + u'|' + copied[i]);
        QCOMPARE(server.dump(), expected);

        // The command is the same as before; only the target now has records. An unchanged dump
        // shows that the refusal neither added the three records again nor replaced them.
        r = program.run({QStringLiteral("copy-register"), QStringLiteral("--from"), file.path(),
                         QStringLiteral("--register"), server.connectionString()});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("目标购方信息库中已有记录，未作任何改动\n"));
        QCOMPARE(server.dump(), expected);
    }

    void testCopyRegisterFailures_data()
    {
        QTest::addColumn<QString>("from");   // "absent" or "file"
        QTest::addColumn<QString>("target"); // "down" or "server"
        QTest::addColumn<QString>("errStart");
        QTest::newRow("source missing") << QStringLiteral("absent") << QStringLiteral("server")
                                        << QStringLiteral("无法打开购方信息库文件");
        QTest::newRow("server down")
            << QStringLiteral("file") << QStringLiteral("down") << ConnectionMessage;
    }

    void testCopyRegisterFailures()
    {
        QFETCH(QString, from);
        QFETCH(QString, target);
        QFETCH(QString, errStart);
        ProgramCopy program;
        RegisterFixture file(RegisterFixture::BackEnd::File);
        // The source holds a record so that a copy which went ahead in spite of the failure would
        // show in the server's dump.
        QCOMPARE(file.exec(QStringLiteral("INSERT INTO CustomerInfo (Gfmc) VALUES ('甲')")),
                 QString());
        RegisterFixture server(RegisterFixture::BackEnd::Server);
        const QString source =
            from == u"file" ? file.path() : program.filePath(QStringLiteral("absent.db"));
        // libpq takes a host beginning with a slash as the folder of a Unix socket. This one does
        // not exist, so the connection fails without the test server having to be stopped.
        const QString connection = target == u"server"
            ? server.connectionString()
            : QStringLiteral("host=%1/absent dbname=x").arg(test::scratchServerFolder());
        const Run r = program.run({QStringLiteral("copy-register"), QStringLiteral("--from"),
                                   source, QStringLiteral("--register"), connection});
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
        // An empty settings value means that no kpxml.ini is written at all, which is a different
        // case from a file without a register group further down.
        QTest::newRow("no settings file")
            << QByteArray() << false << QStringLiteral("FILE-TAX") << QString();
        QTest::newRow("driver=sqlite") << QByteArray("[register]\ndriver=sqlite\n") << false
                                       << QStringLiteral("FILE-TAX") << QString();
        QTest::newRow("other groups only") << QByteArray("[export]\nperLineRates=false\n") << false
                                           << QStringLiteral("FILE-TAX") << QString();
        QTest::newRow("driver=postgresql")
            << QByteArray("[register]\ndriver=postgresql\nhost=%HOST%\nport=5432\ndatabase=%DB%\n"
                          "user=postgres\nsslmode=disable\n")
            << false << QStringLiteral("SERVER-TAX") << QString();
        // The file and the option disagree here, so the server's tax number in the invoice shows
        // that the option won.
        QTest::newRow("--register ahead of the settings")
            << QByteArray("[register]\ndriver=sqlite\n") << true << QStringLiteral("SERVER-TAX")
            << QString();
        // The server itself can be reached; the failure comes from the database name, and the
        // reason has to repeat it.
        QTest::newRow("server named wrongly") << QByteArray(
            "[register]\ndriver=postgresql\nhost=%HOST%\ndatabase=absent_db\nuser=postgres\n")
                                              << false << QString() << QStringLiteral("absent_db");
        QTest::newRow("unknown driver") << QByteArray("[register]\ndriver=mysql\n") << false
                                        << QString() << QStringLiteral("driver=mysql");
        // Host, database and user match the working server row, so it is the password line that
        // makes the program refuse.
        QTest::newRow("password in the file") << QByteArray(
            "[register]\ndriver=postgresql\nhost=%HOST%\ndatabase=%DB%\nuser=postgres\n"
            "password=secret\n") << false << QString()
                                              << QStringLiteral("password");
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
        const QString filePath = program.filePath(QStringLiteral("DBInfo.db"));
        createEmptyRegister(filePath);
        {
            // The block ends this object's life before the program opens the same file.
            BuyerRegister file;
            QVERIFY(file.open(filePath));
            // Both registers get the same buyer name, bank text and address text. The tax number
            // alone differs, so it tells which register the export read.
            file.append({{},
                         QStringLiteral("甲公司"),
                         QStringLiteral("FILE-TAX"),
                         QStringLiteral("B"),
                         QStringLiteral("D"),
                         {},
                         {}});
        }
        RegisterFixture server(RegisterFixture::BackEnd::Server);
        QCOMPARE(server.exec(QStringLiteral("INSERT INTO CustomerInfo (Gfmc, Gfsh, Gfyhzh, Gfdzdh) "
                                            "VALUES ('甲公司', 'SERVER-TAX', 'B', 'D')")),
                 QString());
        // Rows without the placeholders pass through unchanged. The names are filled in here
        // because they belong to the running test server.
        settings.replace("%HOST%", test::scratchServerFolder().toUtf8());
        settings.replace("%DB%", test::processDatabase().toUtf8());
        if (!settings.isEmpty())
            program.writeSettings(settings);

        // A folder apart from the program's, so that the register and kpxml.ini are not counted
        // among the exported files.
        QTemporaryDir root;
        QStringList args{QStringLiteral("export"),
                         sample(),
                         QStringLiteral("--buyer"),
                         QStringLiteral("甲公司"),
                         QStringLiteral("--from-register"),
                         QStringLiteral("--mode"),
                         QStringLiteral("auto"),
                         QStringLiteral("--root"),
                         root.path()};
        if (withRegisterOption)
            args << QStringLiteral("--register") << server.connectionString();
        const Run r = program.run(args);
        if (taxNumber.isEmpty()) {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.startsWith(ConnectionMessage), qPrintable(r.err));
            QVERIFY2(r.err.contains(reason), qPrintable(r.err));
            // This check bites in the password row, where the file holds password=secret: the
            // reason must name the key without its value.
            QVERIFY2(!r.err.contains(QStringLiteral("secret")), "a password was shown");
            QCOMPARE(onlyFileUnder(root.path()), QByteArray());
            return;
        }
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        // For the server rows this looks for SERVER-TAX inside the Gfsh element. Since
        // onlyFileUnder() gives nothing for several files, it also proves that one invoice was
        // written.
        QVERIFY(onlyFileUnder(root.path())
                    .contains(gbk(QStringLiteral("<Gfsh>%1</Gfsh>").arg(taxNumber))));
    }

    // A server that takes the connection but never answers: the program gives up after its
    // connect timeout, with the start-up message, instead of hanging.
    void testServerThatNeverAnswers()
    {
        ProgramCopy program;
        SilentPort silent;
        QTemporaryDir root;
        // The connection string sets no timeout, so the limit has to come from the program. It
        // must be shorter than the minute run() waits; otherwise the exit code is -1 and the first
        // check fails.
        const Run r =
            program.run({QStringLiteral("export"), sample(), QStringLiteral("--buyer"),
                         QStringLiteral("甲公司"), QStringLiteral("--from-register"),
                         QStringLiteral("--mode"), QStringLiteral("auto"), QStringLiteral("--root"),
                         root.path(), QStringLiteral("--register"),
                         QStringLiteral("host=127.0.0.1 port=%1 dbname=x").arg(silent.port())});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(ConnectionMessage), qPrintable(r.err));
        // The wording comes from below the program, so the case of the word is left open.
        QVERIFY2(r.err.contains(QStringLiteral("timeout"), Qt::CaseInsensitive), qPrintable(r.err));
    }
};

// The tests only drive a child process, so an application object without a GUI is enough and no
// display is needed.
QTEST_GUILESS_MAIN(CliRegisterTest)
#include "cli_register_test.moc"
