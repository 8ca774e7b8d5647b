// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window's data places: an installed program's first start in the user's folders, a portable
// one unchanged, the output place the clerk chooses, and `kpxml FILE`.
#include "settings/data_places.h"
#include "settings/private_data.h"
#include "settings/program_settings.h"
#include "support/test_data.h"
#include "ui/sales_grid.h"
#include "widget_test_main.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace kpxml;
using namespace kpxml::test;

namespace {

QString samplePath()
{
    return sampleWorkbook(QStringLiteral("销货清单样板.xlsx"));
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

[[maybe_unused]] QStringList storedNamesIn(const QString &registerFile)
{
    BuyerRegister db;
    if (!db.open(registerFile))
        return {QStringLiteral("(does not open)")};
    return db.buyerNames();
}

#ifdef Q_OS_UNIX
// "0700 folder/name", the mode as ls shows it in octal, for a readable comparison.
QString modeOf(const QString &path, const QString &shownAs)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("missing ") + shownAs;
    return QStringLiteral("%1 %2").arg(status.st_mode & 07777, 4, 8, QChar(u'0')).arg(shownAs);
}
#endif

} // namespace

class DataPlacesWindowTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    std::unique_ptr<WindowFixture> m_w;

    QString home() const { return m_root.filePath(QStringLiteral("home")); }
    QString installedFolder() const { return m_root.filePath(QStringLiteral("usr/bin")); }
    // The folder under home() where the system keeps a user's own data (no variable names
    // another: the system's own default).
    static QString userDataUnderHome()
    {
#ifdef Q_OS_WIN
        return QStringLiteral("AppData/Local");
#else
        return QStringLiteral(".local/share");
#endif
    }
    // The register an installed start makes, as the clerk is shown it.
    QString installedRegister() const
    {
        return QDir::toNativeSeparators(home() + u'/' + userDataUnderHome()
                                        + QStringLiteral("/kpxml/DBInfo.db"));
    }
    // The default output folder of an installed start, as the window shows it.
    QString documentsOutput() const
    {
        return QDir::toNativeSeparators(home() + QStringLiteral("/文档/kpxml"));
    }

    // The places of a program installed in a folder it cannot write, for a user whose documents
    // folder is named in Chinese.
    DataPlaces installedPlaces() const
    {
        PlaceFacts facts;
        facts.programFolder = installedFolder();
        facts.programFolderWritable = false;
        facts.home = home();
        facts.documentsFolder = home() + QStringLiteral("/文档");
        facts.systemSettingsFile = m_root.filePath(QStringLiteral("etc/kpxml/kpxml.ini"));
        facts.fileExists = [](const QString &path) { return QFileInfo(path).isFile(); };
        return decideDataPlaces(facts);
    }

    // A start as the program's own: the places decided, kpxml.ini read from where they say.
    void startInstalled()
    {
        m_w->form.reset();
        const DataPlaces places = installedPlaces();
        keepNewDataPrivate(places);
        const ProgramSettings settings = readSettings(places.settings);
        WindowStartChoices choices{installedFolder(), &m_w->messenger, &m_w->clock,
                                   &m_w->fileDialog};
        choices.places = places;
        choices.chosenOutputRoot = settings.outputRoot;
        m_w->start(choices);
    }

    int gridRows() const
    {
        return m_w->form->salesList().rowCount();
    }

    // A buyer with the four details a save needs.
    void fillBuyer(const QString &name) const
    {
        m_w->widget<QComboBox>("buyerNameCombo")->setEditText(name);
        m_w->widget<QLineEdit>("taxNumberEdit")->setText(QStringLiteral("91110000100000000X"));
        m_w->widget<QLineEdit>("bankAccountEdit")
            ->setText(QStringLiteral("工商银行 6222000000000000"));
        m_w->widget<QLineEdit>("addressPhoneEdit")->setText(QStringLiteral("北京市 010-12345678"));
    }

    // The process's umask, the one the session would give the program; answers the one before.
    static int setUmask(int mask)
    {
#ifdef Q_OS_UNIX
        return static_cast<int>(::umask(static_cast<mode_t>(mask)));
#else
        return mask;
#endif
    }
    int m_umask = 022;

