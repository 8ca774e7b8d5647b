// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The per-line rate mode as the user meets it: the check box, kept in kpxml.ini, and what it
// changes in the import and the export.
#include "model/sales_columns.h"
#include "settings/program_settings.h"
#include "support/gbk_text.h"
#include "support/sales_lists.h"
#include "support/test_data.h"
#include "ui/sales_grid.h"
#include "widget_test_main.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>

using namespace kpxml;
using namespace kpxml::test;

namespace {

// The Je texts of every invoice file under a folder.
QStringList amountsWithoutTax(const QString &folder)
{
    QStringList je;
    QDirIterator it(folder, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // One unreadable file empties the whole result, so a comparison fails instead of passing
        // on part of the files.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QString text = fromGbk(f.readAll()).value_or(QString());
        // Skips the four characters of the opening tag. Only the first amount of a file is taken,
        // which is enough for the one-line lists exported here. Text that cannot be decoded adds
        // an empty entry.
        const qsizetype begin = text.indexOf(QStringLiteral("<Je>")) + 4;
        je.append(text.mid(begin, text.indexOf(QStringLiteral("</Je>")) - begin));
    }
    return je;
}

} // namespace

class RateModeTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_w = std::make_unique<WindowFixture>(); }
    void cleanup() { m_w.reset(); }

    void testKeptAcrossStarts();
    void testChangesTheNextExportNotTheLast();
    void testBadRateMarksTheCell();
    void testImportTotalFollowsTheMode();

private:
    QCheckBox *checkBox() const { return m_w->widget<QCheckBox>("perLineRatesCheck"); }
    // A new start over the same program folder, reading kpxml.ini as the program's start-up does.
    void restart()
    {
        WindowStartChoices choices{m_w->dir.path(), &m_w->messenger, &m_w->clock, &m_w->fileDialog};
        // The mode comes from the file, not from the old window, so a restart shows what was
        // really saved.
        choices.perLineRates = readSettings(m_w->settingsFile()).perLineRates;
        m_w->start(choices);
    }

    std::unique_ptr<WindowFixture> m_w;
};

void RateModeTest::testKeptAcrossStarts()
{
    QVERIFY(!checkBox()->isChecked());
    // Merely opening the window has not written any settings.
    QVERIFY(!QFile::exists(m_w->settingsFile().readPath));

    m_w->click("perLineRatesCheck");
    QVERIFY(checkBox()->isChecked());
    // Read before the restart: the click itself saves the choice, without waiting for the window
    // to close.
    QVERIFY(readSettings(m_w->settingsFile()).perLineRates);
    restart();
    QVERIFY(checkBox()->isChecked());
    QCOMPARE(m_w->form->taxMode(), TaxMode::PerLineRates);

    // Clearing the box has to be saved as well, or the next start would still find the mode on.
    m_w->click("perLineRatesCheck");
    restart();
    QVERIFY(!checkBox()->isChecked());
    QCOMPARE(m_w->form->taxMode(), TaxMode::Factor);
}

void RateModeTest::testChangesTheNextExportNotTheLast()
{
    fillList(*m_w->form, {{QStringLiteral("113"), QStringLiteral("13%")}});
    m_w->widget<QComboBox>("buyerNameCombo")->setEditText(QStringLiteral("甲公司"));
    const QString manual = m_w->dir.filePath(QStringLiteral("开票软件手工导入数据"));
    const QString automatic = m_w->dir.filePath(QStringLiteral("开票软件自动导入数据"));

    m_w->messenger.answers = manualExport();
    m_w->click("exportButton");
    // The factor mode ignores the line's 13 %: 113 / 1.17 = 96.58.
    QCOMPARE(amountsWithoutTax(manual), QStringList{QStringLiteral("96.581196581196579")});

    m_w->click("perLineRatesCheck");
    // Changing the mode leaves the file already exported as it was.
    QCOMPARE(amountsWithoutTax(manual), QStringList{QStringLiteral("96.581196581196579")});
    m_w->messenger.answers = batchExport();
    m_w->click("exportButton");
    // Now the line's own rate counts: 113 / 1.13 = 100. The batch answers lead to the other
    // folder, so the first export cannot be mistaken for this one.
    QCOMPARE(amountsWithoutTax(automatic), QStringList{QStringLiteral("100.000000000000000")});
    QVERIFY(m_w->messenger.shown.last().text.contains(QStringLiteral("\r计税方式：按每行税率\r")));
}

void RateModeTest::testBadRateMarksTheCell()
{
    // The mode is switched on first, because it is what makes the export look at each line's rate.
    m_w->click("perLineRatesCheck");
    fillList(*m_w->form,
             {{QStringLiteral("113"), QStringLiteral("13%")},
              {QStringLiteral("113"), QStringLiteral("13.5%")}});
    m_w->widget<QComboBox>("buyerNameCombo")->setEditText(QStringLiteral("甲公司"));
    m_w->messenger.answers = confirmedExport();
    m_w->click("exportButton");

    const QString message = m_w->messenger.shown.last().text;
    QVERIFY(message.startsWith(QStringLiteral("第2行的税率“13.5%”不是有效的增值税税率")));
    // The message stays readable in the window, and the current cell moves to the rate in row 2.
    QCOMPARE(m_w->widget<QLabel>("errorLine")->text(), message);
    QCOMPARE(m_w->widget<SalesGrid>("salesGrid")->currentCell(), QPoint(Column::TaxRate, 2));
    // No folder at all: the export stopped before it created the one for its files, so the good
    // first line was not exported either.
    QCOMPARE(QDir(m_w->dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

void RateModeTest::testImportTotalFollowsTheMode()
{
    m_w->fileDialog.answer = sampleWorkbook(QStringLiteral("销货清单样板-按每行税率.xlsx"));
    m_w->click("importButton");
    // One factor for all lines: 9780 / 1.17 = 8358.974.
    QCOMPARE(m_w->statusText(),
             QStringLiteral("已导入4行，总金额8358.974(不含税)/9780.000(含税)元"));

    m_w->click("perLineRatesCheck");
    // The dialog's answer is still set, so the same workbook is imported again, this time under
    // the other mode.
    m_w->click("importButton");
    // 2260 + 1130 at 13 %, 1090 at 9 %, 5300 at 6 %: 2000 + 1000 + 1000 + 5000 without tax.
    QCOMPARE(m_w->statusText(),
             QStringLiteral("已导入4行，总金额9000.000(不含税)/9780.000(含税)元"));
}

KPXML_WIDGET_TEST_MAIN(RateModeTest)
#include "rate_mode_test.moc"
