// The call list's looks and output: state colours, the pop-up's information
// line, the "Rapor" commands with their files, the missing layout, the rows
// the printed lists read and the shipped layouts over them.
#include <QtTest>

#include "common/core/codes.h"
#include "common/core/utils.h"
#include "common/report/reportengine.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/messages.h"
#include "common/ui/placement.h"
#include "common/ui/widgetutils.h"
#include "data/dm.h"
#include "fixture.h"
#include "servicecalls/calllist.h"
#include "servicecalls/servisform.h"
#include "sheetcheck.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>

namespace {

QColor stateColour(const codes::Rgb& rgb)
{
    return QColor(rgb.r, rgb.g, rgb.b);
}

QColor stateBackground(const QString& durum)
{
    const auto rgb = codes::CallStateBackgroundOf(durum);
    return rgb ? stateColour(*rgb) : QColor();
}

} // namespace

class TestServisList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stateColours_data();
    void stateColours();
    void listShowsColoursAndLegend();
    void currentRowMarked();
    void columnWidths();
    void informationLine();
    void htmlExportOfADay();
    void excelExportOfADay();
    void missingLayout_data();
    void missingLayout();
    void cancelledDialogWritesNothing();
    void callListRows_data();
    void callListRows();
    void callListLayout();
    void staffDetailLayout();

private:
    std::unique_ptr<TServisForm> open();

    QTemporaryDir files_;
    Fixture fx;
    QString chosenFile_;
    QStringList opened_;
    QStringList asked_;
};

void TestServisList::initTestCase()
{
    PrepareTestEnvironment();
    // Both static hooks are replaced for the whole run, so no real save dialog or outside program
    // opens. The lambdas capture this, which lives as long as the run does.
    TServisForm::AskSaveFile = [this](QWidget*, const QString& title, const QString& filter, const QString& suffix) {
        asked_ << title + "|" + filter + "|" + suffix;
        return chosenFile_;
    };
    TServisForm::OpenDocument = [this](const QString& path) { opened_ << path; };
}

void TestServisList::init()
{
    // Three calls share the day 05.03.2008 with states 3, 1 and 6, in that row order. A1's result
    // holds <, >, & and quotes for the escaping checks, and C3 alone has a carry-over date for the
    // information line.
    fx.setUp({"INSERT INTO SERVIS (CARI_KODU, ADI, SOYADI, TELEFON, SORUN, SAAT, SERVIS_ELAMANI, SONUC, ADRES, "
              "TARIH, KAYIT_ZAMANI, DURUM) VALUES ('A1', 'AYŞE', 'ÇELİK', '0312 111', 'YAZICI', '10:00', "
              "'AHMET , ZEYNEP', 'TONER <DEĞİŞTİ> & \"TEST\"', 'ATATÜRK BLV.', '05.03.2008', '04.03.2008 09:15', '3')",
              "INSERT INTO SERVIS (CARI_KODU, ADI, TARIH, DURUM) VALUES ('B2', 'BERK', '05.03.2008', '1')",
              "INSERT INTO SERVIS (CARI_KODU, ADI, TARIH, DURUM, DEVIR_TARIHI) "
              "VALUES ('C3', 'CEM', '05.03.2008', '6', '07.03.2008')"});
    // The hook state and LayoutDir are reset before each test, so a folder or choice set by one
    // test never reaches the next.
    chosenFile_.clear();
    opened_.clear();
    asked_.clear();
    TServisForm::LayoutDir.clear();
}

void TestServisList::cleanup()
{
    fx.tearDown();
}

std::unique_ptr<TServisForm> TestServisList::open()
{
    // Creates, shows and dates the form. The declined question box is checked on the way.
    auto f = std::make_unique<TServisForm>();
    f->show();
    // QVERIFY returns from the enclosing function on failure, which a function returning a value
    // can't do, so it sits inside a void lambda. A failure is recorded but open() still goes on.
    [&] { QVERIFY(QTest::qWaitForWindowExposed(f.get())); }();
    // A short event-loop pass lets the check that runs on showing post its question box before it
    // is asked for.
    QTest::qWait(20);
    // The quiet check on showing asked about the waiting call; declined.
    [&] {
        QVERIFY(fx.expectBox("Önceki Günlerden Tamamlanmamış Servisler Bulundu..\n"
                             "Bu Servisleri Görmek ve Devretmek İstermisiniz ?",
                             ".:: ! ::.", QMessageBox::Question));
    }();
    // Setting the work date to 05.03.2008 puts the three calls from init() in the list.
    f->SetWorkDate(QDate(2008, 3, 5));
    return f;
}

