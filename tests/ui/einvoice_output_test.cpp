// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The e-invoice workbook as the clerk meets it in the window: the output format, the invoice
// kind and the template on the header's top row, kept in kpxml.ini; the export button writing
// the workbook; the preview following the output.
#include "model/sales_columns.h"
#include "settings/program_settings.h"
#include "support/files_under.h"
#include "support/sales_lists.h"
#include "support/test_data.h"
#include "widget_test_main.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace kpxml;
using namespace kpxml::test;

namespace {

// Absolute as the window keeps a picked file: on Windows with its drive.
QString templateFixture(const char *name)
{
    return QFileInfo(testData(QStringLiteral("einvoice/") + QLatin1String(name)))
        .absoluteFilePath();
}

// Picks the next item of a drop-down list with the keyboard, as a clerk may.
void chooseNext(QComboBox *box)
{
    QTest::keyClick(box, Qt::Key_Down);
}

} // namespace

class EinvoiceOutputTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_w = std::make_unique<WindowFixture>(); }
    void cleanup() { m_w.reset(); }

    void testControlsInFreeRoom();
    void testTopRowReadsAsTheGuideSays();
    void testWorkbookExportAndChoicesKept();
    void testTemplateRefusedWhenPicked_data();
    void testTemplateRefusedWhenPicked();
    void testPreviewFollowsTheOutput();
    void testPreviewMarksWhatTheWorkbookRefuses();
    void testPreviewFollowsTheKindAndTheBuyer();
    void testKeptTemplateNoLongerUsable_data();
    void testKeptTemplateNoLongerUsable();

private:
    QComboBox *formatCombo() const { return m_w->widget<QComboBox>("outputFormatCombo"); }
    QComboBox *kindCombo() const { return m_w->widget<QComboBox>("invoiceKindCombo"); }
    QPushButton *templateButton() const { return m_w->widget<QPushButton>("templateButton"); }
    QString previewLine() const { return m_w->widget<QLabel>("previewLine")->text(); }
    // The export refuses a list without a buyer name: the workbook's preview says so first.
    void nameBuyer() const
    {
        m_w->widget<QComboBox>("buyerNameCombo")->setEditText(QStringLiteral("张三五金店"));
    }
    // A new start over the same program folder, reading kpxml.ini as the program's start-up does.
    void restart()
    {
        m_w->form.reset();
        const ProgramSettings settings = readSettings(m_w->settingsFile());
        WindowStartChoices choices{m_w->dir.path(), &m_w->messenger, &m_w->clock, &m_w->fileDialog};
        choices.perLineRates = settings.perLineRates;
        choices.outputFormat = settings.outputFormat;
        choices.einvoice = settings.einvoice;
        m_w->start(choices);
    }

    std::unique_ptr<WindowFixture> m_w;
};

// The new controls sit where the header panel had room: inside it, over no other control, their
// captions whole.
void EinvoiceOutputTest::testControlsInFreeRoom()
{
    const QWidget *panel = m_w->widget<QWidget>("headerPanel");
    for (const char *name :
         {"outputFormatCaption", "outputFormatCombo", "invoiceKindCaption", "invoiceKindCombo",
          "templateCaption", "templateButton", "outputRootButton"}) {
        const QWidget *w = m_w->widget<QWidget>(name);
        QCOMPARE(w->parentWidget(), panel);
        QVERIFY2(panel->rect().contains(w->geometry()), name);
        // A push button's hint is the style's least width; the output place's shows a short word.
        if (const auto *button = qobject_cast<const QPushButton *>(w))
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) + 16 <= w->width(),
                     name);
        else
            QVERIFY2(w->sizeHint().width() <= w->width(), name);
        for (const QWidget *other : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (other != w)
                QVERIFY2(!other->geometry().intersects(w->geometry()),
                         qPrintable(QLatin1String(name) + u' ' + other->objectName()));
    }
}

