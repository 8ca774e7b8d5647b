// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The [register] group of kpxml.ini: which register it chooses, and the connection string it
// builds, read back the way libpq reads it.
#include "settings/program_settings.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <libpq-fe.h>

#include <memory>

using namespace kpxml;

namespace {

using Keywords = QMap<QString, QString>;

// The keywords libpq finds in a connection string; {"error": why} when it finds none.
Keywords libpqReading(const QString &connection)
{
    // Set by libpq when parsing fails. The text then belongs to the caller and has to be freed
    // with PQfreemem.
    char *failure = nullptr;
    // The option array is released by PQconninfoFree on each way out. The UTF-8 bytes are a
    // temporary that lives until the end of this statement, long enough for the parser.
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
        PQconninfoParse(connection.toUtf8().constData(), &failure), &PQconninfoFree);
    if (!options) {
        // The text is copied into the map before the buffer is freed.
        const Keywords error{{QStringLiteral("error"), QString::fromUtf8(failure)}};
        PQfreemem(failure);
        return error;
    }
    Keywords keywords;
    // The array has no length; an entry whose keyword is null ends it.
    for (const PQconninfoOption *o = options.get(); o->keyword; ++o) {
        // libpq lists all the keywords it knows, and those the string does not mention have a null
        // value. Leaving them out makes the map hold just what the string sets, so a comparison
        // also catches a keyword too many.
        if (o->val)
            keywords.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    }
    return keywords;
}

} // namespace

// Each test writes a small kpxml.ini into a temporary folder, reads it with readSettings and looks
// only at the buyerRegister part. Connection strings are compared by the keywords libpq finds in
// them, so the order and quoting of the string may change freely.
class RegisterSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void testRegisterGroup_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<Keywords>("keywords"); // as libpq reads the connection string
        QTest::addColumn<QString>("problem");   // a part of the refusal; empty: none

        // Empty bytes mean that the test makes no file at all, not an empty one.
        QTest::newRow("no file") << QByteArray() << false << Keywords() << QString();
        QTest::newRow("sqlite") << QByteArray("[register]\ndriver=sqlite\n") << false << Keywords()
                                << QString();
        // The driver's name is matched without regard to case. With no other key given, the
        // connection string must set no keyword, which leaves libpq to its own defaults.
        QTest::newRow("driver in capitals")
            << QByteArray("[register]\ndriver=PostgreSQL\n") << true << Keywords() << QString();
        // The key database becomes libpq's dbname; the other keys keep their names.
        QTest::newRow("every key")
            << QByteArray("[register]\ndriver=postgresql\nhost=db.office.lan\nport=5433\n"
                          "database=kpxml\nuser=clerk\nsslmode=require\nservice=office\n")
            << true
            << Keywords{{QStringLiteral("host"), QStringLiteral("db.office.lan")},
                        {QStringLiteral("port"), QStringLiteral("5433")},
                        {QStringLiteral("dbname"), QStringLiteral("kpxml")},
                        {QStringLiteral("user"), QStringLiteral("clerk")},
                        {QStringLiteral("sslmode"), QStringLiteral("require")},
                        {QStringLiteral("service"), QStringLiteral("office")}}
            << QString();
        QTest::newRow("blanks, quotes, backslashes, Chinese")
            << QByteArray("[register]\ndriver=postgresql\nhost=/run/my sockets\n"
                          "database=\"o'ffice \\\\ db\"\nuser=开票员\n")
            << true
            << Keywords{{QStringLiteral("host"), QStringLiteral("/run/my sockets")},
                        {QStringLiteral("dbname"), QStringLiteral("o'ffice \\ db")},
                        {QStringLiteral("user"), QStringLiteral("开票员")}}
            << QString();
        // The comma belongs to the value: libpq takes a,b as two hosts to try, so it must arrive
        // whole.
        QTest::newRow("several hosts")
            << QByteArray("[register]\ndriver=postgresql\nhost=a,b\n") << true
            << Keywords{{QStringLiteral("host"), QStringLiteral("a,b")}} << QString();
        QTest::newRow("unknown driver") << QByteArray("[register]\ndriver=oracle\n") << false
                                        << Keywords() << QStringLiteral("driver=oracle");
        // A password in the file is refused outright: the register is not on the server, although
        // the driver alone would put it there.
        QTest::newRow("password") << QByteArray("[register]\ndriver=postgresql\npassword=x\n")
                                  << false << Keywords() << QStringLiteral("password");
    }

    void testRegisterGroup()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, onServer);
        QFETCH(Keywords, keywords);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kpxml.ini"));
        // The file is closed at the end of this block, so its bytes are on disk before
        // readSettings opens it.
        if (!ini.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini);
        }
        const RegisterSettings settings = readSettings({path, path, {}}).buyerRegister;
        QCOMPARE(settings.onServer, onServer);
        if (problem.isEmpty())
            QCOMPARE(settings.problem, QString());
        else
            QVERIFY2(settings.problem.contains(problem), qPrintable(settings.problem));
        // The string is parsed only where a server is chosen; for the other rows the flag and the
        // problem text are the whole result.
        if (onServer)
            QCOMPARE(libpqReading(settings.connection), keywords);
        QVERIFY(!settings.connection.contains(QStringLiteral("password")));
    }

    void testLockTimeout_data()
    {
        QTest::addColumn<QByteArray>("value"); // of [register] lockTimeout; empty: no key
        QTest::addColumn<int>("seconds");      // 0: no wait chosen, the register's default holds
        QTest::addColumn<bool>("refused");
        QTest::newRow("absent") << QByteArray() << 0 << false;
        QTest::newRow("whole seconds") << QByteArray("3") << 3 << false;
        QTest::newRow("blanks around") << QByteArray(" 12 ") << 12 << false;
        // The upper limit is included: 600 passes, 601 in a row below is refused.
        QTest::newRow("longest") << QByteArray("600") << 600 << false;
        QTest::newRow("zero, no limit on the server") << QByteArray("0") << 0 << true;
        QTest::newRow("too long") << QByteArray("601") << 0 << true;
        // Refused rather than rounded to 2 or 3 seconds.
        QTest::newRow("fraction") << QByteArray("2.5") << 0 << true;
        QTest::newRow("negative") << QByteArray("-1") << 0 << true;
        QTest::newRow("words") << QByteArray("five") << 0 << true;
    }

    // How long a command waits for another clerk's lock, on either driver; a value that is not
    // a sensible wait is refused, as the start-up box and standard error then say.
    void testLockTimeout()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, seconds);
        QFETCH(bool, refused);
        // The key must work the same for both drivers, so each row runs twice, each time with a
        // fresh folder and file.
        for (const char *driver : {"sqlite", "postgresql"}) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("kpxml.ini"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("[register]\ndriver=") + driver + '\n');
            if (!value.isEmpty())
                file.write("lockTimeout=" + value + '\n');
            // Closing writes out the buffered bytes; without it readSettings could find the file
            // still empty.
            file.close();
            const RegisterSettings settings = readSettings({path, path, {}}).buyerRegister;
            // An absent key and a refused value both leave lockWait unset and give 0 here. The
            // check of the problem text below tells them apart: it must name lockTimeout only when
            // the value was refused.
            QCOMPARE(settings.lockWait.value_or(std::chrono::seconds(0)).count(), seconds);
            QCOMPARE(settings.problem.contains(QStringLiteral("lockTimeout")), refused);
        }
    }
};

QTEST_GUILESS_MAIN(RegisterSettingsTest)
#include "register_settings_test.moc"
