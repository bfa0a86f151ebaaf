// The free report over a real database: its columns and first arrangement,
// the column order, visibility and widths kept in Rapor.ini (any sequence of
// moves comes back; hand-edited files still give all columns), grouping by
// result with the grid's captions, a footer total over a filter, the
// spreadsheet of a grouped, filtered, re-ordered view read back through
// LibreOffice, and its opening from the request form.
#include <QtTest>

#include "common/core/inifile.h"
#include "common/core/utils.h"
#include "common/core/xlswriter.h"
#include "common/ui/placement.h"
#include "common/ui/reportgrid.h"
#include "common/ui/reportgridparts.h"
#include "data/dm.h"
#include "fixture.h"
#include "keys.h"
#include "modal.h"
#include "requests/raporform.h"
#include "requests/sistekform.h"
#include "sheetcheck.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTreeView>

using Moves = QList<QPair<QString, int>>;

namespace {

// Titles of the 18 columns in column index order, which is also the first shown order; kept
// parallel to kKeys, so the same index gives a column's title and its key.
const QStringList kTitles = {
    "Form No",    "Cari Kodu",     "Adı",          "Soyadı",      "Tarih",         "Durumu",
    "Ürün",       "Diğer Ürün",    "Getiren",      "Teslim Alan", "Servis Tanımı", "Arızanın Tanımı",
    "Yapılan İş", "Servis Ücreti", "Genel Toplam", "Sonuç",       "Teslim Eden",   "Teslim Tarihi"};
// Keys as TRaporForm::ColumnKeys() gives them and as the SIRA section stores them. Two differ from
// the field names: ARIZA_TANIMI and ISIN_TANIMI here, against ARIZANIN_TANIMI and
// YAPILAN_ISIN_TANIMI in the "Rapor Grid" entries and in the query.
const QStringList kKeys = {"FORM_NO",       "CARI_KODU",    "ADI",          "SOYADI",        "TARIH",
                           "DURUMU",        "URUN",         "DIGER_URUN",   "GETIREN",       "TESLIM_ALAN",
                           "SERVIS_TANIMI", "ARIZA_TANIMI", "ISIN_TANIMI",  "SERVIS_UCRETI", "GENEL_TOPLAM",
                           "SONUC",         "TESLIM_EDEN",  "TESLIM_TARIHI"};

// Six requests: every result but two, amounts, products and services as
// stored bit sets, a memo of two lines.
const QStringList kSeed = {
    "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI, TARIH, DURUMU, URUN, SERVIS_TANIMI, GETIREN, "
    "ARIZANIN_TANIMI, SERVIS_UCRETI, GENEL_TOPLAM, SONUC, TESLIM_EDEN, TESLIM_TARIHI) VALUES (101, 'K1', 'ŞÜKRÜ', "
    "'IŞIK', '05.03.2024', 3, '5', '6', 'ŞÜKRÜ IŞIK', 'Açılmıyor' || ASCII_CHAR(10) || 'Fan sesi var', 100, "
    "1234.5, 6, 'MURAT', '08.03.2024')",
    "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI, TARIH, DURUMU, URUN, SERVIS_TANIMI, SERVIS_UCRETI, "
    "GENEL_TOPLAM, SONUC) VALUES (102, 'K2', 'AYŞE', 'ÖZGÜR', '31.12.2023', 0, '16', '8', 50, 50, 0)",
    "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI, TARIH, DURUMU, SERVIS_UCRETI, GENEL_TOPLAM, SONUC) "
    "VALUES (103, 'K3', 'İSMAİL', 'ĞÜNEŞ', '01.01.2024', 3, 200, 450.25, 6)",
    "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI, TARIH, DURUMU, SERVIS_UCRETI, GENEL_TOPLAM, SONUC) "
    "VALUES (104, 'K4', 'CEM', 'ÇELİK', '02.01.2024', 1, 75, 75, 1)",
    "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI, TARIH, DURUMU, GENEL_TOPLAM, SONUC) "
    "VALUES (105, 'K5', 'DENİZ', 'SU', '03.01.2024', 2, 20, 4)",
    "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI, TARIH, DURUMU) "
    "VALUES (106, 'K6', 'ALİ', 'AK', '04.01.2024', 0)",
};

// Maps column indices to their titles, keeping the order of the list passed in; passing every
// index in ascending order turns title lookup into a column index.
QStringList Titles(const TReportGrid* g, const QList<int>& columns)
{
    QStringList out;
    for (int c : columns)
        out.append(g->Columns()[c].title);
    return out;
}

// Titles in the order the grid shows them now, after any moves.
QStringList ShownOrder(const TRaporForm& f)
{
    return Titles(f.cxGrid1DBTableView1, f.cxGrid1DBTableView1->ColumnOrder());
}

// Each column's place as stored.
QMap<QString, QString> StoredPlaces()
{
    // A fresh IniFile on each call, so the result is what the last close of the window wrote.
    IniFile ini(TRaporForm::IniPath());
    QMap<QString, QString> out;
    for (const QString& k : ini.keys("SIRA"))
        out.insert(k, ini.readString("SIRA", k));
    return out;
}

// Only lines of kind Row count; group header lines are skipped, so with grouping the list still
// has one text per request, in shown order.
QStringList ShownColumnTexts(const TReportGrid* g, int column)
{
    QStringList out;
    for (const auto& l : g->Arranger().Lines())
        if (l.kind == GridArranger::LineKind::Row)
            out.append(g->Arranger().Text(l.index, column));
    return out;
}

// Compares the action's text as it is, so a trigger text must include any ampersand the menu uses.
QAction* FindAction(const QMenu* m, const QString& text)
{
    for (QAction* a : m->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Triggers an item of the next pop-up menu opened by open().
void OnMenu(const std::function<void()>& open, const QString& trigger)
{
    // Polls every 10 ms for the pop-up, because open() may not return while the menu is up, and
    // the timer still fires inside the menu's own event loop.
    QTimer timer;
    timer.setInterval(10);
    // Captures the local timer by reference; the timer lives only until OnMenu returns, so a menu
    // that open() does not bring up in time is never handled.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!m)
            return;
        // Stopped first, so only the first pop-up found is acted on, even if the triggered action
        // opens another.
        timer.stop();
        QAction* a = FindAction(m, trigger);
        // The menu is closed before the action runs, so the action does not work under an open
        // pop-up; a missing item just closes the menu.
        m->close();
        if (a)
            a->trigger();
    });
    timer.start();
    open();
}

} // namespace

