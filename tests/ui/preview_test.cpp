// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The export's preview as the user sees it in the window: the invoices and the faults in the
// grid, the line over it, when it is worked out; and a workbook dropped onto the window.
#include "model/sales_columns.h"
#include "support/files_under.h"
#include "support/sales_lists.h"
#include "ui/clickable_label.h"
#include "ui/sales_grid.h"
#include "ui/sales_list_model.h"
#include "widget_test_main.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTextDocument>
#include <QUrl>

using namespace kpxml;
using namespace kpxml::test;

namespace {

// What a tooltip shows, as plain text.
QString shown(const QVariant &toolTip)
{
    // Parsing the tooltip as rich text also undoes its escaping, so a message that quotes
    // markup-like cell text compares equal only if the tooltip escaped that text.
    QTextDocument doc;
    doc.setHtml(toolTip.toString());
    return doc.toPlainText();
}

// A message as a label shows it: its lines broken at the carriage returns.
QString asShown(QString message)
{
    // QTextDocument gives line breaks as newlines while the messages use carriage returns;
    // swapping them one for one makes the two comparable. The parameter is a copy, so the caller's
    // message keeps its returns.
    return message.replace(u'\r', u'\n');
}

// Files under the program folder besides the register and the settings.
QStringList writtenFiles(const QString &dir)
{
    // removeOne does nothing when a name is absent, so it does not matter whether the settings
    // file has been written yet.
    QStringList files = filesUnder(dir);
    files.removeOne(QStringLiteral("DBInfo.db"));
    files.removeOne(QStringLiteral("kpxml.ini"));
    return files;
}

// The file manager's drag and drop of these URLs onto a widget; the import, or the box that
// refuses, follows once the drop has ended.
void dropOn(QWidget *target, const QList<QUrl> &urls)
{
    // The events hold a pointer to this object, not a copy. That is enough here because sendEvent
    // returns only after the event has been handled.
    QMimeData mime;
    mime.setUrls(urls);
    // The path also travels as plain text, which a line edit would accept as typed input; testDrop
    // checks that the edit stays empty. The guard is needed because front() must not be called on
    // an empty list.
    mime.setText(urls.isEmpty() ? QString() : urls.front().toLocalFile());
    // A widget gets a drop only after accepting the drag that entered it, so the enter event has
    // to go first.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Runs what the drop has queued, so callers can check messages and grid as soon as this
    // returns.
    QCoreApplication::processEvents();
}

} // namespace

class PreviewTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so no row sees the list, the
    // messages or the files of the one before.
    void init() { m_w = std::make_unique<WindowFixture>(); }
    void cleanup() { m_w.reset(); }

    void testImportShowsTheInvoices();
    void testLimitAndModeRecompute();
    void testFaultShowsTheExportsMessage_data();
    void testFaultShowsTheExportsMessage();
    void testDrop_data();
    void testDrop();
    void testDropWhileImportRunsIsIgnored();

private:
    SalesGrid *grid() const { return m_w->widget<SalesGrid>("salesGrid"); }
    QString line() const { return m_w->widget<ClickableLabel>("previewLine")->text(); }
    // Rows count as in the list: 1 is the first line under the header, and toModelRow turns it
    // into the model's row. The header itself is read through headerData. Pass a cell that exists,
    // since an invalid index gives an empty QVariant, which looks like "no colour" or "no fault".
    QVariant cellData(int col, int row, int role) const
    {
        return grid()->model()->index(SalesListModel::toModelRow(row), col).data(role);
    }
    void selectLimit(const char *limit) const
    {
        auto *box = m_w->widget<QComboBox>("limitCombo");
        // The text must match an entry exactly: findText gives -1 otherwise, and that index clears
        // the selection.
        box->setCurrentIndex(box->findText(QLatin1String(limit)));
    }

    std::unique_ptr<WindowFixture> m_w;
};