// Each control of the top row says what it is, and the rate box says what the workbook does: it
// computes every line at its own rate. Its own state returns with the XML and is not stored.
void EinvoiceOutputTest::testTopRowReadsAsTheGuideSays()
{
    for (const auto &[caption, control, text] :
         {std::tuple("outputFormatCaption", "outputFormatCombo", "输出："),
          std::tuple("invoiceKindCaption", "invoiceKindCombo", "发票类型："),
          std::tuple("templateCaption", "templateButton", "模板：")}) {
        const QLabel *label = m_w->widget<QLabel>(caption);
        QCOMPARE(label->text(), QString::fromUtf8(text));
        QCOMPARE(label->buddy(), m_w->widget<QWidget>(control));
        // Left of its control, on the same row.
        QVERIFY(label->geometry().right() < label->buddy()->geometry().left());
        QVERIFY(label->geometry().bottom() > label->buddy()->geometry().top());
    }
    QCheckBox *rates = m_w->widget<QCheckBox>("perLineRatesCheck");
    QVERIFY(!rates->isChecked());
    chooseNext(formatCombo());
    QVERIFY(rates->isChecked());
    QVERIFY(!rates->isEnabled());
    QCOMPARE(rates->toolTip(), QStringLiteral("数电批量开票总是按每行税率计税"));
    QTest::keyClick(formatCombo(), Qt::Key_Up);
    QVERIFY(!rates->isChecked());
    QVERIFY(rates->isEnabled());
    QVERIFY(!readSettings(m_w->settingsFile()).perLineRates);
}

void EinvoiceOutputTest::testWorkbookExportAndChoicesKept()
{
    // As a clerk finds the window the first time: the XML, the kind and template greyed out.
    QCOMPARE(formatCombo()->currentText(), QStringLiteral("开票软件XML"));
    QCOMPARE(kindCombo()->currentText(), QStringLiteral("普通发票"));
    QVERIFY(!kindCombo()->isEnabled());
    QCOMPARE(templateButton()->text(), QStringLiteral("选择数电模板…"));

    chooseNext(formatCombo());
    QCOMPARE(formatCombo()->currentText(), QStringLiteral("数电批量开票"));
    QVERIFY(kindCombo()->isEnabled());
    QVERIFY(templateButton()->isEnabled());
    // The workbook takes every line at its own rate: the rate mode is out of use.
    QVERIFY(!m_w->widget<QCheckBox>("perLineRatesCheck")->isEnabled());
    chooseNext(kindCombo());
    QCOMPARE(kindCombo()->currentText(), QStringLiteral("增值税专用发票"));

    fillList(*m_w->form,
             {{QStringLiteral("2260"), QStringLiteral("13%")},
              {QStringLiteral("1090"), QStringLiteral("9%")}});
    m_w->widget<QComboBox>("buyerNameCombo")->setEditText(QStringLiteral("甲公司"));
    m_w->widget<QLineEdit>("taxNumberEdit")->setText(QStringLiteral("91110105MA0000000X"));
    m_w->widget<QLineEdit>("addressPhoneEdit")
        ->setText(QStringLiteral("北京市海淀区中关村大街1号 010-62345678"));

    // The template is the clerk's download, anywhere, under any name.
    const QString chosen = m_w->dir.filePath(QStringLiteral("下载/平台模板,2026.xlsx"));
    QVERIFY(QDir().mkpath(QFileInfo(chosen).path()));
    QVERIFY(QFile::copy(templateFixture("platform.xlsx"), chosen));
    m_w->fileDialog.answer = chosen;

    // No template yet: the clerk is told where to get it, picks it, and the export goes on.
    m_w->messenger.answers = confirmedExport();
    m_w->click("exportButton");
    const auto &shown = m_w->messenger.shown;
    QVERIFY(shown.size() >= 2);
    QCOMPARE(shown[0].title, QStringLiteral("导出提示"));
    QVERIFY(shown[0].text.contains(QStringLiteral("还没有选择数电批量开票模板")));
    QVERIFY(shown[0].text.contains(QStringLiteral("下载模板")));
    QCOMPARE(m_w->fileDialog.titles, QStringList{QStringLiteral("选择数电批量开票模板")});
    QCOMPARE(m_w->fileDialog.filters, QStringList{QStringLiteral("数电批量开票模板 (*.xlsx)")});
    QCOMPARE(templateButton()->text(), QStringLiteral("平台模板,2026.xlsx"));

    const QString outputFolder = m_w->dir.filePath(QStringLiteral("数电批量开票文件"));
    const QStringList written = filesUnder(outputFolder);
    QCOMPARE(written.size(), 1);
    QVERIFY(written[0].endsWith(QStringLiteral(".xlsx")));
    const QString summary = shown.last().text;
    QVERIFY2(summary.contains(written[0]), qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("（增值税专用发票）")), qPrintable(summary));
    QCOMPARE(m_w->widget<QLabel>("errorLine")->text(), QString());

    // Everything chosen holds after a restart, and the next export needs no picking.
    restart();
    QCOMPARE(formatCombo()->currentText(), QStringLiteral("数电批量开票"));
    QCOMPARE(kindCombo()->currentText(), QStringLiteral("增值税专用发票"));
    QCOMPARE(templateButton()->text(), QStringLiteral("平台模板,2026.xlsx"));
    QVERIFY(templateButton()->toolTip().contains(QDir::toNativeSeparators(chosen)));
    QVERIFY(!m_w->widget<QCheckBox>("perLineRatesCheck")->isEnabled());
    m_w->messenger.answers = confirmedExport();
    m_w->click("exportButton");
    QCOMPARE(m_w->fileDialog.titles.size(), 1);

    // Back to the XML: that holds too, and the XML export is the one the button runs.
    QTest::keyClick(formatCombo(), Qt::Key_Up);
    restart();
    QCOMPARE(formatCombo()->currentText(), QStringLiteral("开票软件XML"));
    QCOMPARE(kindCombo()->currentText(), QStringLiteral("增值税专用发票"));
    QVERIFY(m_w->widget<QCheckBox>("perLineRatesCheck")->isEnabled());
}