void TestServisList::stateColours_data()
{
    QTest::addColumn<QString>("durum");
    QTest::addColumn<bool>("selected");
    // An invalid colour means the grid keeps its own background.
    QTest::addColumn<QColor>("background"); // invalid: the list's own
    // An invalid colour means the grid keeps its own text colour.
    QTest::addColumn<QColor>("text");       // invalid: the list's own
    // The colours are the vocabulary's (tst_codes states their values).
    const QColor none;
    // Every state with a background takes state 3's selected text colour, and states with no
    // background take state 1's. This includes the unknown state "9", which falls in with waiting.
    const QColor red = stateColour(codes::SelectedCallText("3"));
    const QColor white = stateColour(codes::SelectedCallText("1"));
    QTest::newRow("waiting") << "1" << false << none << none;
    QTest::newRow("waiting selected") << "1" << true << none << white;
    QTest::newRow("cancelled") << "2" << false << stateBackground("2") << none;
    QTest::newRow("cancelled selected") << "2" << true << stateBackground("2") << red;
    QTest::newRow("done") << "3" << false << stateBackground("3") << none;
    QTest::newRow("done selected") << "3" << true << stateBackground("3") << red;
    QTest::newRow("unsuccessful") << "4" << false << stateBackground("4") << none;
    QTest::newRow("on site selected") << "5" << true << stateBackground("5") << red;
    QTest::newRow("carried over") << "6" << false << stateBackground("6") << none;
    QTest::newRow("carried over selected") << "6" << true << stateBackground("6") << red;
    QTest::newRow("unknown state") << "9" << false << none << none;
    QTest::newRow("unknown state selected") << "9" << true << none << white;
}

void TestServisList::stateColours()
{
    QFETCH(QString, durum);
    QFETCH(bool, selected);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    QColor bg, fg;
    // bg and fg start out invalid, so an expected invalid colour means StateRowColors left that
    // side with no colour.
    StateRowColors(durum, selected, bg, fg);
    QCOMPARE(bg, background);
    QCOMPARE(fg, text);
}

void TestServisList::listShowsColoursAndLegend()
{
    auto f = open();
    QAbstractItemModel* m = f->RxDBGrid1->model();
    // One row for each call inserted by init() for the work day.
    QCOMPARE(m->rowCount(), 3);
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c) {
        titles << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(m->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::Alignment(Qt::AlignCenter));
    }
    // The titles carry Turkish letters, while the field names used for the settings keys further
    // down are ASCII.
    QCOMPARE(titles, QStringList({"ADI", "SOYADI", "TELEFON", "SORUN", "SERVİS ELAMANI", "SONUÇ"}));
    // Every cell of a row takes its state colour; the current row's text is red
    // (white for a waiting call).
    fx.dm()->ServisTB->First();
    for (int c = 0; c < m->columnCount(); ++c) {
        QCOMPARE(m->index(0, c).data(Qt::BackgroundRole).value<QColor>(), stateBackground("3"));
        QCOMPARE(m->index(0, c).data(Qt::ForegroundRole).value<QColor>(), stateColour(codes::SelectedCallText("3")));
        QCOMPARE(m->index(2, c).data(Qt::BackgroundRole).value<QColor>(), stateBackground("6"));
        QVERIFY(!m->index(2, c).data(Qt::ForegroundRole).isValid());
    }
    // Row 1 is waiting: it has no background and takes white text once current. Row 0 loses its
    // red text as soon as it stops being current.
    fx.dm()->ServisTB->Next();
    QVERIFY(!m->index(1, 0).data(Qt::BackgroundRole).isValid());
    QCOMPARE(m->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), stateColour(codes::SelectedCallText("1")));
    QVERIFY(!m->index(0, 0).data(Qt::ForegroundRole).isValid());
    // What the list draws: the selected row keeps its state colour.
    fx.dm()->ServisTB->First();
    // The pixel is sampled two pixels inside the cell's left edge, clear of the frame the current
    // row gets, so it shows the fill itself.
    const QImage shot = f->RxDBGrid1->viewport()->grab().toImage();
    const QRect cell = f->RxDBGrid1->visualRect(m->index(0, 1));
    QCOMPARE(shot.pixelColor(cell.left() + 2, cell.center().y()), stateBackground("3"));
    // The legend: each state's caption on its colour.
    QStringList legend, captions;
    // There are legend labels only for states 2, 3, 6, 4 and 5. The waiting state has no colour of
    // its own and so no legend.
    for (const char* d : {"2", "3", "6", "4", "5"}) {
        auto* l = f->findChild<QLabel*>(QString("Legend") + d);
        QVERIFY(l);
        legend << l->text();
        captions << codes::CallStateCaptionOf(d);
        const QImage label = l->grab().toImage();
        QCOMPARE(label.pixelColor(label.width() / 2, 3), stateBackground(d));
    }
    QCOMPARE(legend, captions);
}