void PreviewTest::testImportShowsTheInvoices()
{
    QCOMPARE(line(), QString());
    m_w->fileDialog.answer = importFixture("amounts_xw.xlsx");
    m_w->click("importButton");

    QCOMPARE(line(), QStringLiteral("预计生成1张发票"));
    // The tooltip is read on the invoice's second row and the colour on its first, so both rows
    // are seen to carry the invoice.
    QCOMPARE(shown(cellData(Column::Amount, 2, Qt::ToolTipRole)),
             QStringLiteral("第1张发票（第1行至第2行，不含税合计 1000.00000元）"));
    QVERIFY(cellData(Column::Name, 1, Qt::BackgroundRole).isValid());
    QVERIFY(!cellData(Column::Name, 1, SalesListModel::FaultRole).toBool());
    // The import's summary and nothing else.
    QCOMPARE(m_w->messenger.shown.size(), 1);
    QCOMPARE(m_w->messenger.shown.first().title, QStringLiteral("导入提示"));
}

void PreviewTest::testLimitAndModeRecompute()
{
    // 5500 each: two to an invoice under 10000 x 1.17, one under 10000 at the rate 0.
    const QString zero = QStringLiteral("0");
    fillList(*m_w->form,
             {{QStringLiteral("5500"), zero},
              {QStringLiteral("5500"), zero},
              {QStringLiteral("5500"), zero},
              {QStringLiteral("12000"), zero}});
    // All four lines, 28500 together, fit into one invoice under the limit the window starts with.
    QCOMPARE(line(), QStringLiteral("预计生成1张发票"));
    // Kept to compare with the colours after the list has been split differently.
    const QVariant oneInvoice = cellData(Column::Name, 3, Qt::BackgroundRole);

    selectLimit("10000");
    QCOMPARE(line(), QStringLiteral("有1行需要修改，第一处：第4行"));
    QVERIFY(cellData(Column::Amount, 4, SalesListModel::FaultRole).toBool());
    QVERIFY(
        !cellData(Column::Name, 3, Qt::BackgroundRole).isValid()); // no invoices while a row fails

    // The cell is changed in the list behind the form, and salesListChanged then makes the form
    // work out the preview again.
    m_w->form->salesList().setCell(Column::Amount, 4, QStringLiteral("5500"));
    m_w->form->salesListChanged();
    // Two lines make 11000, within 11700, and a third would make 16500: rows 1 and 2, then rows 3
    // and 4. Without tax an invoice is 11000 / 1.17 = 9401.70940.
    QCOMPARE(line(), QStringLiteral("预计生成2张发票"));
    QCOMPARE(shown(cellData(Column::Name, 3, Qt::ToolTipRole)),
             QStringLiteral("第2张发票（第3行至第4行，不含税合计 9401.70940元）"));
    // Neighbouring invoices differ; the first keeps its colour.
    QCOMPARE(cellData(Column::Name, 1, Qt::BackgroundRole), oneInvoice);
    QVERIFY(cellData(Column::Name, 3, Qt::BackgroundRole) != oneInvoice);

    // At their own rate of 0 the lines hold no tax, so the limit is 10000 flat. Two lines at 11000
    // exceed it and each line becomes an invoice of 5500.
    m_w->click("perLineRatesCheck");
    QCOMPARE(line(), QStringLiteral("预计生成4张发票"));
    QCOMPARE(shown(cellData(Column::Name, 3, Qt::ToolTipRole)),
             QStringLiteral("第3张发票（第3行至第3行，不含税合计 5500.00000元）"));
    // Switching back must bring the factor's split again, so the preview follows the box both
    // ways.
    m_w->click("perLineRatesCheck");
    QCOMPARE(line(), QStringLiteral("预计生成2张发票"));

    // Worked out and shown without a message and without a file.
    QCOMPARE(m_w->messenger.shown.size(), 0);
    QCOMPARE(writtenFiles(m_w->dir.path()), QStringList());
}