// Each test starts from the seeded database and no Rapor.ini, and most of them go through
// session(): open, arrange, close with Esc, then check what was stored and what the next opening
// shows.
class TestRaporForm : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Seeds the six requests, removes the stored layout so every test begins from the first
        // arrangement, and makes the save dialog return savePath_.
        fx.setUp(kSeed);
        QFile::remove(TRaporForm::IniPath());
        // With savePath_ cleared, the export sees a cancelled dialog; excelExport relies on this.
        TRaporForm::AskSaveFile = [this](QWidget*) { return savePath_; };
    }
    // Tear down the database fixture after each test.
    void cleanup() { fx.tearDown(); }

    void firstOpening();
    void movesComeBack_data();
    void movesComeBack();
    void randomMovesComeBack();
    void hiddenStaysHidden();
    void handEditedIni_data();
    void handEditedIni();
    void groupingByResult();
    void footerTotalOverAFilter();
    void excelExport();
    void excelExportCannotWrite();
    void opensFromTheRequestForm();
    void listsEveryRequestAfterASearch();
    void firstScreenWhileTheRestIsRead();
    void keyHintFitsTheWindow_data();
    void keyHintFitsTheWindow();

private:
    // Opens the window, runs the arrangement, closes it with Esc.
    void session(const std::function<void(TRaporForm&)>& arrange)
    {
        // A fresh form each time, so each session reads the ini on opening and writes it on
        // closing.
        TRaporForm f;
        ShowActive(f);
        f.AwaitAllRows();
        // A failed QCOMPARE or QVERIFY in arrange returns only from the lambda, so the window is
        // still closed below and the failure is still reported.
        arrange(f);
        // The Esc press goes to the focus widget of the active window, so both are set again after
        // arrange may have moved them elsewhere.
        QApplication::setActiveWindow(&f);
        f.cxGrid1DBTableView1->View()->setFocus();
        // Esc closes the form, and closing is what writes Rapor.ini that later checks read.
        PressKey(Qt::Key_Escape);
        QVERIFY(!f.isVisible());
    }

    Fixture fx;
    QString savePath_;
    QTemporaryDir out_;
};