void TestServisList::currentRowMarked()
{
    // The current call: the mark in the indicator column and a frame around
    // the whole row, over the state colours; both follow the current row.
    auto f = open();
    TDBGrid* g = f->RxDBGrid1;
    QAbstractItemModel* m = g->model();
    // The indicator column is the grid's vertical header, and it has to be shown and have width.
    QVERIFY(g->verticalHeader()->isVisible());
    QVERIFY(g->verticalHeader()->width() > 0);
    for (int row : {0, 1, 2}) {
        // SetRecNo counts from 1, so row 0 is record 1.
        fx.dm()->ServisTB->SetRecNo(row + 1);
        // This lets the grid repaint after the cursor moves, before the header and pixels are
        // read.
        QTest::qWait(10);
        for (int r = 0; r < m->rowCount(); ++r)
            QCOMPARE(m->headerData(r, Qt::Vertical).toString(), r == row ? QString("\u25B6") : QString());
        const QImage shot = g->viewport()->grab().toImage();
        for (int r = 0; r < m->rowCount(); ++r) {
            for (int c = 0; c < m->columnCount(); ++c) {
                const QRect cell = g->visualRect(m->index(r, c));
                // Cells that start past the viewport's right edge aren't drawn, so they're
                // skipped.
                if (cell.left() + 4 >= shot.width())
                    continue; // scrolled out of view
                // x is clamped inside the image, for a wide last column whose centre lies outside
                // the viewport.
                const int x = qMin(cell.center().x(), shot.width() - 4);
                const QColor top = shot.pixelColor(x, cell.top() + 1);
                const QColor bottom = shot.pixelColor(x, cell.bottom());
                // A cell counts as framed only when both its top and bottom edge pixels have the
                // frame colour. Only the current row may show that.
                const bool framed = top == RowFrameColor() && bottom == RowFrameColor();
                QVERIFY2(framed == (r == row), qPrintable(QString("row %1 column %2").arg(r).arg(c)));
            }
            // The frame closes at both ends of the row.
            const QRect first = g->visualRect(m->index(r, 0));
            const QRect last = g->visualRect(m->index(r, m->columnCount() - 1));
            if (r == row) {
                QCOMPARE(shot.pixelColor(first.left() + 1, first.center().y()), RowFrameColor());
                // The right end is checked only when the last column's edge is inside the
                // viewport.
                if (last.right() < shot.width())
                    QCOMPARE(shot.pixelColor(last.right(), last.center().y()), RowFrameColor());
            }
        }
        // The state colour stays inside the frame.
        if (row == 0) {
            const QRect cell = g->visualRect(m->index(0, 1));
            QCOMPARE(shot.pixelColor(cell.left() + 2, cell.center().y()), stateBackground("3"));
        }
    }
}