void EinvoiceOutputTest::testTemplateRefusedWhenPicked_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("reason"); // a part of the refusal
    QTest::newRow("a filled file") << QStringLiteral("bad_filled.xlsx") << QStringLiteral("第4行");
    QTest::newRow("a sheet missing")
        << QStringLiteral("bad_missing_sheet.xlsx") << QStringLiteral("2-发票明细信息");
    QTest::newRow("not a workbook") << QStringLiteral("bad_not_zip.xlsx") << QString();
}

// A wrong file is refused while the clerk picks it; the choice before it stays, in the window and
// in kpxml.ini.
void EinvoiceOutputTest::testTemplateRefusedWhenPicked()
{
    QFETCH(QString, fixture);
    QFETCH(QString, reason);
    chooseNext(formatCombo());
    m_w->fileDialog.answer = templateFixture("platform.xlsx");
    m_w->click("templateButton");
    QCOMPARE(templateButton()->text(), QStringLiteral("platform.xlsx"));

    m_w->fileDialog.answer = templateFixture(qPrintable(fixture));
    m_w->click("templateButton");
    QVERIFY(!m_w->messenger.shown.isEmpty());
    const auto &refusal = m_w->messenger.shown.last();
    QCOMPARE(refusal.title, QStringLiteral("模板不可用"));
    QCOMPARE(refusal.icon, MessageIcon::Warning);
    QVERIFY2(refusal.text.contains(fixture), qPrintable(refusal.text));
    QVERIFY2(refusal.text.contains(reason), qPrintable(refusal.text));
    QCOMPARE(templateButton()->text(), QStringLiteral("platform.xlsx"));
    QCOMPARE(readSettings(m_w->settingsFile()).einvoice.templatePath,
             templateFixture("platform.xlsx"));
}