void TestRaporForm::firstOpening()
{
    // Guards the "first" in the name: init removed the file, so nothing stored shapes this
    // opening.
    QVERIFY(!QFile::exists(TRaporForm::IniPath()));
    TRaporForm f;
    ShowActive(f);
    f.AwaitAllRows();
    TReportGrid* g = f.cxGrid1DBTableView1;
    QCOMPARE(f.TitleBand->text(), QString("Özel Raporlama"));
    QCOMPARE(f.windowTitle(), ApplicationCaption());
    QCOMPARE(f.ExcelBtn->text().remove('&'), QString("Excel'e Gönder"));
    QCOMPARE(f.KapatBtn->text(), QString("ESC - Kapat"));
    // The window fits a 1024×768 screen with its title bar and a task bar; no
    // part of it (the key hint was one) asks for more than the 640 points of
    // width it may open with.
    QVERIFY2(f.minimumSizeHint().width() <= 640, qPrintable(QString::number(f.minimumSizeHint().width())));
    // Height limit sits beside the width limit of 640 above, for the same 1024×768 screen.
    QVERIFY2(f.minimumSizeHint().height() <= 680, qPrintable(QString::number(f.minimumSizeHint().height())));
    // With no stored order, the shown order is column index order.
    QCOMPARE(ShownOrder(f), kTitles);
    QCOMPARE(g->VisibleColumns().size(), 18);
    QCOMPARE(TRaporForm::ColumnKeys().size(), 18);
    for (int c = 0; c < 18; ++c)
        QCOMPARE(TRaporForm::ColumnKeys()[c].key, kKeys[c]);
    // Every request, sorted by "Durumu", no grouping, no filter, the footer shown and empty.
    QCOMPARE(DM->TeknikQR->SQL(), QString("select OTOMATIK, FORM_NO, CARI_KODU, ADI, SOYADI, TARIH, DURUMU, URUN, "
                                          "DIGER_URUN, GETIREN, TESLIM_ALAN, SERVIS_TANIMI, ARIZANIN_TANIMI, "
                                          "YAPILAN_ISIN_TANIMI, SERVIS_UCRETI, GENEL_TOPLAM, SONUC, TESLIM_EDEN, "
                                          "TESLIM_TARIHI from TEKNIK order by DURUMU, OTOMATIK"));
    // The query is opened by the form itself and stays open while the form is shown.
    QVERIFY(DM->TeknikQR->Active());
    // All six seeded requests pass, since no filter is set.
    QCOMPARE(g->Arranger().FilteredCount(), 6);
    // One sort key, ascending on DURUMU. The seeded DURUMU values 0, 0, 1, 2, 3, 3 give the six
    // captions compared next, in that order.
    QCOMPARE(g->Sort().size(), 1);
    QCOMPARE(g->Sort()[0].column, g->ColumnIndex("DURUMU"));
    QVERIFY(!g->Sort()[0].descending);
    QCOMPARE(ShownColumnTexts(g, g->ColumnIndex("DURUMU")),
             QStringList({"Gar.Kapsamında", "Gar.Kapsamında", "Sözleşmeli", "Bakım Anlaşmalı", "Ücretli", "Ücretli"}));
    QVERIFY(g->GroupColumns().isEmpty());
    // The filter bar text when no filter is set, also checked after a session in
    // footerTotalOverAFilter.
    QCOMPARE(g->FilterBarText(), QString("<Süzme Yok>"));
    QVERIFY(g->FooterVisible());
    for (int c = 0; c < 18; ++c)
        QVERIFY(g->FooterText(c).isEmpty());
    // The group box is shown even with nothing grouped, so a title can be dropped on it.
    QVERIFY(g->GroupBox()->isVisible());
    // Every title is written whole beside its filter button, also while its
    // column is sorted (and the arrow takes room).
    auto* header = static_cast<GridHeader*>(g->Header());
    // The check measures with the bold header font, since the sort arrow and the filter button
    // take room beside the title.
    QFont bold = header->font();
    bold.setBold(true);
    // Sorting each column in turn makes every header show the sort arrow once.
    for (int c = 0; c < 18; ++c) {
        g->SortBy(c);
        QVERIFY2(QFontMetrics(bold).horizontalAdvance(g->Columns()[c].title) <= header->TitleTextRect(c).width(),
                 qPrintable(g->Columns()[c].title));
    }
    // The sort goes back to DURUMU, as on opening, before the row texts are read.
    g->SortBy(g->ColumnIndex("DURUMU"));
    // Coded columns as the grid's captions, memos on one line.
    const int formNo = g->ColumnIndex("FORM_NO");
    // Rows are found by their form number, so the checks hold whatever the shown order is.
    for (const auto& l : g->Arranger().Lines())
        if (g->Arranger().Text(l.index, formNo) == "101") {
            QCOMPARE(g->Arranger().Text(l.index, g->ColumnIndex("URUN")), QString("PC, Printer"));
            QCOMPARE(g->Arranger().Text(l.index, g->ColumnIndex("SERVIS_TANIMI")),
                     QString("Kendi Teknik Servisimizde, Normal Mesai Saatlerinde"));
            QCOMPARE(g->Arranger().Text(l.index, g->ColumnIndex("ARIZANIN_TANIMI")),
                     QString("Açılmıyor ¶ Fan sesi var"));
            // Amounts in Turkish form with the currency: 1234.5 shows as "1.234,50 TL".
            QCOMPARE(g->Arranger().Text(l.index, g->ColumnIndex("GENEL_TOPLAM")), QString("1.234,50 TL"));
            QCOMPARE(g->Arranger().Text(l.index, g->ColumnIndex("SONUC")), QString("Teslim Edildi"));
        } else if (g->Arranger().Text(l.index, formNo) == "102") {
            QCOMPARE(g->Arranger().Text(l.index, g->ColumnIndex("SERVIS_TANIMI")),
                     QString("Kendi Teknik Servisimizde (M.S.D.)"));
            QCOMPARE(g->Arranger().Text(l.index, g->ColumnIndex("URUN")), QString("Scanner"));
        }

    // Focus goes to the grid view so the Esc press reaches the form.
    f.cxGrid1DBTableView1->View()->setFocus();
    PressKey(Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    // Closing closes the query that opening opened.
    QVERIFY(!DM->TeknikQR->Active());
    // With no moves, each key is stored at its own column index, from FORM_NO at 0 to
    // TESLIM_TARIHI at 17.
    QMap<QString, QString> expected;
    for (int c = 0; c < 18; ++c)
        expected.insert(kKeys[c], QString::number(c));
    QCOMPARE(StoredPlaces(), expected);
    IniFile ini(TRaporForm::IniPath());
    // Visibility is stored under "Rapor Grid" as True or False, keyed by the view name plus the
    // field name.
    QCOMPARE(ini.readString("Rapor Grid", "cxGrid1DBTableView1FORM_NO.Visible"), QString("True"));
    QCOMPARE(ini.readString("Rapor Grid", "cxGrid1DBTableView1YAPILAN_ISIN_TANIMI.Width"),
             QString::number(g->ColumnWidth(g->ColumnIndex("YAPILAN_ISIN_TANIMI"))));
    // Closing also leaves an "Özel Rapor" section in the program's settings file.
    IniFile settings(SettingsFilePath());
    QVERIFY(settings.sectionExists("Özel Rapor"));
}

// Each row moves columns one after another, then checks the first four shown titles and that the
// next opening brings back the whole order.
void TestRaporForm::movesComeBack_data()
{
    // Moves as (title, place to move it to), one after another.
    QTest::addColumn<Moves>("moves");
    QTest::addColumn<QStringList>("firstFour");
    QTest::newRow("Genel Toplam first") << Moves{{"Genel Toplam", 0}}
                                        << QStringList{"Genel Toplam", "Form No", "Cari Kodu", "Adı"};
    QTest::newRow("two swapped") << Moves{{"Adı", 3}, {"Soyadı", 2}}
                                 << QStringList{"Form No", "Cari Kodu", "Soyadı", "Adı"};
    // The place-by-place restore of the stored positions brought this one
    // back as Soyadı, Form No, Adı, Cari Kodu.
    QTest::newRow("Adı first, then Soyadı first")
        << Moves{{"Adı", 0}, {"Soyadı", 0}} << QStringList{"Soyadı", "Adı", "Form No", "Cari Kodu"};
    // Teslim Tarihi goes to the front and back to the end, then Form No goes last, so Cari Kodu
    // leads.
    QTest::newRow("last to first, first to last") << Moves{{"Teslim Tarihi", 0}, {"Teslim Tarihi", 17}, {"Form No", 17}}
                                                  << QStringList{"Cari Kodu", "Adı", "Soyadı", "Tarih"};
    // Sonuç to 0, then Tarih to 1 after it, then Genel Toplam to 0 pushes both on: Genel Toplam,
    // Sonuç, Tarih, Form No.
    QTest::newRow("three in a row") << Moves{{"Sonuç", 0}, {"Tarih", 1}, {"Genel Toplam", 0}}
                                    << QStringList{"Genel Toplam", "Sonuç", "Tarih", "Form No"};
}

void TestRaporForm::movesComeBack()
{
    QFETCH(Moves, moves);
    QFETCH(QStringList, firstFour);
    QStringList arranged;
    session([&](TRaporForm& f) {
        TReportGrid* g = f.cxGrid1DBTableView1;
        for (const auto& m : moves)
            g->MoveColumn(Titles(g, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}).indexOf(m.first),
                          m.second);
        // The order as left by the moves; closing must store exactly this.
        arranged = ShownOrder(f);
    });
    QCOMPARE(arranged.mid(0, 4), firstFour);
    // Every key gets a stored place equal to its title's index in the arranged order.
    const QMap<QString, QString> stored = StoredPlaces();
    QCOMPARE(stored.size(), 18);
    for (int c = 0; c < 18; ++c)
        QCOMPARE(stored.value(kKeys[c]).toInt(), int(arranged.indexOf(kTitles[c])));
    // The next opening shows exactly that order, and keeps it when closed again.
    session([&](TRaporForm& f) { QCOMPARE(ShownOrder(f), arranged); });
    QCOMPARE(StoredPlaces(), stored);
}