void TestServisList::columnWidths()
{
    // Each column as wide as its title and texts need, together as wide as
    // the list: "SONUÇ" takes no more than its share.
    QFile::remove(SettingsFilePath());
    {
        auto f = open();
        TDBGrid* g = f->RxDBGrid1;
        TDataSetModel* m = g->Model();
        const QFontMetrics fm(g->font());
        int total = 0;
        QList<int> widths;
        for (int c = 0; c < m->columnCount(); ++c) {
            total += g->columnWidth(c);
            widths << g->columnWidth(c);
            for (int r = 0; r < m->rowCount(); ++r)
                QVERIFY2(g->columnWidth(c) >= fm.horizontalAdvance(m->DisplayText(r, c)),
                         qPrintable(m->DisplayText(r, c)));
        }
        // The sum may differ from the viewport width by at most one pixel per column, which allows
        // for rounding when the space is shared out.
        QVERIFY2(qAbs(total - g->viewport()->width()) <= m->columnCount(),
                 qPrintable(QString("%1 in %2").arg(total).arg(g->viewport()->width())));
        // No column takes half the width or more. With six columns this keeps the wide SONUÇ text
        // from squeezing the others.
        QVERIFY(*std::max_element(widths.begin(), widths.end()) < total / 2);
        f->close();
    }
    // The user's own widths, as kept in the settings, win over the fitting.
    const QList<int> own = {90, 80, 70, 60, 50, 40};
    QString section;
    {
        // This form is built only to read the PlacementKeeper's settings section. The grid's
        // widths live under that section plus " / RxDBGrid1".
        TServisForm probe;
        auto* keeper = probe.findChild<PlacementKeeper*>();
        QVERIFY(keeper);
        section = keeper->section() + " / RxDBGrid1";
    }
    QFile ini(SettingsFilePath());
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString text = "[" + section + "]\n";
    // Width entries are keyed by field name, not by column title.
    const QStringList fields = {"ADI", "SOYADI", "TELEFON", "SORUN", "SERVIS_ELAMANI", "SONUC"};
    for (int c = 0; c < fields.size(); ++c)
        text += QString("%1=%2\n").arg(fields[c]).arg(own[c]);
    ini.write(text.toUtf8());
    ini.close();
    auto f = open();
    // The loop compares the first five columns against the saved widths and leaves the sixth out.
    for (int c = 0; c + 1 < own.size(); ++c)
        QCOMPARE(f->RxDBGrid1->columnWidth(c), own[c]);
}

void TestServisList::informationLine()
{
    auto f = open();
    // Before any right click, the item shows this caption with no date.
    QCOMPARE(f->DevirBilgiItem->text(), QString("Devreden Tarih : "));
    const QAbstractItemModel* m = f->RxDBGrid1->model();
    // A right click on the carried call, then on one never carried.
    f->ShowPopupMenu(f->RxDBGrid1->visualRect(m->index(2, 0)).center());
    QCOMPARE(f->DevirBilgiItem->text(), QString("Devredildiği Tarih : 07.03.2008"));
    QCOMPARE(fx.dm()->ServisTB->RecNo(), 3);
    // The menu is closed before the next right click.
    f->PopupMenu1->close();
    f->ShowPopupMenu(f->RxDBGrid1->visualRect(m->index(0, 0)).center());
    // A1 has no carry-over date, so only the caption stays.
    QCOMPARE(f->DevirBilgiItem->text(), QString("Devredildiği Tarih : "));
    f->PopupMenu1->close();
    QStringList items;
    // Separators are written as "-" so the menu's layout can be compared as one list.
    for (QAction* a : f->RaporMenu->actions())
        items << (a->isSeparator() ? QString("-") : a->text());
    QCOMPARE(items, QStringList({"Önizleme", "Düzenle", "-", "Export to Html", "Export to Excel"}));
}