private slots:
    void init()
    {
        QVERIFY(m_root.isValid());
        QVERIFY(QDir().mkpath(installedFolder()));
        m_w = std::make_unique<WindowFixture>();
        m_umask = setUmask(022);
    }
    void cleanup()
    {
        setUmask(m_umask); // an installed start made the process's new files private
        m_w.reset();
        QDir(home()).removeRecursively();
        QDir(m_root.filePath(QStringLiteral("etc"))).removeRecursively();
    }

    // The first start makes the user's empty register and says so in the status bar, once; the
    // program's folder gets nothing.
    void testInstalledFirstStartMakesTheRegister()
    {
        const QString made = installedRegister();
        startInstalled();
        QVERIFY(m_w->form);
        QVERIFY(QFileInfo(made).isFile());
        QCOMPARE(m_w->statusText(), QStringLiteral("已新建空的购方信息库：%1").arg(made));
        QCOMPARE(m_w->messenger.texts(), QStringList());
        QCOMPARE(m_w->form->outputRoot(), documentsOutput());
        QCOMPARE(m_w->widget<QLabel>("outputRootLabel")->toolTip(), m_w->form->outputRoot());

        startInstalled();
        QVERIFY(m_w->form);
        QCOMPARE(m_w->statusText(), QString());
        QCOMPARE(entriesOf(installedFolder()), QStringList());
    }

    // A data folder that cannot be made: the start-up message, and the reason for stderr.
    void testInstalledRegisterThatCannotBeMade()
    {
        const QString dataFolder = home() + u'/' + userDataUnderHome();
        QVERIFY(QDir().mkpath(QFileInfo(dataFolder).path()));
        QFile blocker(dataFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder must go
        blocker.close();
        startInstalled();
        QVERIFY(!m_w->form);
        QCOMPARE(m_w->messenger.texts(), QStringList{registerConnectionMessage()});
        QVERIFY2(m_w->startFailure.contains(QStringLiteral("无法创建购方信息库所在的文件夹")),
                 qPrintable(m_w->startFailure));
    }

    // Portable as before: without a register beside the program the window neither makes one nor
    // starts; with one, the output goes beside the program.
    void testPortableStartUnchanged()
    {
        QCOMPARE(m_w->form->outputRoot(), QDir::toNativeSeparators(m_w->dir.path()));
        QCOMPARE(m_w->statusText(), QString());

        m_w->form.reset();
        QTemporaryDir bare;
        m_w->start(WindowStartChoices{bare.path(), &m_w->messenger, &m_w->clock, &m_w->fileDialog});
        QVERIFY(!m_w->form);
        QCOMPARE(m_w->messenger.texts(), QStringList{registerConnectionMessage()});
        QCOMPARE(entriesOf(bare.path()), QStringList());
    }

    // The clerk chooses another place: kept in the user's kpxml.ini, shown at the next start, and
    // the export writes there.
    void testChosenOutputPlaceIsKeptAndUsed()
    {
        const QString chosen = m_root.filePath(QStringLiteral("发票输出"));
        QVERIFY(QDir().mkpath(chosen));
        startInstalled();

        m_w->fileDialog.folderAnswer = QString();
        m_w->click("outputRootButton"); // cancelled: nothing changes
        QCOMPARE(m_w->form->outputRoot(), documentsOutput());
        QVERIFY(!QFile::exists(installedPlaces().settings.writePath));

        m_w->fileDialog.folderAnswer = chosen;
        m_w->click("outputRootButton");
        QCOMPARE(m_w->fileDialog.folderStarts.constLast(), documentsOutput());
        QCOMPARE(m_w->form->outputRoot(), QDir::toNativeSeparators(chosen));
        QCOMPARE(readSettings(installedPlaces().settings).outputRoot,
                 QDir::toNativeSeparators(chosen));

        startInstalled();
        QCOMPARE(m_w->form->outputRoot(), QDir::toNativeSeparators(chosen));
        QCOMPARE(m_w->widget<QLabel>("outputRootLabel")->toolTip(),
                 QDir::toNativeSeparators(chosen));
        m_w->fileDialog.answer = samplePath();
        m_w->click("importButton");
        m_w->widget<QComboBox>("buyerNameCombo")->setEditText(QStringLiteral("甲公司"));
        m_w->messenger.shown.clear();
        m_w->messenger.answers = manualExport();
        m_w->click("exportButton");
        QDirIterator files(chosen + QStringLiteral("/开票软件手工导入数据/甲公司"),
                           {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(files.hasNext(), qPrintable(m_w->messenger.texts().join(u'\n')));
        QCOMPARE(entriesOf(home() + QStringLiteral("/文档")), QStringList());
    }

    // The office's kpxml.ini while the user has none; the user's first change keeps its keys.
    void testOfficeSettingsUntilTheUserHasOwn()
    {
        const QString office = m_root.filePath(QStringLiteral("etc/kpxml/kpxml.ini"));
        QVERIFY(QDir().mkpath(QFileInfo(office).absolutePath()));
        {
            QSettings ini(office, QSettings::IniFormat);
            ini.setValue(QStringLiteral("output/root"), QStringLiteral("~/共享发票"));
        }
        startInstalled();
        QCOMPARE(m_w->form->outputRoot(),
                 QDir::toNativeSeparators(home() + QStringLiteral("/共享发票")));
        m_w->click("perLineRatesCheck");
        startInstalled();
        QCOMPARE(m_w->form->outputRoot(),
                 QDir::toNativeSeparators(home() + QStringLiteral("/共享发票")));
        QCOMPARE(readSettings(installedPlaces().settings).perLineRates, true);
    }

    void testInstalledDataIsPrivate_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("afterSave");
        for (const int mask : {022, 002}) {
            QTest::addRow("umask %03o, first start", mask) << mask << false;
            QTest::addRow("umask %03o, after saving a buyer and exporting", mask) << mask << true;
        }
    }

    // Another account on the machine reads nothing of a clerk's buyers and invoices, whatever
    // umask the session gives: what the installed program makes is its user's alone.
    void testInstalledDataIsPrivate()
    {
#ifndef Q_OS_UNIX
        QSKIP("modes and umask are those of a POSIX system");
#else
        QFETCH(int, mask);
        QFETCH(bool, afterSave);
        QVERIFY(QDir().mkpath(home()
                              + QStringLiteral("/.local/share"))); // as a desktop session has them
        QVERIFY(QDir().mkpath(home() + QStringLiteral("/文档")));
        setUmask(mask);
        startInstalled();
        QVERIFY(m_w->form);

        const QString data = home() + QStringLiteral("/.local/share/kpxml");
        QStringList expected{QStringLiteral("0700 kpxml"), QStringLiteral("0600 kpxml/DBInfo.db")};
        QStringList modes{
            modeOf(data, QStringLiteral("kpxml")),
            modeOf(data + QStringLiteral("/DBInfo.db"), QStringLiteral("kpxml/DBInfo.db"))};
        if (afterSave) {
            m_w->fileDialog.answer = samplePath();
            m_w->click("importButton");
            fillBuyer(QStringLiteral("甲公司"));
            m_w->click("saveBuyerButton");
            QCOMPARE(storedNamesIn(data + QStringLiteral("/DBInfo.db")),
                     QStringList{QStringLiteral("甲公司")});
            m_w->messenger.shown.clear();
            m_w->messenger.answers = manualExport();
            m_w->click("exportButton");
            modes = QStringList{
                modes.constFirst(),
                modeOf(data + QStringLiteral("/DBInfo.db"), QStringLiteral("kpxml/DBInfo.db"))};
            // The output root and everything the export made under it.
            const QString documents = home() + QStringLiteral("/文档");
            QDirIterator made(documents + QStringLiteral("/kpxml"),
                              QDir::AllEntries | QDir::NoDotAndDotDot,
                              QDirIterator::Subdirectories);
            int files = 0;
            for (modes.append(
                     modeOf(documents + QStringLiteral("/kpxml"), QStringLiteral("kpxml")));
                 made.hasNext();) {
                const QFileInfo entry(made.next());
                const QString shownAs = entry.filePath().mid(documents.size() + 1);
                modes.append(modeOf(entry.filePath(), shownAs));
                expected.append((entry.isDir() ? QStringLiteral("0700 ") : QStringLiteral("0600 "))
                                + shownAs);
                files += entry.isFile() ? 1 : 0;
            }
            expected.insert(2, QStringLiteral("0700 kpxml"));
            QVERIFY2(files > 0, qPrintable(m_w->messenger.texts().join(u'\n')));
        }
        QCOMPARE(modes, expected);
#endif
    }

    // A register that its user shared on purpose keeps its mode: saving rewrites its contents,
    // never its permissions.
    void testSharedRegisterKeepsItsMode()
    {
#ifndef Q_OS_UNIX
        QSKIP("modes are those of a POSIX system");
#else
        const QString made = home() + QStringLiteral("/.local/share/kpxml/DBInfo.db");
        startInstalled();
        const auto shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
            | QFile::WriteUser | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(made, shared));
        startInstalled();
        fillBuyer(QStringLiteral("乙公司"));
        m_w->click("saveBuyerButton");
        QCOMPARE(storedNamesIn(made), QStringList{QStringLiteral("乙公司")});
        QCOMPARE(modeOf(made, QStringLiteral("DBInfo.db")), QStringLiteral("0640 DBInfo.db"));
#endif
    }

    void testStartNoticeWithWorkbookArgument_data()
    {
        QTest::addColumn<QString>("workbook");
        QTest::addColumn<QString>("shown"); // what the import shows, the notice's place marked
        QTest::newRow("imported") << samplePath()
                                  << QStringLiteral(
                                         "box 导入提示 information ok: Excel数据导入完成！");
        QTest::newRow("only the captions") << importFixture("header_only_xw.xlsx") << QString();
        QTest::newRow("refused") << importFixture("bad_amount_xw.xlsx")
                                 << QStringLiteral("error: ");
    }

    // `kpxml FILE` at the first start (the file manager's "open with"): the import's status text
    // does not wipe out where the register was made. The notice ends the import's box, or stays
    // in the status bar when the import shows no box of its own.
    void testStartNoticeWithWorkbookArgument()
    {
        QFETCH(QString, workbook);
        QFETCH(QString, shown);
        const QString notice = QStringLiteral("已新建空的购方信息库：%1").arg(installedRegister());
        startInstalled();
        m_w->form->show();
        m_w->form->importArguments({workbook});
        QCoreApplication::processEvents(); // the queued import runs to its end
        const QStringList described = m_w->messenger.described();
        if (shown.isEmpty()) {
            QCOMPARE(described, QStringList());
            QCOMPARE(m_w->statusText(), notice);
            return;
        }
        QCOMPARE(described.size(), 1);
        QVERIFY2(described.constFirst().startsWith(shown), qPrintable(described.constFirst()));
        if (shown.startsWith(QStringLiteral("box"))) {
            QVERIFY2(m_w->messenger.shown.constFirst().text.endsWith(QStringLiteral("请核对！\r\r")
                                                                     + notice),
                     qPrintable(described.constFirst()));
            QVERIFY2(m_w->statusText().startsWith(QStringLiteral("已导入")),
                     qPrintable(m_w->statusText()));
        } else {
            QCOMPARE(m_w->statusText(), notice);
        }

        // Said once: the next import is an ordinary one.
        m_w->messenger.shown.clear();
        m_w->fileDialog.answer = samplePath();
        m_w->click("importButton");
        QVERIFY(!m_w->messenger.texts().join(u'\n').contains(notice));
    }

    void testWorkbookArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("imported");
        const QString sample = samplePath();
        QTest::newRow("a workbook") << QStringList{sample} << true;
        QTest::newRow("a file URL") << QStringList{QUrl::fromLocalFile(sample).toString()} << true;
        QTest::newRow("two workbooks") << QStringList{sample, sample} << false;
        QTest::newRow("another kind of file")
            << QStringList{QFileInfo(sample).absolutePath() + QStringLiteral("/../README.md")}
            << false;
        const QString folder = m_root.filePath(QStringLiteral("清单.xlsx"));
        QDir().mkpath(folder);
        QTest::newRow("a folder named like a workbook") << QStringList{folder} << false;
    }

    // `kpxml FILE` through the real window: what the import button gives for the same file, or
    // the message a drop of the same arguments gets.
    void testWorkbookArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, imported);
        const int emptyRows = gridRows();
        m_w->form->show();
        m_w->form->importArguments(arguments);
        QTRY_VERIFY(!m_w->messenger.shown.isEmpty());

        if (!imported) {
            QCOMPARE(
                RecordingMessenger::describe(m_w->messenger.shown.constFirst()),
                QStringLiteral("box 导入提示 warning ok: 只能拖入一个Excel文件（.xls或.xlsx）"));
            QCOMPARE(gridRows(), emptyRows);
            return;
        }
        const QStringList byArgument = m_w->messenger.texts();
        const QString statusByArgument = m_w->statusText();
        const int rowsByArgument = gridRows();
        QVERIFY(rowsByArgument > 1);
        m_w->messenger.shown.clear();
        m_w->fileDialog.answer = samplePath();
        m_w->click("importButton");
        QCOMPARE(byArgument, m_w->messenger.texts());
        QCOMPARE(statusByArgument, m_w->statusText());
        QCOMPARE(rowsByArgument, gridRows());
    }
};

KPXML_WIDGET_TEST_MAIN(DataPlacesWindowTest)
#include "data_places_window_test.moc"