void TestRaporForm::randomMovesComeBack()
{
    // Many sequences of moves, each checked through a closing and an opening.
    QRandomGenerator rng(20240305);
    // The fixed seed repeats the same 25 rounds on every run, so a failing round can be found
    // again.
    for (int round = 0; round < 25; ++round) {
        // Each round starts without a stored layout, so only that round's moves are stored.
        QFile::remove(TRaporForm::IniPath());
        QStringList arranged;
        // From one to six moves, each from a random column index to a random place.
        const int moves = 1 + int(rng.bounded(6));
        session([&](TRaporForm& f) {
            for (int i = 0; i < moves; ++i)
                f.cxGrid1DBTableView1->MoveColumn(int(rng.bounded(18)), int(rng.bounded(18)));
            arranged = ShownOrder(f);
        });
        session([&](TRaporForm& f) { QCOMPARE(ShownOrder(f), arranged); });
        // QCOMPARE inside the lambda only returns from it, so the round number is reported here
        // once a check has failed.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QString("round %1").arg(round)));
    }
}

// Hides a column through the grid's context menu and widens another, then checks both survive a
// closing and an opening, and that the column chooser shows the column again.
void TestRaporForm::hiddenStaysHidden()
{
    int width = 0;
    session([&](TRaporForm& f) {
        TReportGrid* g = f.cxGrid1DBTableView1;
        const int c = g->ColumnIndex("DIGER_URUN");
        g->SetCurrentColumn(c);
        g->View()->setFocus();
        // Shift+F10 on the grid opens the context menu for the current column, which was set to
        // DIGER_URUN just above.
        OnMenu([g] { QTest::keyClick(g->View(), Qt::Key_F10, Qt::ShiftModifier); }, "Bu sütunu kaldır");
        QVERIFY(!g->ColumnVisible(c));
        g->SetColumnWidth(g->ColumnIndex("ADI"), 211);
        width = 211;
    });
    IniFile ini(TRaporForm::IniPath());
    // The hidden column is stored as "False" under its field name in "Rapor Grid".
    QCOMPARE(ini.readString("Rapor Grid", "cxGrid1DBTableView1DIGER_URUN.Visible"), QString("False"));
    QCOMPARE(ini.readString("Rapor Grid", "cxGrid1DBTableView1ADI.Width"), QString("211"));
    session([&](TRaporForm& f) {
        TReportGrid* g = f.cxGrid1DBTableView1;
        const int c = g->ColumnIndex("DIGER_URUN");
        QVERIFY(!g->ColumnVisible(c));
        QCOMPARE(g->ColumnWidth(g->ColumnIndex("ADI")), width);
        // "Alan Seçicisi" brings it back.
        g->ShowColumnChooser();
        auto* chooser = f.findChild<GridColumnChooser*>();
        QVERIFY(chooser && chooser->isVisible());
        // The chooser lists only hidden columns, so here it has exactly the one hidden before.
        QCOMPARE(chooser->List()->count(), 1);
        QCOMPARE(chooser->List()->item(0)->text(), QString("Diğer Ürün"));
        chooser->List()->setCurrentRow(0);
        QTest::keyClick(chooser->List(), Qt::Key_Return);
        QVERIFY(g->ColumnVisible(c));
        // Shown again, the column is back at its old place, and the order is the first one again.
        QCOMPARE(ShownOrder(f), kTitles);
        chooser->close();
        // The form gets activation back from the chooser so the closing Esc reaches it.
        f.activateWindow();
    });
    QCOMPARE(IniFile(TRaporForm::IniPath()).readString("Rapor Grid", "cxGrid1DBTableView1DIGER_URUN.Visible"),
             QString("True"));
}