void TestServisList::htmlExportOfADay()
{
    auto f = open();
    chosenFile_ = files_.filePath("gun.html");
    f->HtmlExportClick();
    // The hook is asked once, with title, filter and suffix joined by "|".
    QCOMPARE(asked_, QStringList({"Html Olarak Kaydet|Html Dosyalar (*.html)|html"}));
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QFile file(chosenFile_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // State captions stand in for the codes: Tamam for 3, Bekliyor for 1 and Devredildi for 6.
    for (const char* s : {"AYŞE", "ÇELİK", "BERK", "CEM", "AHMET , ZEYNEP", "Devredildi", "Tamam", "Bekliyor"})
        QVERIFY2(html.contains(QString::fromUtf8(s)), s);
    // Texts are escaped, never taken as markup.
    QVERIFY(html.contains("TONER &lt;DEĞİŞTİ&gt; &amp; &quot;TEST&quot;"));
    QVERIFY(!html.contains("<DEĞİŞTİ>"));
    QVERIFY(html.contains(DateInWords(QDate(2008, 3, 5))));

    // A day without calls still shows its date under the title.
    f->SetWorkDate(QDate(2008, 3, 6));
    QCOMPARE(fx.dm()->ServisTB->RecordCount(), 0);
    f->HtmlExportClick();
    QFile empty(chosenFile_);
    QVERIFY(empty.open(QIODevice::ReadOnly));
    const QString emptyDay = QString::fromUtf8(empty.readAll());
    QVERIFY(emptyDay.contains(DateInWords(QDate(2008, 3, 6))));
    QVERIFY(emptyDay.contains("Bu tarihte servis kaydı yok."));
}

void TestServisList::excelExportOfADay()
{
    // The workbook is read back through LibreOffice, so without it the test can't check anything.
    if (LibreOfficeProgram().isEmpty())
        QSKIP("LibreOffice is needed to read the workbook back");
    auto f = open();
    chosenFile_ = files_.filePath("gun.xls");
    f->ExcelExportClick();
    QCOMPARE(asked_, QStringList({"Excel Olarak Kaydet|Excel Dosyası (*.xls)|xls"}));
    // After writing, the export opens the file exactly once through the OpenDocument hook.
    QCOMPARE(opened_, QStringList({chosenFile_}));
    QList<SheetText> sheets;
    QString error;
    QVERIFY2(ReadWorkbook(chosenFile_, &sheets, &error), qPrintable(error));
    QCOMPARE(sheets.size(), 1);
    const QList<QStringList>& rows = sheets[0].rows;
    // One title row plus the three calls of the day.
    QCOMPARE(rows.size(), 4);
    QStringList titles;
    for (const auto& c : TServisForm::kExcelColumns)
        titles << c.second;
    // Only the first cells, as many as kExcelColumns has titles, are compared against those
    // titles.
    QCOMPARE(rows[0].mid(0, titles.size()), titles);
    // The first call, cell by cell.
    const QStringList& first = rows[1];
    QCOMPARE(first.value(0), QString("05.03.2008"));
    QCOMPARE(first.value(1), QString("A1"));
    QCOMPARE(first.value(2), QString("AYŞE"));
    QCOMPARE(first.value(3), QString("ÇELİK"));
    QCOMPARE(first.value(4), QString("0312 111"));
    QCOMPARE(first.value(5), QString("ATATÜRK BLV."));
    QCOMPARE(first.value(6), QString("YAZICI"));
    QCOMPARE(first.value(7), QString("10:00"));
    QCOMPARE(first.value(8), QString("AHMET , ZEYNEP"));
    QCOMPARE(first.value(9), QString("Tamam"));
    // The workbook keeps the raw text; escaping applies only to the HTML output.
    QCOMPARE(first.value(10), QString("TONER <DEĞİŞTİ> & \"TEST\""));
    QCOMPARE(first.value(13), QString("04.03.2008 09:15"));
    QCOMPARE(rows[2].value(9), QString("Bekliyor"));
    QCOMPARE(rows[3].value(9), QString("Devredildi"));
    // Column 12 holds the carry-over date and column 13 (compared for A1) the time of entry.
    QCOMPARE(rows[3].value(12), QString("07.03.2008"));
}

void TestServisList::missingLayout_data()
{
    // 0 to 3 pick preview, edit, HTML export and Excel export, in the order of the Rapor menu.
    QTest::addColumn<int>("command");
    QTest::newRow("Önizleme") << 0;
    QTest::newRow("Düzenle") << 1;
    QTest::newRow("Export to Html") << 2;
    QTest::newRow("Export to Excel") << 3;
}

void TestServisList::missingLayout()
{
    QFETCH(int, command);
    // "bos" is never created inside the temporary folder, so SRapor.frf can't be found there.
    TServisForm::LayoutDir = files_.filePath("bos");
    auto f = open();
    // Only the exports ask for a file: command 2 gets an .html path and command 3 an .xls path.
    chosenFile_ = files_.filePath(command == 2 ? "x.html" : "x.xls");
    switch (command) {
    case 0:
        f->OnizlemeClick();
        break;
    case 1:
        f->DuzenleClick();
        break;
    case 2:
        f->HtmlExportClick();
        break;
    default:
        f->ExcelExportClick();
        break;
    }
    // The exports ask for the file first, then miss the layout.
    QCOMPARE(asked_.size(), command >= 2 ? 1 : 0);
    // The warning names the full missing layout path in the platform's separators.
    QVERIFY(fx.expectBox("Rapor Dosyası Bulunamıyor..\n" + QDir::toNativeSeparators(files_.filePath("bos/SRapor.frf")),
                         QString(".:: ! ::."), QMessageBox::Warning));
    QCOMPARE(fx.uncheckedBoxes(), 0);
    // The layout check stops the export before anything is written or opened.
    QVERIFY(!QFileInfo::exists(chosenFile_));
    QVERIFY(opened_.isEmpty());
}

void TestServisList::cancelledDialogWritesNothing()
{
    TServisForm::LayoutDir = files_.filePath("bos");
    auto f = open();
    // An empty path from the hook stands for a cancelled dialog. The missing-layout warning from
    // the other test doesn't appear here, since the exports stop as soon as the dialog is
    // cancelled.
    chosenFile_.clear(); // the user cancels
    f->HtmlExportClick();
    f->ExcelExportClick();
    QCOMPARE(asked_.size(), 2);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QVERIFY(opened_.isEmpty());
}

void TestServisList::callListRows_data()
{
    QTest::addColumn<QString>("durum");
    // States 1 to 6 plus the unknown "9".
    for (const char* d : {"1", "2", "3", "4", "5", "6", "9"})
        QTest::newRow(d) << QString(d);
}

void TestServisList::callListRows()
{
    // The calls through the cursorless reader with the state's caption and
    // colour and the date in words; the cursor stays where it was.
    QFETCH(QString, durum);
    // This call's 2024 date matches none of init()'s calls, so the filter leaves exactly one row.
    fx.db().exec(
        {"INSERT INTO SERVIS (CARI_KODU, ADI, TARIH, DURUM) VALUES ('D1', 'DURUM', '05.03.2024', '" + durum + "')"});
    TIBTable* t = fx.dm()->ServisTB;
    t->Filter = "TARIH='05.03.2024'";
    t->Filtered = true;
    t->Open();
    QCOMPARE(t->RecordCount(), 1);
    const ReportDataSet ds = CallListData("frDBDataSet1", t);
    // CallListData keeps every table field and appends three derived columns after them.
    QCOMPARE(ds.columns.mid(t->FieldCount()), QStringList({"TARIH_YAZI", "DURUM_ADI", "DURUM_RENK"}));
    TReport r;
    // The template writes durum_renk in lower case. The expected output shows it still resolves to
    // DURUM_RENK.
    r.SetTemplate("{{#frDBDataSet1}}{{DURUM}}:{{DURUM_ADI}}:{{durum_renk}}|{{TARIH_YAZI}}{{/frDBDataSet1}}");
    r.SetDataSets({ds});
    r.Prepare();
    QCOMPARE(r.Html(), durum + ":" + codes::CallStateCaptionOf(durum) + ":" + codes::CallStateHtmlColourOf(durum) +
                           "|5 Mart 2024 Salı");
    // Building the rows leaves the table's cursor on record 1 and in browse state.
    QCOMPARE(t->RecNo(), 1);
    QCOMPARE(t->State(), DSState::Browse);
}

void TestServisList::callListLayout()
{
    // C1 has no address and C2 no phone, address, staff member or result.
    fx.db().exec(
        {"INSERT INTO SERVIS (CARI_KODU, ADI, SOYADI, TELEFON, TARIH, SAAT, DURUM, SORUN, SERVIS_ELAMANI, SONUC) "
         "VALUES ('C1', 'ŞÜKRÜ', 'IŞIK', '0532', '05.03.2024', '10:30', '3', 'YAZICI', 'AHMET , MEHMET', "
         "'Toner değişti')",
         "INSERT INTO SERVIS (CARI_KODU, ADI, SOYADI, TARIH, SAAT, DURUM, SORUN) "
         "VALUES ('C2', 'AYŞE', 'ÖZ', '05.03.2024', '11:00', '2', 'AĞ')"});
    TIBTable* t = fx.dm()->ServisTB;
    t->Filter = "TARIH='05.03.2024'";
    t->Filtered = true;
    t->Open();
    TReport r;
    r.LoadFromFile(ExeDir() + "/Raporlar/SRapor.frf");
    r.SetDataSets({CallListData("frDBDataSet1", t)});
    r.Prepare();
    // Two calls fit on one landscape page.
    QCOMPARE(r.PageCount(), 1);
    QCOMPARE(r.PageLayout().orientation(), QPageLayout::Landscape);
    const QStringList l = r.PageText(0).split('\n');
    QCOMPARE(l.value(0), QString("SERVİS LİSTESİ"));
    QCOMPARE(l.value(1), QString("5 Mart 2024 Salı\tServis sayısı: 2"));
    QVERIFY(l.contains("No\tSaat\tCari Kodu\tAdı Soyadı\tTelefon\tAdres\tSorun\tServis Elamanı\tDurum\tSonuç"));
    // Empty cells add no text to the page lines: C1's row goes straight from the phone to the
    // problem.
    QVERIFY(l.contains("1\t10:30\tC1\tŞÜKRÜ IŞIK\t0532\tYAZICI\tAHMET , MEHMET\tTamam\tToner değişti"));
    QVERIFY(l.contains("2\t11:00\tC2\tAYŞE ÖZ\tAĞ\tİptal"));
    QVERIFY(l.last().endsWith("Sayfa 1 / 1"));

    // The table is closed before the filter changes. 01.01.2000 has no calls, which checks the
    // empty-day message and a count of 0.
    t->Close();
    t->Filter = "TARIH='01.01.2000'";
    t->Open();
    r.SetDataSets({CallListData("frDBDataSet1", t)});
    r.Prepare();
    QVERIFY(r.PageText(0).split('\n').contains("Bu tarihte servis kaydı yok."));
    QVERIFY(r.PageText(0).split('\n').contains("Servis sayısı: 0"));
}

void TestServisList::staffDetailLayout()
{
    QStringList inserts;
    // DURUM is 1 + i % 5, so i = 1 gives 2 and i = 60 gives 1 (waiting). Each of the five states
    // gets 12 calls.
    for (int i = 1; i <= 60; ++i)
        inserts.append(QString("INSERT INTO SERVIS (CARI_KODU, ADI, SOYADI, TARIH, DURUM, SORUN, SERVIS_ELAMANI) "
                               "VALUES ('C%1', 'MÜŞTERİ %1', 'ÇAĞLAR', '05.03.2024', '%2', 'EKRAN', 'AHMET')")
                           .arg(i)
                           .arg(1 + i % 5));
    fx.db().exec(inserts);
    TIBQuery* q = fx.dm()->ServisQR;
    // All 60 calls are AHMET's on that day, ordered by OTOMATIK, so call 60 comes last.
    q->SetSQL("SELECT * FROM SERVIS WHERE SERVIS_ELAMANI LIKE '%AHMET%' AND TARIH='05.03.2024' ORDER BY OTOMATIK");
    q->Open();
    TReport r;
    r.LoadFromFile(ReportFilePath("perrapor"));
    r.SetDataSets({CallListData("frxDBDataset1", q)});
    // The first group holds the page's variables. The four counts of 12 match the 12 calls per
    // state in the data.
    r.SetVariables({{{"PERSONEL", "AHMET"},
                     {"TARARA", "01.03.2024 - 31.03.2024"},
                     {"TAMSER", "12"},
                     {"IPTSER", "12"},
                     {"OLMSER", "12"},
                     {"BEKSER", "12"}},
                    {},
                    {}});
    r.Prepare();
    // The 60 rows need at least two pages.
    QVERIFY(r.PageCount() >= 2);
    // Every page repeats the title, staff and range line, column header and "Sayfa p / n" footer.
    for (int p = 0; p < r.PageCount(); ++p) {
        const QStringList l = r.PageText(p).split('\n');
        QCOMPARE(l.value(0), QString("PERSONEL SERVİS DETAYLARI"));
        QVERIFY(l.value(1).startsWith("Personel: AHMET"));
        QVERIFY(l.value(1).contains("Tarih Aralığı: 01.03.2024 - 31.03.2024"));
        QVERIFY(l.value(2).startsWith("No\tTarih\tCari"));
        QVERIFY(l.last().endsWith(QString("Sayfa %1 / %2").arg(p + 1).arg(r.PageCount())));
    }
    const QStringList last = r.PageText(r.PageCount() - 1).split('\n');
    QVERIFY(last.contains("60\t05.03.2024\tC60\tMÜŞTERİ 60\tÇAĞLAR\tEKRAN\tBekliyor"));
    // The summary counts are checked on the last page only.
    for (const QString caption : {"Tamamlanan Servis Sayısı :", "İptal Edilen Servis Sayısı :",
                                  "Olumsuz Servis Sayısı :", "Bekleyen Servis Sayısı :"})
        QVERIFY2(last.contains(caption + "\t12"), qPrintable(caption));
}

QTEST_MAIN(TestServisList)
#include "tst_servislist.moc"