void PreviewTest::testFaultShowsTheExportsMessage_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row"); // 0: the header
    QTest::addColumn<QString>("text");

    QTest::newRow("over the limit (a box)") << int(Column::Amount) << 2 << QStringLiteral("200000");
    QTest::newRow("policy flag (a plain message)")
        << int(Column::PolicyFlag) << 3 << QStringLiteral("2");
    // Text that looks like markup: the tooltip has to show the tags as typed, not a 12 in italics.
    QTest::newRow("amount not a number (the error box)")
        << int(Column::Amount) << 1 << QStringLiteral("<i>12</i>");
    QTest::newRow("caption (a plain message)")
        << int(Column::Amount) << 0 << QStringLiteral("金额");
}

void PreviewTest::testFaultShowsTheExportsMessage()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, text);

    // Three good lines, of which one cell or caption is then spoiled, so exactly one fault is
    // expected.
    fillList(*m_w->form,
             {{QStringLiteral("100")}, {QStringLiteral("100")}, {QStringLiteral("100")}});
    m_w->form->salesList().setCell(col, row, text);
    m_w->form->salesListChanged();
    m_w->widget<QComboBox>("buyerNameCombo")->setEditText(QStringLiteral("甲公司"));

    m_w->messenger.answers = confirmedExport();
    m_w->click("exportButton");
    QCOMPARE(m_w->messenger.shown.size(), 2); // the confirmation, then what stops the export
    // The export's own message is the expected value, so the preview is held to the same words
    // without repeating them here.
    const QString message = m_w->messenger.shown.last().text;

    const QAbstractItemModel *model = grid()->model();
    if (row == 0) {
        QCOMPARE(shown(model->headerData(col, Qt::Horizontal, Qt::ToolTipRole)), asShown(message));
        QCOMPARE(model->headerData(col, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::red));
        // The caption to the left stays unmarked: the colour belongs to the faulty column, not to
        // the whole header.
        QVERIFY(!model->headerData(col - 1, Qt::Horizontal, Qt::ForegroundRole).isValid());
        QCOMPARE(line(), QStringLiteral("有1行需要修改，第一处：表头"));
        return;
    }
    QVERIFY(cellData(col, row, SalesListModel::FaultRole).toBool());
    QCOMPARE(shown(cellData(col, row, Qt::ToolTipRole)), asShown(message));
    QVERIFY(!cellData(col - 1, row, SalesListModel::FaultRole).toBool());
    QCOMPARE(line(), QStringLiteral("有1行需要修改，第一处：第%1行").arg(row));

    // Moves the current cell away from the fault first, so that the click on the line has to bring
    // it there.
    grid()->setCurrentCell(0, 1);
    m_w->click("previewLine");
    QCOMPARE(grid()->currentCell(), QPoint(col, row));
}

void PreviewTest::testDrop_data()
{
    QTest::addColumn<QStringList>("files"); // fixtures; a name ending in / is a folder of that name
    QTest::addColumn<QString>("onto");      // the widget the drop lands on
    QTest::addColumn<bool>("imported");

    const QString xlsx = QStringLiteral("amounts_xw.xlsx");
    QTest::newRow("xlsx onto the window") << QStringList{xlsx} << QStringLiteral("window") << true;
    QTest::newRow("xlsx onto the grid") << QStringList{xlsx} << QStringLiteral("salesGrid") << true;
    QTest::newRow("xlsx onto an edit")
        << QStringList{xlsx} << QStringLiteral("taxNumberEdit") << true;
    QTest::newRow("XLS in capitals")
        << QStringList{QStringLiteral("清单.XLS")} << QStringLiteral("window") << true;
    QTest::newRow("two workbooks")
        << QStringList{xlsx, QStringLiteral("cols13_xw.xlsx")} << QStringLiteral("window") << false;
    // testDrop fills this file with a real workbook, so it is the name's ending that gets it
    // refused, and that over an edit too.
    QTest::newRow("another file") << QStringList{QStringLiteral("清单.csv")}
                                  << QStringLiteral("taxNumberEdit") << false;
    QTest::newRow("a folder") << QStringList{QStringLiteral("清单.xlsx/")}
                              << QStringLiteral("window") << false;
}