// Each row holds ini text written by hand before opening, the first four titles expected, and how
// many columns are expected visible.
void TestRaporForm::handEditedIni_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("firstFour");
    QTest::addColumn<int>("visible");
    // Places 99 and -1 are dropped, and GENEL_TOPLAM at 0 leads while the rest keep index order.
    QTest::newRow("out of range") << "[SIRA]\nFORM_NO=99\nCARI_KODU=-1\nGENEL_TOPLAM=0\n"
                                  << QStringList{"Genel Toplam", "Form No", "Cari Kodu", "Adı"} << 18;
    // Every key on the same place gives no order at all, so the columns stay in index order.
    QTest::newRow("all on one place") << "[SIRA]\nFORM_NO=5\nCARI_KODU=5\nADI=5\nSOYADI=5\nTARIH=5\nDURUMU=5\n"
                                         "URUN=5\nDIGER_URUN=5\nGETIREN=5\nTESLIM_ALAN=5\nSERVIS_TANIMI=5\n"
                                         "ARIZA_TANIMI=5\nISIN_TANIMI=5\nSERVIS_UCRETI=5\nGENEL_TOPLAM=5\nSONUC=5\n"
                                         "TESLIM_EDEN=5\nTESLIM_TARIHI=5\n"
                                      << QStringList{"Form No", "Cari Kodu", "Adı", "Soyadı"} << 18;
    // Non-numeric places are ignored, while SONUC=0x1 is expected to put Sonuç second.
    QTest::newRow("words") << "[SIRA]\nFORM_NO=bir\nADI=iki\nSONUC=0x1\n"
                           << QStringList{"Form No", "Sonuç", "Cari Kodu", "Adı"} << 18;
    // No SIRA section at all; bad widths must not shrink a column, and only one column is expected
    // hidden.
    QTest::newRow("no order section, junk sizes")
        << "[Rapor Grid]\ncxGrid1DBTableView1ADI.Width=abc\ncxGrid1DBTableView1SOYADI.Width=-5\n"
           "cxGrid1DBTableView1TARIH.Visible=belki\ncxGrid1DBTableView1GETIREN.Visible=0\n"
        << QStringList{"Form No", "Cari Kodu", "Adı", "Soyadı"} << 17;
    // Each column marked hidden by its field name, yet all 18 are expected shown.
    QTest::newRow("all hidden") << "[Rapor Grid]\n" +
                                       [] {
                                           QString s;
                                           for (const char* k :
                                                {"FORM_NO", "CARI_KODU", "ADI", "SOYADI", "TARIH", "DURUMU", "URUN",
                                                 "DIGER_URUN", "GETIREN", "TESLIM_ALAN", "SERVIS_TANIMI",
                                                 "ARIZANIN_TANIMI", "YAPILAN_ISIN_TANIMI", "SERVIS_UCRETI",
                                                 "GENEL_TOPLAM", "SONUC", "TESLIM_EDEN", "TESLIM_TARIHI"})
                                               s += QString("cxGrid1DBTableView1") + k + ".Visible=False\n";
                                           return s;
                                       }()
                                << QStringList{"Form No", "Cari Kodu", "Adı", "Soyadı"} << 18;
    // Bytes that are not ini text at all still give the first arrangement.
    QTest::newRow("not an ini at all") << QString("\xff\xfe garbage [[[ === \n\n]]]")
                                       << QStringList{"Form No", "Cari Kodu", "Adı", "Soyadı"} << 18;
}