// The preview shows what the chosen output's export does: the workbook splits at every line's own
// rate whatever the rate mode says.
void EinvoiceOutputTest::testPreviewFollowsTheOutput()
{
    // Limit 10000 without tax. At 1.17 the two rows (11600 with tax) fit under 11700; at 13 %
    // they are 10265.49 without tax, over the limit: two invoices.
    m_w->widget<QComboBox>("limitCombo")->setCurrentIndex(0);
    nameBuyer();
    fillList(*m_w->form,
             {{QStringLiteral("5800"), QStringLiteral("13%")},
              {QStringLiteral("5800"), QStringLiteral("13%")}});
    QCOMPARE(previewLine(), QStringLiteral("预计生成1张发票"));
    chooseNext(formatCombo());
    QCOMPARE(previewLine(), QStringLiteral("预计生成2张发票"));
    QTest::keyClick(formatCombo(), Qt::Key_Up);
    QCOMPARE(previewLine(), QStringLiteral("预计生成1张发票"));
}

// In the workbook's mode the preview marks what the workbook's export refuses, against the
// template once one is chosen, and follows a change of template.
void EinvoiceOutputTest::testPreviewMarksWhatTheWorkbookRefuses()
{
    m_w->widget<QComboBox>("limitCombo")->setCurrentIndex(0);
    nameBuyer();
    // 17 % is a rate of the invoicing client, not of the platform; a model of 41 characters is
    // one more than the platform's template takes.
    fillList(*m_w->form,
             {{QStringLiteral("1170"), QStringLiteral("17%")}, {QStringLiteral("113")}});
    m_w->form->salesList().setCell(Column::Model, 2, QString(41, u'型'));
    m_w->form->salesListChanged();
    QCOMPARE(previewLine(), QStringLiteral("预计生成1张发票"));

    chooseNext(formatCombo());
    QCOMPARE(previewLine(), QStringLiteral("有1行需要修改，第一处：第1行"));
    const QAbstractItemModel *grid = m_w->widget<QTableView>("salesGrid")->model();
    QVERIFY(grid->index(0, Column::TaxRate)
                .data(Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("第1行的税率“17%”不是数电发票可用的税率")));

    m_w->fileDialog.answer = templateFixture("platform.xlsx");
    m_w->click("templateButton");
    QCOMPARE(previewLine(), QStringLiteral("有2行需要修改，第一处：第1行"));
    QVERIFY(grid->index(1, Column::Model)
                .data(Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("第2行的“规格型号”有41个字符")));
}

// The preview follows the invoice kind and the buyer's fields as the clerk changes them: a
// special invoice without the buyer's tax number promises nothing and says why, in the export's
// words, until the number is typed or the kind goes back.
void EinvoiceOutputTest::testPreviewFollowsTheKindAndTheBuyer()
{
    m_w->widget<QComboBox>("limitCombo")->setCurrentIndex(0);
    fillList(*m_w->form, {{QStringLiteral("113"), QStringLiteral("13%")}});
    chooseNext(formatCombo());
    const auto *line = m_w->widget<QLabel>("previewLine");
    QCOMPARE(line->toolTip(), QStringLiteral("购方名称不能为空"));
    nameBuyer();
    QCOMPARE(previewLine(), QStringLiteral("预计生成1张发票"));
    QCOMPARE(line->toolTip(), QString());
    const QAbstractItemModel *grid = m_w->widget<QTableView>("salesGrid")->model();
    QVERIFY(grid->index(0, Column::Name)
                .data(Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("第1张发票")));

    const QString refusal =
        QStringLiteral("增值税专用发票必须填写购买方纳税人识别号，请填写购方税号后再导出");
    const auto showsRefusal = [&] {
        // Whole, or cut to the line's width with its whole text in the tooltip.
        const QString shown = previewLine();
        return line->toolTip() == refusal
            && (shown == refusal || (shown.endsWith(u'…') && refusal.startsWith(shown.chopped(1))))
            && line->palette().color(QPalette::WindowText) == QColor(Qt::red)
            && grid->index(0, Column::Name).data(Qt::ToolTipRole).toString().isEmpty();
    };
    chooseNext(kindCombo());
    QCOMPARE(kindCombo()->currentText(), QStringLiteral("增值税专用发票"));
    QVERIFY2(showsRefusal(), qPrintable(previewLine()));

    auto *taxNumber = m_w->widget<QLineEdit>("taxNumberEdit");
    QTest::keyClicks(taxNumber, QStringLiteral("91110108MA01ABCD2X"));
    QCOMPARE(previewLine(), QStringLiteral("预计生成1张发票"));
    taxNumber->clear();
    QVERIFY2(showsRefusal(), qPrintable(previewLine()));

    QTest::keyClick(kindCombo(), Qt::Key_Up);
    QCOMPARE(kindCombo()->currentText(), QStringLiteral("普通发票"));
    QCOMPARE(previewLine(), QStringLiteral("预计生成1张发票"));
    QVERIFY(line->palette().color(QPalette::WindowText) != QColor(Qt::red));
}