void PreviewTest::testDrop()
{
    QFETCH(QStringList, files);
    QFETCH(QString, onto);
    QFETCH(bool, imported);

    QList<QUrl> urls;
    for (const QString &name : files) {
        const QString path = m_w->dir.filePath(name);
        // Names beginning with 清单 are not fixtures: they take the contents of one .xls workbook,
        // whatever their ending. Others are copied under their own name. QFile::copy does not
        // overwrite, so the names within a row must differ.
        if (name.endsWith(u'/'))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(QFile::copy(name.startsWith(QStringLiteral("清单"))
                                    ? importFixture("second_sheet_active_xlwt.xls")
                                    : importFixture(name.toUtf8().constData()),
                                path));
        urls.append(QUrl::fromLocalFile(path));
    }
    QWidget *target = onto == QStringLiteral("window")
        ? m_w->form.get()
        : m_w->widget<QWidget>(onto.toLatin1().constData());
    // The grid is a scroll area, and what is dropped on its cells arrives at the viewport.
    if (onto == QStringLiteral("salesGrid"))
        target = grid()->viewport();
    dropOn(target, urls);

    if (!imported) {
        // Comparing the whole list of texts also proves that the refusal is the single message.
        // The unchanged column count shows that nothing was imported, not even the first of two
        // workbooks.
        QCOMPARE(m_w->messenger.texts(),
                 QStringList{QStringLiteral("只能拖入一个Excel文件（.xls或.xlsx）")});
        QCOMPARE(m_w->messenger.shown.first().icon, MessageIcon::Warning);
        QCOMPARE(grid()->model()->columnCount(), SalesList::InitialColCount);
        return;
    }
    // What the import button does with the same file after its dialog.
    const QList<RecordingMessenger::Shown> byDrop = m_w->messenger.shown;
    const QString statusByDrop = m_w->statusText();
    const QString lineByDrop = line();
    // Without this check, two empty lines would compare equal below and hide a drop that did
    // nothing.
    QVERIFY(!lineByDrop.isEmpty());
    m_w->messenger.shown.clear();
    m_w->fileDialog.answer = urls.front().toLocalFile();
    m_w->click("importButton");
    QCOMPARE(byDrop.size(), 1);
    QCOMPARE(byDrop.first().text, m_w->messenger.shown.first().text);
    QCOMPARE(statusByDrop, m_w->statusText());
    QCOMPARE(lineByDrop, line());
    // The dropped path must not have ended up in the edit as text.
    QCOMPARE(m_w->widget<QLineEdit>("taxNumberEdit")->text(), QString());
}

void PreviewTest::testDropWhileImportRunsIsIgnored()
{
    const QString other = m_w->dir.filePath(QStringLiteral("other.xlsx"));
    QVERIFY(QFile::copy(importFixture("cols20_xw.xlsx"), other));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(other)});
    // Dropped once the user has chosen the file: the window handles it while it imports.
    m_w->fileDialog.whileOpen = [&] {
        QCoreApplication::postEvent(
            m_w->form.get(),
            new QDropEvent(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier));
    };
    m_w->fileDialog.answer = importFixture("amounts_xw.xlsx");
    m_w->click("importButton");
    // Gives a drop that was merely delayed its chance to import, so the checks below tell ignored
    // from late.
    QCoreApplication::processEvents();

    // The 13 columns are those of the chosen file. A single message means that the drop brought
    // neither a second summary nor a refusal.
    QCOMPARE(grid()->model()->columnCount(), 13);
    QCOMPARE(m_w->messenger.shown.size(), 1);
    QCOMPARE(m_w->fileDialog.titles.size(), 1);
}

KPXML_WIDGET_TEST_MAIN(PreviewTest)
#include "preview_test.moc"