// Whatever the file says, the form must show each column exactly once, give every column usable
// width, and write back a sound order.
void TestRaporForm::handEditedIni()
{
    QFETCH(QString, text);
    QFETCH(QStringList, firstFour);
    QFETCH(int, visible);
    {
        // The file is written and closed by leaving the block, before the form opens and reads it.
        QFile file(TRaporForm::IniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    QStringList shown;
    session([&](TRaporForm& f) {
        shown = ShownOrder(f);
        QCOMPARE(f.cxGrid1DBTableView1->VisibleColumns().size(), visible);
        for (int c = 0; c < 18; ++c)
            QVERIFY(f.cxGrid1DBTableView1->ColumnWidth(c) >= 28);
    });
    QCOMPARE(shown.mid(0, 4), firstFour);
    // Sorting both lists checks that the shown titles are a permutation of all 18, with none lost
    // or doubled.
    QStringList sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    QStringList titles = kTitles;
    std::sort(titles.begin(), titles.end());
    QCOMPARE(sorted, titles);
    // Rewritten sound: a place for every key, each place once, the order shown.
    const QMap<QString, QString> stored = StoredPlaces();
    // After closing, all 18 keys are stored, each at its shown index.
    QCOMPARE(stored.size(), 18);
    QList<int> places;
    for (int c = 0; c < 18; ++c) {
        bool ok = false;
        places.append(stored.value(kKeys[c]).toInt(&ok));
        QVERIFY(ok);
        QCOMPARE(places.last(), int(shown.indexOf(kTitles[c])));
    }
    // Sorted, the places must be 0 to 17, so no two keys share a place.
    std::sort(places.begin(), places.end());
    for (int i = 0; i < 18; ++i)
        QCOMPARE(places[i], i);
}

// Groups by result through a drag from the header onto the group box, checks the group captions
// and the order within groups, and that grouping is gone on the next opening.
void TestRaporForm::groupingByResult()
{
    session([&](TRaporForm& f) {
        TReportGrid* g = f.cxGrid1DBTableView1;
        const int sonuc = g->ColumnIndex("SONUC");
        // Dropped from the titles into the group box.
        QMimeData mime;
        // The drag data names the grid, the SONUC column and that it comes from the header.
        mime.setData(gridmime::kType, gridmime::Encode(g, sonuc, gridmime::From::Header));
        // Enter comes before drop, as in a real drag, so the box has seen the drag before it takes
        // the drop.
        QDragEnterEvent enter(QPoint(20, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g->GroupBox(), &enter);
        QDropEvent drop(QPoint(20, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g->GroupBox(), &drop);
        QCOMPARE(g->GroupColumns(), QList<int>{sonuc});
        QStringList captions;
        for (const auto& l : g->Arranger().Lines())
            if (l.kind == GridArranger::LineKind::GroupHeader)
                captions.append(g->Arranger().GroupCaption(l.index));
        // One group per stored result, in the order of the stored values.
        QCOMPARE(captions,
                 QStringList({"Sonuç : (Boş) (1 kayıt)", "Sonuç : Bakılıyor (1 kayıt)", "Sonuç : Tamam (1 kayıt)",
                              "Sonuç : Fiyat Onayı Bekleniyor (1 kayıt)", "Sonuç : Teslim Edildi (2 kayıt)"}));
        // Within a group, still by "Durumu": 103 is Ücretli, 101 too; then by arrival.
        const int formNo = g->ColumnIndex("FORM_NO");
        // By group: 106 (null), 102, 104, 105, then 101 and 103. Both have DURUMU 3, so OTOMATIK
        // decides, and 101 was inserted first.
        QCOMPARE(ShownColumnTexts(g, formNo), QStringList({"106", "102", "104", "105", "101", "103"}));
    });
    session([&](TRaporForm& f) {
        // Grouping is not kept in Rapor.ini, so the next opening has no groups.
        QVERIFY(f.cxGrid1DBTableView1->GroupColumns().isEmpty());
        QCOMPARE(f.cxGrid1DBTableView1->Arranger().Groups().size(), size_t(0));
    });
}

// Sets a sum in the footer through the menu, then filters by result and checks that the total
// covers only the filtered rows and that neither is kept.
void TestRaporForm::footerTotalOverAFilter()
{
    session([&](TRaporForm& f) {
        TReportGrid* g = f.cxGrid1DBTableView1;
        const int total = g->ColumnIndex("GENEL_TOPLAM");
        g->View()->setFocus();
        g->SetCurrentColumn(total);
        // The keys go to the grid itself: where the focus goes back to once
        // the menu has closed is the window system's business.
        OnMenu([g] { QTest::keyClick(g->View(), Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier); }, "Toplam");
        // The sum of the seeded GENEL_TOPLAM values, with 106 null: 1234.5 + 50 + 450.25 + 75 + 20
        // = 1829.75, shown as "1.829,75 TL".
        QCOMPARE(g->FooterText(total), QString("Toplam: 1.829,75 TL"));
        // Only the requests handed back, chosen in the result's filter list.
        g->SetCurrentColumn(g->ColumnIndex("SONUC"));
        // Alt+Down on the current column opens its filter list, found next as a child of the grid.
        QTest::keyClick(g->View(), Qt::Key_Down, Qt::AltModifier);
        auto* list = g->findChild<GridFilterList*>();
        QVERIFY(list);
        list->Choose(list->Items().indexOf("Teslim Edildi"));
        // Only 101 and 103 have "Teslim Edildi": 1234.5 + 450.25 = 1684.75.
        QCOMPARE(g->FooterText(total), QString("Toplam: 1.684,75 TL"));
        // The filter bar shows the condition and the count passed out of all six.
        QCOMPARE(g->FilterBarText(), QString("[Sonuç] = 'Teslim Edildi'   —   2 / 6 kayıt"));
    });
    // Totals and filters are not kept.
    session([&](TRaporForm& f) {
        // A new opening has no footer total and no filter.
        QVERIFY(f.cxGrid1DBTableView1->FooterText(f.cxGrid1DBTableView1->ColumnIndex("GENEL_TOPLAM")).isEmpty());
        QCOMPARE(f.cxGrid1DBTableView1->FilterBarText(), QString("<Süzme Yok>"));
    });
}

// Checks the export in two parts: first with a cancelled dialog, then with a layout that is
// grouped, filtered, re-ordered and sorted, read back as a spreadsheet.
void TestRaporForm::excelExport()
{
    // Cancelled: nothing written, nothing said.
    savePath_.clear();
    // A cleared savePath_ makes the dialog return an empty path, so the click must write nothing
    // and show no message.
    session([&](TRaporForm& f) { f.ExcelBtn->click(); });
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QVERIFY(QDir(out_.path()).entryList(QDir::Files).isEmpty());

    // The workbook is read back through LibreOffice, so without it the rest of the test is
    // skipped.
    if (LibreOfficeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    savePath_ = out_.filePath("Teknik Servis Raporu.xls");
    session([&](TRaporForm& f) {
        TReportGrid* g = f.cxGrid1DBTableView1;
        // Grouped by result, only amounts from 50 on, "Genel Toplam" first,
        // a few columns hidden, sorted by name, the sum in the footer.
        const QStringList keep = {"FORM_NO", "ADI", "GENEL_TOPLAM", "SONUC", "TARIH", "URUN"};
        // Six columns stay visible and the rest are hidden, matched by field name.
        for (int c = 0; c < g->ColumnCount(); ++c)
            g->SetColumnVisible(c, keep.contains(g->Columns()[c].name));
        g->MoveColumn(g->ColumnIndex("GENEL_TOPLAM"), 0);
        g->GroupBy(g->ColumnIndex("SONUC"));
        // Amounts of 50 or more: 105 (20) and 106 (no amount) drop out, leaving 101, 102, 103 and
        // 104.
        g->SetFilter(g->ColumnIndex("GENEL_TOPLAM"),
                     ColumnFilter{{FilterCondition{FilterOp::GreaterOrEqual, 50.0, "50"}}, false});
        g->SortBy(g->ColumnIndex("ADI"));
        g->SetSummary(g->ColumnIndex("GENEL_TOPLAM"), GridSummary::Sum);
        QApplication::setActiveWindow(&f);
        g->View()->setFocus();
        // The mnemonic of "Excel'e Gönder"; the button clicks a moment later.
        QTest::keyClick(g->View(), Qt::Key_E, Qt::AltModifier);
        QTRY_COMPARE(fx.boxes().shown().size(), 1);
    });
    // The expected success box is checked off, so the fixture does not count it as unchecked.
    fx.expectBox("Kayıt İşlemi Tamamlandı...", ".:: ! ::.", QMessageBox::Information);
    QList<SheetText> sheets;
    QString error;
    QVERIFY2(ReadWorkbook(savePath_, &sheets, &error), qPrintable(error));
    QCOMPARE(sheets.size(), 1);
    // Titles in shown order, then a caption line for each group, rows within a group by name
    // (İSMAİL before ŞÜKRÜ), and the footer last: 50 + 75 + 450.25 + 1234.5 = 1809.75.
    const QList<QStringList> expected = {
        {"Genel Toplam", "Form No", "Adı", "Tarih", "Ürün", "Sonuç"},
        {"Sonuç : Bakılıyor (1 kayıt)"},
        {"50.00", "102", "AYŞE", "31.12.2023", "Scanner", "Bakılıyor"},
        {"Sonuç : Tamam (1 kayıt)"},
        {"75.00", "104", "CEM", "02.01.2024", "", "Tamam"},
        {"Sonuç : Teslim Edildi (2 kayıt)"},
        {"450.25", "103", "İSMAİL", "01.01.2024", "", "Teslim Edildi"},
        {"1,234.50", "101", "ŞÜKRÜ", "05.03.2024", "PC, Printer", "Teslim Edildi"},
        {"Toplam: 1.809,75 TL"},
    };
    // One sheet line per expected line, group captions and footer included.
    QCOMPARE(sheets[0].rows.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        QStringList got = sheets[0].rows[r];
        // Trailing empty cells are dropped before comparing, since caption and footer lines may be
        // read with empty cells after them.
        while (got.size() > expected[r].size() && got.last().isEmpty())
            got.removeLast();
        QCOMPARE(got, expected[r]);
    }
}

// A save path inside a folder that does not exist must give an error box with the program's title,
// and must create neither the folder nor the file.
void TestRaporForm::excelExportCannotWrite()
{
    savePath_ = out_.filePath("yok/Teknik Servis Raporu.xls");
    session([&](TRaporForm& f) { f.ExcelBtn->click(); });
    QCOMPARE(fx.boxes().shown().size(), 1);
    const Msg::Shown& box = fx.boxes().shown()[0];
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.caption, ApplicationTitle());
    // The text differs from the success message; its exact wording is not fixed here, and it is
    // checked off as it was shown.
    QVERIFY(box.text != "Kayıt İşlemi Tamamlandı...");
    fx.expectBox(box.text, ApplicationTitle(), QMessageBox::Critical);
    QVERIFY(!QFile::exists(savePath_));
    QVERIFY(!QDir(out_.filePath("yok")).exists());
}

// The report is opened by the request form's button and runs modally, so the checks are set up
// with OnModal before the click.
void TestRaporForm::opensFromTheRequestForm()
{
    TSIstekForm form;
    ShowActive(form);
    QVERIFY(form.RaporBtn->isEnabled());
    int rows = -1;
    bool closed = false;
    // The callback runs while the modal form is up: it waits for all rows, counts them and closes
    // with Esc.
    OnModal<TRaporForm>(&form, [&](TRaporForm* f) {
        f->AwaitAllRows();
        rows = f->cxGrid1DBTableView1->Arranger().FilteredCount();
        f->cxGrid1DBTableView1->View()->setFocus();
        PressKey(Qt::Key_Escape);
        closed = !f->isVisible();
    });
    // The click returns only after the modal report has closed, so rows and closed are set by the
    // time they are compared.
    form.RaporBtn->click();
    QCOMPARE(rows, 6);
    QVERIFY(closed);
    // Closing the report closes its query, while the request form's own table stays open.
    QVERIFY(!DM->TeknikQR->Active());
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QVERIFY(QFile::exists(TRaporForm::IniPath()));
    // The request form goes on browsing.
    QVERIFY(DM->TeknikTB->Active());
}

// The report query is left open on a narrowed SQL, as a search would leave it; the report must
// still list all six.
void TestRaporForm::listsEveryRequestAfterASearch()
{
    TIBQuery* q = DM->TeknikQR;
    q->SetSQL("SELECT * FROM TEKNIK WHERE FORM_NO = 101");
    q->Open();
    QCOMPARE(q->RecordCount(), 1);
    session([&](TRaporForm& f) { QCOMPARE(f.cxGrid1DBTableView1->Arranger().FilteredCount(), 6); });
}

// Loads enough extra rows that the first screen is shown before the rest is read, then checks the
// later rows, a total asked for at once, and closing while reading.
void TestRaporForm::firstScreenWhileTheRestIsRead()
{
    // Enough requests that the first screen comes on its own.
    const int added = 4000;
    fx.db().exec({QString("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                          "INSERT INTO TEKNIK (FORM_NO, ADI, DURUMU, GENEL_TOPLAM, ARIZANIN_TANIMI) VALUES "
                          "(1000 + :I, 'AD' || :I, MOD(:I * 7, 4), MOD(:I, 97) + 0.25, 'ARIZA ' || :I); "
                          "I = I + 1; END END")
                      .arg(added)});
    // 6 seeded + 4000 added = 4006 requests in all.
    const int all = 6 + added;
    TIBQuery* sum = DM->CariKodQR;
    sum->SetSQL("select sum(GENEL_TOPLAM) from TEKNIK");
    sum->Open();
    // The expected footer, formatted in Turkish with two decimals, matching the "1.829,75 TL"
    // form.
    const QString total =
        "Toplam: " + QLocale(QLocale::Turkish, QLocale::Turkey).toString(sum->Fields(0)->AsFloat(), 'f', 2) + " TL";
    sum->Close();
    {
        TRaporForm f;
        ShowActive(f);
        TReportGrid* g = f.cxGrid1DBTableView1;
        const int formNo = g->ColumnIndex("FORM_NO");
        // Waits only for the first rows to be shown, not for the whole read.
        QTRY_VERIFY(g->Arranger().FilteredCount() > 0);
        // Shown while the rest is read (unless it was read by then): the
        // first rows in the window's order, said to be still coming.
        const QStringList first = ShownColumnTexts(g, formNo);
        // On a fast run all rows may already be in, and then the first-screen checks are skipped.
        if (!f.AllRowsIn()) {
            QCOMPARE(first.size(), TRaporForm::kFirstRows);
            QVERIFY(f.OkunanLbl->isVisible());
            QVERIFY2(f.OkunanLbl->text().startsWith("Kayıtlar okunuyor"), qPrintable(f.OkunanLbl->text()));
        }
        // The rest comes by itself; the first screen stays as it was.
        QTRY_VERIFY(f.AllRowsIn());
        QVERIFY(!f.OkunanLbl->isVisible());
        QCOMPARE(g->Arranger().FilteredCount(), all);
        // Rows read later must not reorder the rows already shown.
        QCOMPARE(ShownColumnTexts(g, formNo).mid(0, first.size()), first);
        const QStringList durumu = ShownColumnTexts(g, g->ColumnIndex("DURUMU"));
        QCOMPARE(durumu.first(), QString("Gar.Kapsamında"));
        QCOMPARE(durumu.last(), QString("Ücretli"));
        // The last: the latest of those "Ücretli" (its memo read by the
        // reading's own connection's blob).
        int last = added - 1;
        while (last * 7 % 4 != 3)
            --last;
        // Ordered()[all - 1] is the last row in shown order; its memo text comes from the read's
        // blob.
        QCOMPARE(g->Arranger().Text(g->Arranger().Ordered()[all - 1], g->ColumnIndex("ARIZANIN_TANIMI")),
                 QString("ARIZA %1").arg(last));
    }
    {
        // A total asked for at once is over every request: it waits for them.
        TRaporForm f;
        // Shown without waiting for the rows, so the sum is asked for while the read may still be
        // going.
        f.show();
        TReportGrid* g = f.cxGrid1DBTableView1;
        g->SetSummary(g->ColumnIndex("GENEL_TOPLAM"), GridSummary::Sum);
        // Setting the sum returns only once every row is in, so the total covers all 4006.
        QVERIFY(f.AllRowsIn());
        QCOMPARE(g->Arranger().FilteredCount(), all);
        QCOMPARE(g->FooterText(g->ColumnIndex("GENEL_TOPLAM")), total);
        f.reject();
    }
    {
        // Closed while reading: the reading stops, the query is closed.
        TRaporForm f;
        // Rejected right after showing, while rows are still being read.
        f.show();
        f.reject();
        QVERIFY(!DM->TeknikQR->Active());
    }
    // None of the three cases may show a message box.
    QCOMPARE(fx.uncheckedBoxes(), 0);
}

// Widths of the window on two screens and at its narrowest, with the number of lines the key hint
// should take and whether every key must appear whole.
void TestRaporForm::keyHintFitsTheWindow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("whole");
    // The window on a 1366 and on a 1024 point wide screen, and at its least
    // (where the end of a line may give way).
    QTest::newRow("1366 screen") << 1326 << 1 << true;
    QTest::newRow("1024 screen") << 984 << 1 << true;
    // At 640 the hint wraps to two lines and may shorten its end.
    QTest::newRow("narrow") << 640 << 2 << false;
}

// The key hint must fit inside the form at each width, with every key shown where there is room,
// and it must stay clear of the buttons and the right edge.
void TestRaporForm::keyHintFitsTheWindow()
{
    QFETCH(int, width);
    QFETCH(int, lines);
    QFETCH(bool, whole);
    session([&](TRaporForm& f) {
        // Resize, then process events, so the layout and the hint's text follow the new width
        // before it is measured.
        f.resize(width, 700);
        QApplication::processEvents();
        auto* hint = f.findChild<QLabel*>("KeysHint");
        QVERIFY(hint);
        const QStringList shown = hint->text().split('\n');
        QCOMPARE(shown.size(), lines);
        // Every key is there on a window this wide, nothing shortened.
        for (const QString& key : {"Shift+F10", "Alt+↓", "Ctrl+Shift+F10", "Ctrl+Shift+←/→"})
            QVERIFY2(!whole || hint->text().contains(key), qPrintable(hint->text()));
        // On wide windows the text must not carry the ellipsis character U+2026.
        QVERIFY(!whole || !hint->text().contains(QChar(0x2026)));
        // Each line inside the label with room to spare, and the label
        // inside the window clear of its right edge.
        const QFontMetrics fm = hint->fontMetrics();
        for (const QString& line : shown)
            QVERIFY2(fm.horizontalAdvance(line) + fm.averageCharWidth() <= hint->contentsRect().width(),
                     qPrintable(line));
        const QRect inWindow(hint->mapTo(&f, QPoint(0, 0)), hint->size());
        // The label ends at least 8 points before the form's right edge.
        QVERIFY2(inWindow.right() <= f.width() - 8, qPrintable(QString::number(inWindow.right())));
        // The hint begins to the right of both buttons, so it never covers them.
        QVERIFY(inWindow.left() > f.ExcelBtn->mapTo(&f, QPoint(f.ExcelBtn->width(), 0)).x());
        QVERIFY(inWindow.left() > f.KapatBtn->mapTo(&f, QPoint(f.KapatBtn->width(), 0)).x());
    });
}

QTEST_MAIN(TestRaporForm)
#include "tst_raporform.moc"