void EinvoiceOutputTest::testKeptTemplateNoLongerUsable_data()
{
    QTest::addColumn<QString>("replacement"); // a fixture, or empty: the file is gone
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("previewRefuses");
    QTest::newRow("gone") << QString() << QStringLiteral("：文件不存在。") << false;
    QTest::newRow("replaced by a filled file")
        << QStringLiteral("bad_filled.xlsx") << QStringLiteral("第4行已有数据") << true;
}

// The start-up line says in Chinese why the kept template cannot be used, in one sentence. A file
// that is still there is what the export refuses, and the preview says so; a file that is gone
// makes the export ask for another one, and the preview promises the invoices.
void EinvoiceOutputTest::testKeptTemplateNoLongerUsable()
{
    QFETCH(QString, replacement);
    QFETCH(QString, reason);
    QFETCH(bool, previewRefuses);
    chooseNext(formatCombo());
    const QString kept = m_w->dir.filePath(QStringLiteral("模板.xlsx"));
    QVERIFY(QFile::copy(templateFixture("platform.xlsx"), kept));
    m_w->fileDialog.answer = kept;
    m_w->click("templateButton");
    QVERIFY(QFile::remove(kept));
    if (!replacement.isEmpty())
        QVERIFY(QFile::copy(templateFixture(qPrintable(replacement)), kept));

    restart();
    const QString status = m_w->statusText();
    const QString prefix = QStringLiteral("数电批量开票模板不可用：");
    QVERIFY2(status.startsWith(prefix + QStringLiteral("无法读取数电发票模板“")
                               + QDir::toNativeSeparators(kept))
                 || status.startsWith(prefix + QStringLiteral("数电发票模板“")),
             qPrintable(status));
    QVERIFY2(status.contains(reason), qPrintable(status));
    QVERIFY2(status.endsWith(u'。') && !status.contains(QStringLiteral("。。")),
             qPrintable(status));

    m_w->widget<QComboBox>("limitCombo")->setCurrentIndex(0);
    nameBuyer();
    fillList(*m_w->form, {{QStringLiteral("113"), QStringLiteral("13%")}});
    const auto *line = m_w->widget<QLabel>("previewLine");
    if (!previewRefuses) {
        QCOMPARE(previewLine(), QStringLiteral("预计生成1张发票"));
        return;
    }
    QCOMPARE(line->toolTip(), status.mid(prefix.size()));
    m_w->messenger.answers = confirmedExport();
    m_w->click("exportButton");
    QCOMPARE(m_w->messenger.shown.constLast().text, line->toolTip());
    QCOMPARE(m_w->messenger.shown.constLast().title, QStringLiteral("数电发票导出失败"));
}

KPXML_WIDGET_TEST_MAIN(EinvoiceOutputTest)
#include "einvoice_output_test.moc"
