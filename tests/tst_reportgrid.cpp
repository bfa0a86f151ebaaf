// The arranging grid without a database: sorting on stored values in
// Turkish order, grouping with the grid's captions, filters, footer totals,
// the menus and lists by keys and mouse, drops on the group box and the
// titles, and the spreadsheet of what it shows read back through LibreOffice.
#include <QtTest>

#include "common/core/codes.h"
#include "common/core/xlswriter.h"
#include "common/ui/messages.h"
#include "common/ui/reportgrid.h"
#include "common/ui/reportgridparts.h"
#include "keys.h"
#include "modal.h"
#include "sheetcheck.h"
#include "testdb.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

// A command given to the grid.
using GridCommand = std::function<void(TReportGrid&)>;
Q_DECLARE_METATYPE(GridCommand)

namespace {

// Column indices in the order Columns() builds them and the order of values in each row of Rows(),
// so kNo is 0 and kNot is 6; every test passes them wherever the grid takes a column number.
enum Col { kNo, kAdi, kTarih, kSonuc, kUrun, kTutar, kNot };

// Sonuç and Ürün are built with Coded and a caption list, so their cells hold codes while the
// view, filters and groups show captions. Tutar carries the "#,##0.00 TL" format, which the tests
// expect to read as "1.234,50 TL". The widths are the starting widths; the "En Uygun" check in
// columnMenuByKeys relies on Adı starting at 120.
QList<ReportColumn> Columns()
{
    return {
        ReportColumn::Make("NO", "No", GridKind::Number, 60),
        ReportColumn::Make("ADI", "Adı", GridKind::Text, 120),
        ReportColumn::Make("TARIH", "Tarih", GridKind::Date, 90),
        ReportColumn::Coded("SONUC", "Sonuç", GridKind::Option, 150, codes::RequestResultCaptions()),
        ReportColumn::Coded("URUN", "Ürün", GridKind::BitSet, 150, codes::ProductCaptions(codes::Captions::ReportGrid)),
        ReportColumn::Make("TUTAR", "Tutar", GridKind::Amount, 110, "#,##0.00 TL"),
        ReportColumn::Make("NOT", "Not", GridKind::Memo, 150)};
}

// A date at midnight, so date cells compare as dates. For example, D(2007, 12, 31) sorts before
// D(2008, 1, 2), although "31.12.2007" comes after "02.01.2008" as text.
QVariant D(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// Six requests: numbers whose text order differs from their order, dates
// across years, results and product sets stored as codes.
QList<QVariantList> Rows()
{
    // Values follow Col. The amounts add up to 1234.5 + 100 + 50.25 + 300 + 10 = 1694.75 over five
    // non-empty cells, which gives the footer's "Toplam: 1.694,75 TL", "Sayı: 5" and "Ortalama:
    // 338,95 TL". The result codes are 6, 0, 6, 1, 4 and 0, so the groups by result hold 2, 1, 1
    // and 2 rows.
    return {
        {9, "ÇAĞLA", D(2008, 3, 5), 6, "5", 1234.5, "Ekran yok\nFan sesi"},
        {10, "CEM", D(2007, 12, 31), 0, "16", 100.0, QVariant()},
        {100, "DENİZ", D(2009, 1, 1), 6, "2", 50.25, "Tamam"},
        {2, "İLKER", QVariant(), 1, QVariant(), QVariant(), QVariant()},
        {33, "IŞIL", D(2008, 3, 5), 4, "1", 300.0, "Parça"},
        {7, "SEDA", D(2008, 1, 2), 0, "5", 10.0, QVariant()},
    };
}

// The source rows of the view's row lines, top to bottom.
QList<int> ShownRows(const TReportGrid& g)
{
    // Only LineKind::Row lines are kept. Group headers and footers are skipped, and a row inside a
    // closed group has no line, so it is not listed.
    QList<int> out;
    // For a row line, index is the source row, not the position on screen.
    for (const auto& l : g.Arranger().Lines())
        if (l.kind == GridArranger::LineKind::Row)
            out.append(l.index);
    return out;
}

// Each text is formatted by the arranger, so one comparison checks both the order and the
// formatting, such as "10,00 TL" or "" for an empty cell.
QStringList ShownTexts(const TReportGrid& g, int column)
{
    QStringList out;
    for (int r : ShownRows(g))
        out.append(g.Arranger().Text(r, column));
    return out;
}

// Flattens the menu depth first: an item that opens a submenu is listed, then its items, and
// separators are dropped. A check for an item of a submenu therefore needs no path.
QStringList MenuTexts(const QMenu* m)
{
    QStringList out;
    for (QAction* a : m->actions()) {
        if (a->isSeparator())
            continue;
        out.append(a->text());
        if (a->menu())
            out += MenuTexts(a->menu());
    }
    return out;
}

// Searches depth first and returns the first action whose text matches exactly, including one
// inside a submenu; returns nullptr when none matches.
QAction* FindAction(const QMenu* m, const QString& text)
{
    for (QAction* a : m->actions()) {
        if (a->text() == text)
            return a;
        if (a->menu())
            if (QAction* s = FindAction(a->menu(), text))
                return s;
    }
    return nullptr;
}

// Opens a pop-up menu and triggers the item named (none: just closes it);
// returns every text the menu offered.
QStringList OnMenu(const std::function<void()>& open, const QString& trigger = QString(), bool* enabled = nullptr)
{
    QStringList texts;
    // The menu is shown while open() runs and may block there, so a 10 ms timer, which also runs
    // in the menu's own event loop, finds the pop-up instead of code placed after open().
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Until a pop-up is active, a tick does nothing and the timer keeps polling.
        if (!m)
            return;
        // Stopped first, so the menu is read and acted on only once.
        timer.stop();
        texts = MenuTexts(m);
        QAction* a = trigger.isEmpty() ? nullptr : FindAction(m, trigger);
        // False when the item is missing or disabled; this lets a test tell a greyed-out item from
        // one that worked.
        if (enabled)
            *enabled = a && a->isEnabled();
        // The menu is closed before the action fires, so the action's work, such as opening the
        // column chooser, happens with the pop-up gone; a disabled item is never triggered.
        m->close();
        if (a && a->isEnabled())
            a->trigger();
    });
    timer.start();
    // The returned texts are whatever the timer captured while open() ran. If no pop-up became
    // active by then, the list stays empty and the local timer is destroyed with the function.
    open();
    return texts;
}

// Sends an enter event, then a drop event, at the same point with the grid's own MIME type. This
// plays a drag without a mouse. Because the payload encodes the source grid, the column and where
// the drag started, a target can refuse another grid's titles.
void Drop(QWidget* target, const TReportGrid& g, int column, gridmime::From from, const QPoint& at)
{
    QMimeData mime;
    mime.setData(gridmime::kType, gridmime::Encode(&g, column, from));
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// A key on the grid's rows, wherever the focus went (a closed menu gives it back late).
void KeyOnView(TReportGrid& g, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The grid's window is made active before the focus is set, so the key reaches the view even
    // after a pop-up or dialog has held the focus.
    QApplication::setActiveWindow(g.window());
    g.View()->setFocus();
    PressKey(key, modifiers);
}

QPoint SectionCentre(const TReportGrid& g, int column)
{
    const QHeaderView* h = g.Header();
    // A point in the title viewport's coordinates, 10 pixels left of the title's middle and at
    // half the header's height. The position follows scrolling and moved columns because it comes
    // from sectionViewportPosition. For example, No at 0 with width 60 gives x = 0 + 30 - 10 = 20.
    return QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2 - 10, h->height() / 2);
}

} // namespace

// Each test gets a fresh grid and a fresh message-box script from init(), and cleanup() drops
// both. The temporary directory lives as long as the test object, so export files from different
// tests share it.
class TestReportGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }
    // The grid is 1000 by 400 and gets the columns before the rows, since the row values are read
    // by the column positions of Columns().
    void init()
    {
        grid_ = std::make_unique<TReportGrid>();
        grid_->resize(1000, 400);
        grid_->SetColumns(Columns());
        grid_->SetRows(Rows());
        // The script records the message boxes shown, so a test reads the warnings through
        // boxes_->shown() and gets no real window.
        boxes_ = std::make_unique<Msg::Script>();
    }
    void cleanup()
    {
        // The grid goes first, while the script that records its boxes still exists.
        grid_.reset();
        boxes_.reset();
    }

    void turkishOrder_data();
    void turkishOrder();
    void sortsStoredValues_data();
    void sortsStoredValues();
    void titleClicksSortAndReverse();
    void groupsByStoredValueWithCaptions();
    void nestedGroupsCollapseByKeys();
    void groupCaptionsStayWhenScrolledSideways();
    void filters_data();
    void filters();
    void filterMatchingNothing();
    void filterListByKeys();
    void customFilterWindow();
    void customFilterValuesGuarded_data();
    void customFilterValuesGuarded();
    void footerOverTheFilter_data();
    void footerOverTheFilter();
    void footerCellsAlike_data();
    void footerCellsAlike();
    void groupFooters();
    void columnMenuByKeys();
    void dropsOnGroupBoxAndTitles();
    void columnChooser();
    void codedAndMemoCells();
    void exportMatchesTheView();
    void exportCutsLongTextsVisibly();
    void exportThatCannotWrite();
    void commandsAwaitRowsToCome_data();
    void commandsAwaitRowsToCome();

private:
    std::unique_ptr<TReportGrid> grid_;
    std::unique_ptr<Msg::Script> boxes_;
    // Exports are written here; the directory and the files in it are removed when the test object
    // is destroyed.
    QTemporaryDir dir_;
};

void TestReportGrid::turkishOrder_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("C Ç D") << QStringList{"DAL", "ÇAM", "CAN"} << QStringList{"CAN", "ÇAM", "DAL"};
    QTest::newRow("I İ") << QStringList{"İNCE", "JALE", "ILIK", "HALE"} << QStringList{"HALE", "ILIK", "İNCE", "JALE"};
    QTest::newRow("S Ş") << QStringList{"TAŞ", "ŞEN", "SU"} << QStringList{"SU", "ŞEN", "TAŞ"};
    QTest::newRow("G Ğ, O Ö, U Ü") << QStringList{"ÜZÜM", "OYA", "ĞA", "UMUT", "ÖZ", "GÜL"}
                                   << QStringList{"GÜL", "ĞA", "OYA", "ÖZ", "UMUT", "ÜZÜM"};
    QTest::newRow("small letters ı i") << QStringList{"irmak", "ılık", "hane"} << QStringList{"hane", "ılık", "irmak"};
    QTest::newRow("prefix first") << QStringList{"ÇAĞLAR", "ÇAĞ", "CE"} << QStringList{"CE", "ÇAĞ", "ÇAĞLAR"};
}

void TestReportGrid::turkishOrder()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, sorted);
    QList<QVariantList> rows;
    // Each row holds only No and Adı; the later columns are left out, and the grid takes such
    // short rows.
    for (const QString& n : names)
        rows.append({0, n});
    grid_->SetRows(rows);
    grid_->SortBy(kAdi);
    QCOMPARE(ShownTexts(*grid_, kAdi), sorted);
    // The second argument asks for descending order, so the same names must come out exactly
    // reversed.
    grid_->SortBy(kAdi, true);
    std::reverse(sorted.begin(), sorted.end());
    QCOMPARE(ShownTexts(*grid_, kAdi), sorted);
}

// The expected texts come from the six rows of Rows(). The options follow codes 0, 0, 1, 4, 6, 6,
// not caption order. The products follow the stored numbers 1, 2, 5, 5, 16 after the empty cell.
// Amounts compare as numbers, so "10,00 TL" comes first, where text order would put "1.234,50 TL"
// first.
void TestReportGrid::sortsStoredValues_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending");
    // Empty cells first; each order differs from the order of the texts.
    QTest::newRow("numbers as numbers") << int(kNo) << QStringList{"2", "7", "9", "10", "33", "100"};
    QTest::newRow("dates as dates") << int(kTarih) << QStringList{"",           "31.12.2007", "02.01.2008",
                                                                  "05.03.2008", "05.03.2008", "01.01.2009"};
    QTest::newRow("options by code") << int(kSonuc)
                                     << QStringList{"Bakılıyor",     "Bakılıyor",    "Tamam", "Fiyat Onayı Bekleniyor",
                                                    "Teslim Edildi", "Teslim Edildi"};
    QTest::newRow("bit sets by number") << int(kUrun)
                                        << QStringList{"", "PC", "Monitör", "PC, Printer", "PC, Printer", "Scanner"};
    QTest::newRow("amounts") << int(kTutar)
                             << QStringList{"", "10,00 TL", "50,25 TL", "100,00 TL", "300,00 TL", "1.234,50 TL"};
}

void TestReportGrid::sortsStoredValues()
{
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    // Sorting ascending and then descending on the same column must give the reverse list. Ties
    // such as the two "05.03.2008" dates have equal texts, so their order between the two does not
    // matter here.
    grid_->SortBy(column);
    QCOMPARE(ShownTexts(*grid_, column), ascending);
    grid_->SortBy(column, true);
    std::reverse(ascending.begin(), ascending.end());
    QCOMPARE(ShownTexts(*grid_, column), ascending);
}

void TestReportGrid::titleClicksSortAndReverse()
{
    ShowActive(*grid_);
    QWidget* vp = grid_->Header()->viewport();
    // The first plain click sorts No ascending, and the second click on the same title reverses
    // it.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, SectionCentre(*grid_, kNo));
    QCOMPARE(ShownTexts(*grid_, kNo), QStringList({"2", "7", "9", "10", "33", "100"}));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, SectionCentre(*grid_, kNo));
    QCOMPARE(ShownTexts(*grid_, kNo), QStringList({"100", "33", "10", "9", "7", "2"}));
    // Shift adds a second column: by result, then by number within it.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, SectionCentre(*grid_, kSonuc));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, SectionCentre(*grid_, kNo));
    QCOMPARE(ShownTexts(*grid_, kNo), QStringList({"7", "10", "2", "33", "9", "100"}));
    // The filter button of a title opens the list instead of sorting.
    const QRect button = static_cast<GridHeader*>(grid_->Header())->FilterButtonRect(kAdi);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, button.center());
    // The list is a child of the grid, so findChild reaches it without knowing its window.
    auto* list = grid_->findChild<GridFilterList*>();
    QVERIFY(list && list->isVisible());
    list->close();
    // Closing the list without choosing leaves the two-column sort exactly as it was.
    QCOMPARE(ShownTexts(*grid_, kNo), QStringList({"7", "10", "2", "33", "9", "100"}));
}

void TestReportGrid::groupsByStoredValueWithCaptions()
{
    grid_->SortBy(kAdi);
    // The groups follow the stored codes 0, 1, 4 and 6, not the captions' alphabet, and each
    // caption takes the form "Title : caption (count kayıt)".
    grid_->GroupBy(kSonuc);
    const GridArranger& a = grid_->Arranger();
    QStringList captions;
    for (const auto& l : a.Lines())
        if (l.kind == GridArranger::LineKind::GroupHeader)
            captions.append(a.GroupCaption(l.index));
    QCOMPARE(captions, QStringList({"Sonuç : Bakılıyor (2 kayıt)", "Sonuç : Tamam (1 kayıt)",
                                    "Sonuç : Fiyat Onayı Bekleniyor (1 kayıt)", "Sonuç : Teslim Edildi (2 kayıt)"}));
    // Within each group the rows keep the sort (Turkish: C before S, Ç before D).
    QCOMPARE(ShownTexts(*grid_, kAdi), QStringList({"CEM", "SEDA", "İLKER", "IŞIL", "ÇAĞLA", "DENİZ"}));
    // The view draws the caption on the group line.
    QCOMPARE(grid_->View()->model()->index(0, kNo).data().toString(), QString("Sonuç : Bakılıyor (2 kayıt)"));
    // A click on the grouped title turns the groups round.
    grid_->TitleClicked(kSonuc);
    QCOMPARE(ShownTexts(*grid_, kAdi).first(), QString("ÇAĞLA"));
    grid_->Ungroup(kSonuc);
    QCOMPARE(grid_->Arranger().Groups().size(), size_t(0));
    // With no groups, only the six row lines remain, with no headers.
    QCOMPARE(int(grid_->Arranger().Lines().size()), 6);
}

void TestReportGrid::nestedGroupsCollapseByKeys()
{
    ShowActive(*grid_);
    grid_->GroupBy(kSonuc);
    grid_->GroupBy(kUrun);
    // Lines()[0] is the outer header for code 0. Its rows have products "16" (CEM) and "5" (SEDA),
    // and the inner groups follow the stored numbers, so "PC, Printer" (5) comes before "Scanner"
    // (16). Each inner group's row sits at level 2.
    const GridArranger& a = grid_->Arranger();
    // Bakılıyor: products 16 and 5, each a group of one.
    QCOMPARE(a.GroupCaption(a.Lines()[0].index), QString("Sonuç : Bakılıyor (2 kayıt)"));
    QCOMPARE(a.GroupCaption(a.Lines()[1].index), QString("Ürün : PC, Printer (1 kayıt)"));
    QCOMPARE(a.Lines()[2].kind, GridArranger::LineKind::Row);
    QCOMPARE(a.Lines()[2].level, 2);
    QCOMPARE(a.GroupCaption(a.Lines()[3].index), QString("Ürün : Scanner (1 kayıt)"));
    const int before = static_cast<int>(a.Lines().size());

    // The first line is the outer group: Left closes it, Right opens it.
    grid_->View()->setFocus();
    grid_->View()->setCurrentIndex(grid_->View()->model()->index(0, kNo));
    KeyOnView(*grid_, Qt::Key_Left);
    // Closing the outer group hides its four lines, two inner headers and two rows, so the next
    // line after it is the header of the Tamam group.
    QCOMPARE(int(a.Lines().size()), before - 4);
    QCOMPARE(a.Lines()[1].kind, GridArranger::LineKind::GroupHeader);
    QCOMPARE(a.GroupCaption(a.Lines()[1].index), QString("Sonuç : Tamam (1 kayıt)"));
    KeyOnView(*grid_, Qt::Key_Right);
    QCOMPARE(int(a.Lines().size()), before);
    // Minus and Plus close and open the current group just as Left and Right do.
    KeyOnView(*grid_, Qt::Key_Minus);
    QCOMPARE(int(a.Lines().size()), before - 4);
    KeyOnView(*grid_, Qt::Key_Plus);
    QCOMPARE(int(a.Lines().size()), before);
    // Closed groups stay closed when the sort changes.
    grid_->SetGroupExpanded(a.Lines()[0].index, false);
    grid_->SortBy(kNo, true);
    QCOMPARE(int(a.Lines().size()), before - 4);
    // The spreadsheet still gets every group open.
    QCOMPARE(int(a.ExpandedLines().size()), before);
}

void TestReportGrid::filters_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("op2");
    QTest::addColumn<QString>("typed2");
    QTest::addColumn<bool>("any");
    QTest::addColumn<QList<int>>("numbers");
    // An op2 of -1 means a single condition. any joins two conditions with "or" instead of "and".
    // The expected numbers keep the source row order 9, 10, 100, 2, 33, 7, because nothing is
    // sorted.
    const int none = -1;
    QTest::newRow("result is Teslim Edildi (by caption)")
        << int(kSonuc) << int(FilterOp::Equal) << "teslim edildi" << none << "" << false << QList<int>{9, 100};
    QTest::newRow("no date") << int(kTarih) << int(FilterOp::Empty) << "" << none << "" << false << QList<int>{2};
    QTest::newRow("a note") << int(kNot) << int(FilterOp::NotEmpty) << "" << none << "" << false
                            << QList<int>{9, 100, 33};
    // "100,00" is read with a decimal comma, so only 1234.5 and 300 are greater; 100 itself is
    // not, and İLKER's empty amount never matches.
    QTest::newRow("amount over 100 with a Turkish decimal comma")
        << int(kTutar) << int(FilterOp::Greater) << "100,00" << none << "" << false << QList<int>{9, 33};
    QTest::newRow("amount between, both ends")
        << int(kTutar) << int(FilterOp::GreaterOrEqual) << "50,25" << int(FilterOp::LessOrEqual) << "300" << false
        << QList<int>{10, 100, 33};
    // Less than 20 or greater than "1.000" (a thousands dot) keeps 10 (row 7) and 1234.5 (row 9).
    QTest::newRow("amount outside, or") << int(kTutar) << int(FilterOp::Less) << "20" << int(FilterOp::Greater)
                                        << "1.000" << true << QList<int>{9, 7};
    // % matches any run of letters, and small i matches İ, so DENİZ and İLKER match while IŞIL,
    // with its dotless I, does not.
    QTest::newRow("name by pattern, small letters")
        << int(kAdi) << int(FilterOp::Like) << "%i%" << none << "" << false << QList<int>{100, 2};
    QTest::newRow("name equal, Turkish upper case")
        << int(kAdi) << int(FilterOp::Equal) << "ılık" << none << "" << false << QList<int>{};
    QTest::newRow("name equal ışıl") << int(kAdi) << int(FilterOp::Equal) << "ışıl" << none << "" << false
                                     << QList<int>{33};
    // _ stands for exactly one letter, so "_E%" drops names whose second letter is E (CEM, DENİZ,
    // SEDA) and keeps 9, 2 and 33.
    QTest::newRow("name not like") << int(kAdi) << int(FilterOp::NotLike) << "_E%" << none << "" << false
                                   << QList<int>{9, 2, 33};
    // An unpadded "5.3.2008" still parses to the day shared by rows 9 and 33.
    QTest::newRow("date on a day") << int(kTarih) << int(FilterOp::Equal) << "5.3.2008" << none << "" << false
                                   << QList<int>{9, 33};
    QTest::newRow("date before, empty excluded")
        << int(kTarih) << int(FilterOp::Less) << "01.03.2008" << none << "" << false << QList<int>{10, 7};
    // Greater than 9 compared as numbers keeps 10, 100 and 33; compared as text, "10" and "100"
    // would sort below "9".
    QTest::newRow("number not equal, text order would fail")
        << int(kNo) << int(FilterOp::Greater) << "9" << none << "" << false << QList<int>{10, 100, 33};
    // The typed captions map to the stored code "5", which rows 9 and 7 hold.
    QTest::newRow("products by captions")
        << int(kUrun) << int(FilterOp::Equal) << "PC, Printer" << none << "" << false << QList<int>{9, 7};
}

void TestReportGrid::filters()
{
    QFETCH(int, column);
    QFETCH(int, op);
    QFETCH(QString, typed);
    QFETCH(int, op2);
    QFETCH(QString, typed2);
    QFETCH(bool, any);
    QFETCH(QList<int>, numbers);
    const ReportColumn& col = grid_->Columns()[column];
    // Like and NotLike keep the typed pattern as text. Every other operator parses the text into
    // the column's stored kind with ParseGridValue, for example "100,00" into a number. The third
    // field keeps what was typed for the filter bar.
    auto condition = [&](int o, const QString& text) {
        const FilterOp fo = FilterOp(o);
        const bool pattern = fo == FilterOp::Like || fo == FilterOp::NotLike;
        return FilterCondition{fo, pattern ? QVariant(text) : ParseGridValue(col, text), text};
    };
    ColumnFilter f;
    f.conditions.append(condition(op, typed));
    if (op2 >= 0)
        f.conditions.append(condition(op2, typed2));
    f.any = any;
    grid_->SetFilter(column, f);
    QList<int> shown;
    // The shown No texts are turned back into numbers to compare with the expected list.
    for (const QString& t : ShownTexts(*grid_, kNo))
        shown.append(t.toInt());
    QCOMPARE(shown, numbers);
    // Whatever the condition, the filter bar names the column as "[title] ".
    QVERIFY(grid_->FilterBarText().contains("[" + col.title + "] "));
}

void TestReportGrid::filterMatchingNothing()
{
    ShowActive(*grid_);
    // No name equals "YOK", so the view is left with no rows at all.
    grid_->SetFilter(kAdi, ColumnFilter{{FilterCondition{FilterOp::Equal, "YOK", "YOK"}}, false});
    QCOMPARE(grid_->View()->model()->rowCount(), 0);
    const QString bar = grid_->FilterBarText();
    QVERIFY2(bar.startsWith("[Adı] = 'YOK'"), qPrintable(bar));
    QVERIFY2(bar.contains("uyan kayıt yok"), qPrintable(bar));
    // The bar's "FilterText" label shows exactly the text FilterBarText() returns.
    QCOMPARE(grid_->FilterBar()->findChild<QLabel*>("FilterText")->text(), bar);
    // The clear button of the bar brings every row back.
    QToolButton* clear = grid_->FilterBar()->ClearButton();
    QVERIFY(clear->isEnabled());
    // The clear button is enabled only while a filter is set; clicking it removes every filter and
    // disables the button again.
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(grid_->View()->model()->rowCount(), 6);
    QCOMPARE(grid_->FilterBarText(), QString("<Süzme Yok>"));
    QVERIFY(!clear->isEnabled());
}

void TestReportGrid::filterListByKeys()
{
    ShowActive(*grid_);
    grid_->View()->setFocus();
    grid_->SetCurrentColumn(kSonuc);
    // Alt+Down opens the filter list for the current column, here Sonuç.
    KeyOnView(*grid_, Qt::Key_Down, Qt::AltModifier);
    auto* list = grid_->findChild<GridFilterList*>();
    QVERIFY(list && list->isVisible());
    // Four fixed entries come first, then the captions in code order, each listed once even when
    // several rows share it.
    QCOMPARE(list->Items(), QStringList({"(Tümü)", "(Özel...)", "(Boş Olanlar)", "(Boş Olmayanlar)", "Bakılıyor",
                                         "Tamam", "Fiyat Onayı Bekleniyor", "Teslim Edildi"}));
    // Down to "Tamam" and Enter.
    list->List()->setFocus();
    // Five Downs from the first entry reach row 5, "Tamam", and Return on the list applies it,
    // which leaves only row 2 (code 1).
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(list->List(), Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(ShownTexts(*grid_, kNo), QStringList({"2"}));
    QCOMPARE(grid_->FilterBarText(), QString("[Sonuç] = 'Tamam'   —   1 / 6 kayıt"));
    // Reopened, the list stands on the filter; "(Tümü)" clears it.
    grid_->ShowFilterList(kSonuc);
    list = grid_->findChild<GridFilterList*>();
    // When reopened, the list stands on the entry of the active filter, row 5, instead of the top.
    QCOMPARE(list->List()->currentIndex().row(), 5);
    list->Choose(0);
    QCOMPARE(grid_->FilterBarText(), QString("<Süzme Yok>"));
    grid_->ShowFilterList(kTarih);
    // The choices here use the list's fixed entries by index: 2 keeps rows with an empty date,
    // only İLKER.
    grid_->findChild<GridFilterList*>()->Choose(2); // (Boş Olanlar)
    QCOMPARE(ShownTexts(*grid_, kNo), QStringList({"2"}));
    grid_->ShowFilterList(kTarih);
    // Choosing on the same column replaces its filter rather than adding to it, so the five rows
    // with a date come back.
    grid_->findChild<GridFilterList*>()->Choose(3); // (Boş Olmayanlar)
    QCOMPARE(ShownRows(*grid_).size(), 5);
}

void TestReportGrid::customFilterWindow()
{
    ShowActive(*grid_);
    // "(Özel...)": greater than 100 or empty.
    WhenModal<GridFilterDialog>([](GridFilterDialog* d) {
        QCOMPARE(d->windowTitle(), QString("Özel Süzme"));
        d->Op1->setCurrentIndex(d->Op1->findText("büyüktür"));
        d->Value1->setEditText("100");
        d->OrBtn->setChecked(true);
        d->Op2->setCurrentIndex(d->Op2->findText("boştur"));
        QVERIFY(!d->Value2->isEnabled());
        d->accept();
    });
    grid_->ShowFilterList(kTutar);
    grid_->findChild<GridFilterList*>()->Choose(1);
    // Rows 9 (1234.5) and 33 (300) are over 100, and row 2 has no amount; 100 itself is not
    // greater.
    QCOMPARE(ShownTexts(*grid_, kNo), QStringList({"9", "2", "33"}));
    // The bar shows the value in the column's format, "100,00 TL", and joins the two conditions
    // with "veya" inside parentheses.
    QCOMPARE(grid_->FilterBarText(), QString("([Tutar] > '100,00 TL' veya [Tutar] boş)   —   3 / 6 kayıt"));

    // A value that is no amount is refused with a warning; the window stays.
    bool stayed = false;
    WhenModal<GridFilterDialog>([&](GridFilterDialog* d) {
        // The window opens holding the active filter's first value in the column's format.
        QCOMPARE(d->Value1->currentText(), QString("100,00 TL"));
        d->Op2->setCurrentIndex(0);
        d->Value1->setEditText("yüz");
        // accept() with a value that is no amount does not close the window; the test then rejects
        // it itself so the modal loop ends.
        d->accept();
        stayed = d->isVisible();
        d->reject();
    });
    // A rejected window returns false and leaves the filter set before it unchanged, which is what
    // the last check shows.
    QVERIFY(!grid_->ShowCustomFilter(kTutar));
    QVERIFY(stayed);
    QCOMPARE(boxes_->shown().size(), 1);
    QCOMPARE(boxes_->shown()[0].text, QString("\"yüz\" Tutar sütunu için geçerli bir değer değil."));
    // The one warning carries the caption ".:: ! ::." and names both the typed text and the
    // column.
    QCOMPARE(boxes_->shown()[0].caption, QString(".:: ! ::."));
    QCOMPARE(ShownTexts(*grid_, kNo), QStringList({"9", "2", "33"}));
}

// What is typed or pasted into the value boxes of "Özel Süzme" passes the
// guard of every input: control characters are dropped, a character the
// database cannot hold is refused with a warning naming it, and the condition
// taken is the text shown.
void TestReportGrid::customFilterValuesGuarded_data()
{
    QTest::addColumn<bool>("second"); // the second condition's box
    QTest::addColumn<bool>("paste");  // false: typed as one key
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("named"); // as the warning names it; empty: none
    // "shown" is the whole box after "ab" has been typed before the input. In the third row, NUL
    // is dropped, the tab becomes a space and CR LF becomes a single space, so "c", NUL,
    // "d\te\r\nf" ends up as "abcd e f". A refused character leaves "ab" untouched.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("emoji typed") << false << false << emoji << "ab"
                                 << "\"" + emoji + "\" (U+1F600)";
    QTest::newRow("Greek letter pasted with text, second box")
        << true << true << QString::fromUtf8("x\xCE\xB1y") << "ab" << QString::fromUtf8("\"\xCE\xB1\" (U+03B1)");
    QTest::newRow("NUL, tab and line break pasted") << false << true << QString("c") + QChar(0) + "d\te\r\nf"
                                                    << "abcd e f" << QString();
    QTest::newRow("Turkish and euro pasted, second box")
        << true << true << QString::fromUtf8("ğİ€") << QString::fromUtf8("abğİ€") << QString();
}

void TestReportGrid::customFilterValuesGuarded()
{
    QFETCH(bool, second);
    QFETCH(bool, paste);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    QFETCH(QString, named);
    ShowActive(*grid_);
    // The window is built on the grid for Adı and shown directly, without the filter list, so each
    // row can reach its boxes.
    GridFilterDialog d(grid_.get(), kAdi, grid_.get());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.Op1->setCurrentIndex(d.Op1->findText("eşittir"));
    // The second value box takes input only once its operator is chosen, as the isEnabled check
    // below requires.
    if (second)
        d.Op2->setCurrentIndex(d.Op2->findText("eşittir"));
    QComboBox* box = second ? d.Value2 : d.Value1;
    QVERIFY(box->isEnabled());
    box->setFocus();
    QTest::keyClicks(box->lineEdit(), "ab");
    if (paste) {
        // A paste goes through the real clipboard and Ctrl+V, so the box's paste path is tested
        // and not only single keys.
        QApplication::clipboard()->setText(input);
        QTest::keyClick(box->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    } else {
        // A single key event whose text is the whole input, with no key code, is what a typed
        // emoji looks like to the box.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, input);
        QApplication::sendEvent(box->lineEdit(), &press);
    }
    QTest::qWait(20); // the warning comes once the key is handled
    QCOMPARE(box->currentText(), shown);
    if (named.isEmpty()) {
        QCOMPARE(boxes_->shown().size(), 0);
    } else {
        QCOMPARE(boxes_->shown().size(), 1);
        QCOMPARE(boxes_->shown()[0].text, named + " karakteri veritabanına kaydedilemez; yazılmadı.");
    }
    d.accept();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // For a text column the condition's value is the shown text itself, so both fields must equal
    // what the box ended with.
    const ColumnFilter f = d.Result();
    QCOMPARE(f.conditions.size(), second ? 2 : 1);
    QCOMPARE(f.conditions.last().shown, shown);
    QCOMPARE(f.conditions.last().value.toString(), shown);
}

void TestReportGrid::footerOverTheFilter_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("summary");
    QTest::addColumn<QString>("all");
    QTest::addColumn<QString>("filtered");
    // Filtered to Teslim Edildi (code 6), only rows 9 and 100 remain: the sum is 1234.5 + 50.25 =
    // 1284.75, the smallest is 50.25, and the average is 642.375, shown rounded as "642,38 TL".
    // The latest date, 01.01.2009, belongs to row 100 and stays.
    QTest::newRow("Toplam") << int(kTutar) << int(GridSummary::Sum) << "Toplam: 1.694,75 TL"
                            << "Toplam: 1.284,75 TL";
    QTest::newRow("En düşük") << int(kTutar) << int(GridSummary::Min) << "En düşük: 10,00 TL"
                              << "En düşük: 50,25 TL";
    QTest::newRow("En yüksek tarih") << int(kTarih) << int(GridSummary::Max) << "En yüksek: 01.01.2009"
                                     << "En yüksek: 01.01.2009";
    // Sayı counts non-empty cells: five amounts over all rows and two after the filter; for Not it
    // is three notes, and rows 9 and 100 both have one.
    QTest::newRow("Sayı of non-empty cells") << int(kTutar) << int(GridSummary::Count) << "Sayı: 5"
                                             << "Sayı: 2";
    QTest::newRow("Sayı of a text column") << int(kNot) << int(GridSummary::Count) << "Sayı: 3"
                                           << "Sayı: 2";
    QTest::newRow("Ortalama") << int(kTutar) << int(GridSummary::Average) << "Ortalama: 338,95 TL"
                              << "Ortalama: 642,38 TL";
    QTest::newRow("Yok") << int(kTutar) << int(GridSummary::None) << ""
                         << "";
}

void TestReportGrid::footerOverTheFilter()
{
    QFETCH(int, column);
    QFETCH(int, summary);
    QFETCH(QString, all);
    QFETCH(QString, filtered);
    ShowActive(*grid_);
    grid_->View()->setFocus();
    grid_->SetCurrentColumn(column);
    // The footer menu by its key.
    bool enabled = false;
    // Ctrl+Shift+F10 opens the footer menu for the current column. The six summaries are listed in
    // this order, and the one named by the row is triggered only if enabled.
    const QStringList texts =
        OnMenu([this] { KeyOnView(*grid_, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier); },
               GridSummaryText(GridSummary(summary)), &enabled);
    QCOMPARE(texts, QStringList({"Toplam", "En düşük", "En yüksek", "Sayı", "Ortalama", "Yok"}));
    QVERIFY(enabled);
    QCOMPARE(grid_->FooterText(column), all);
    // The filter is given the stored code 6 directly, with the caption only as its shown text; the
    // footer then sums the filtered rows alone.
    grid_->SetFilter(kSonuc, ColumnFilter{{FilterCondition{FilterOp::Equal, 6, "Teslim Edildi"}}, false});
    QCOMPARE(grid_->FooterText(column), filtered);
}

void TestReportGrid::footerCellsAlike_data()
{
    QTest::addColumn<int>("adiSummary");
    QTest::addColumn<int>("noSummary");
    QTest::addColumn<int>("noWidth");
    QTest::addColumn<int>("tutarWidth");
    QTest::addColumn<QStringList>("shown"); // "column:text", in column order
    // No sums to 2 + 7 + 9 + 10 + 33 + 100 = 161. Either every footer cell shows "Name: value" or
    // none does: an 80-pixel Tutar or a 50-pixel No cannot hold its name, so both fall back to
    // bare values. When only one kind is in use and column 0 has no summary, that free first cell
    // holds the name alone. With Sayı on Adı (6 names) as well as Toplam, no name is shown
    // anywhere.
    const int none = int(GridSummary::None), sum = int(GridSummary::Sum), count = int(GridSummary::Count);
    QTest::newRow("every name fits") << none << sum << 200 << 250
                                     << QStringList{"0:Toplam: 161", "5:Toplam: 1.694,75 TL"};
    QTest::newRow("one name too long: values in every cell")
        << none << sum << 200 << 80 << QStringList{"0:161", "5:1.694,75 TL"};
    QTest::newRow("a narrow first column") << none << sum << 50 << 250 << QStringList{"0:161", "5:1.694,75 TL"};
    QTest::newRow("one kind, named in the free first column")
        << none << none << 60 << 80 << QStringList{"0:Toplam", "5:1.694,75 TL"};
    QTest::newRow("two kinds: no name") << count << none << 60 << 80 << QStringList{"1:6", "5:1.694,75 TL"};
}

void TestReportGrid::footerCellsAlike()
{
    QFETCH(int, adiSummary);
    QFETCH(int, noSummary);
    QFETCH(int, noWidth);
    QFETCH(int, tutarWidth);
    QFETCH(QStringList, shown);
    // The Footer feature is added to the current features before the footer is made visible.
    grid_->SetFeatures(grid_->GetFeatures() | TReportGrid::Footer);
    grid_->SetFooterVisible(true);
    grid_->SetSummary(kAdi, GridSummary(adiSummary));
    grid_->SetSummary(kNo, GridSummary(noSummary));
    grid_->SetSummary(kTutar, GridSummary::Sum);
    grid_->Header()->resizeSection(kNo, noWidth);
    grid_->Header()->resizeSection(kTutar, tutarWidth);
    // Only cells with text are in the hash; keys are column numbers, and the loop puts them in
    // column order.
    const QHash<int, QString> texts = grid_->FooterBar()->ShownTexts();
    QStringList got;
    for (int c = 0; c < grid_->ColumnCount(); ++c)
        if (texts.contains(c))
            got << QString("%1:%2").arg(c).arg(texts.value(c));
    QCOMPARE(got, shown);
}

void TestReportGrid::groupFooters()
{
    grid_->SetSummary(kTutar, GridSummary::Sum);
    // Sum is not taken for a text column; the summary stays None.
    grid_->SetSummary(kAdi, GridSummary::Sum); // not for a text: refused
    QCOMPARE(grid_->Summary(kAdi), GridSummary::None);
    grid_->GroupBy(kSonuc);
    grid_->SetGroupFootersVisible(true);
    const GridArranger& a = grid_->Arranger();
    QStringList footers;
    for (const auto& l : a.Lines())
        if (l.kind == GridArranger::LineKind::GroupFooter)
            footers.append(a.GroupSummaryText(l.index, kTutar));
    // The groups follow codes 0, 1, 4 and 6: 100 + 10 = 110, İLKER's empty amount gives 0,00 TL
    // rather than a blank, then 300, then 1234.5 + 50.25. The grand total still covers every row.
    QCOMPARE(footers,
             QStringList({"Toplam: 110,00 TL", "Toplam: 0,00 TL", "Toplam: 300,00 TL", "Toplam: 1.284,75 TL"}));
    QCOMPARE(grid_->FooterText(kTutar), QString("Toplam: 1.694,75 TL"));
    // Hiding the group footers removes their lines from the arranger entirely, not just from
    // drawing.
    grid_->SetGroupFootersVisible(false);
    for (const auto& l : a.Lines())
        QVERIFY(l.kind != GridArranger::LineKind::GroupFooter);
}

void TestReportGrid::columnMenuByKeys()
{
    ShowActive(*grid_);
    grid_->View()->setFocus();
    grid_->SetCurrentColumn(kAdi);
    // Shift+F10 opens the current column's menu. The items of its submenus appear in the flattened
    // list too, so each text is checked wherever it sits.
    const QStringList texts = OnMenu([this] { KeyOnView(*grid_, Qt::Key_F10, Qt::ShiftModifier); });
    for (const char* t : {"Artan Sıralama", "Azalan Sıralama", "Bu alana göre gruplandır", "Kutuya göre gruplandır",
                          "Hizalama", "Sola Hizala", "Sağa Hizala", "Ortala", "Bu sütunu kaldır", "Alan Seçicisi",
                          "En Uygun", "En Uygun (tüm sütunlar)", "Alt bilgi", "Grup başlıkları"})
        QVERIFY2(texts.contains(QString::fromUtf8(t)), t);

    // The Menu key opens the same menu. Descending by name in Turkish order puts SEDA first,
    // because S comes after İ, I, D, Ç and C.
    OnMenu([this] { KeyOnView(*grid_, Qt::Key_Menu); }, "Azalan Sıralama");
    QCOMPARE(ShownTexts(*grid_, kAdi).first(), QString("SEDA"));
    OnMenu([this] { KeyOnView(*grid_, Qt::Key_Menu); }, "Bu alana göre gruplandır");
    QCOMPARE(grid_->GroupColumns(), QList<int>{kAdi});
    // The same item triggered again ungroups the column it grouped.
    OnMenu([this] { KeyOnView(*grid_, Qt::Key_Menu); }, "Bu alana göre gruplandır");
    QCOMPARE(grid_->GroupColumns(), QList<int>{});
    OnMenu([this] { KeyOnView(*grid_, Qt::Key_Menu); }, "Kutuya göre gruplandır");
    // The checks after each item read the state that a single trigger leaves.
    QVERIFY(!grid_->GroupBoxVisible());
    OnMenu([this] { KeyOnView(*grid_, Qt::Key_Menu); }, "Sağa Hizala");
    QCOMPARE(grid_->Columns()[kAdi].EffectiveAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    OnMenu([this] { KeyOnView(*grid_, Qt::Key_Menu); }, "Alt bilgi");
    QVERIFY(!grid_->FooterVisible());
    OnMenu([this] { KeyOnView(*grid_, Qt::Key_Menu); }, "En Uygun");
    // "En Uygun" fits Adı to its longest text, which is narrower than the 120 it started with.
    QVERIFY(grid_->ColumnWidth(kAdi) < 120);
    OnMenu([this] { KeyOnView(*grid_, Qt::Key_Menu); }, "Bu sütunu kaldır");
    QVERIFY(!grid_->ColumnVisible(kAdi));
    // Hiding the current column moves the cursor off it.
    QVERIFY(grid_->CurrentColumn() != kAdi);

    // Ctrl+Shift+Right moves the current column past the next visible one.
    grid_->SetCurrentColumn(kNo);
    KeyOnView(*grid_, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    // With Adı hidden, No moves past the next visible column, Tarih, and Ctrl+Shift+Left moves it
    // back.
    QCOMPARE(grid_->VisibleColumns().mid(0, 2), QList<int>({kTarih, kNo}));
    KeyOnView(*grid_, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(grid_->VisibleColumns().mid(0, 2), QList<int>({kNo, kTarih}));
    // Right moves the cursor to the next visible column.
    KeyOnView(*grid_, Qt::Key_Right);
    // Right skips the hidden Adı and lands on Tarih.
    QCOMPARE(grid_->CurrentColumn(), int(kTarih));
}

void TestReportGrid::dropsOnGroupBoxAndTitles()
{
    ShowActive(*grid_);
    GridGroupBox* box = grid_->GroupBox();
    QVERIFY(box->isVisible());
    QCOMPARE(GridGroupBox::HintText(), QString("Bir sütuna göre gruplandirmak için, sütunun üstbilgisini sürükleyin"));
    // A title dropped on the box groups; a second one to its left goes outside it.
    Drop(box, *grid_, kSonuc, gridmime::From::Header, QPoint(20, box->height() / 2));
    QCOMPARE(grid_->GroupColumns(), QList<int>{kSonuc});
    QApplication::processEvents();
    Drop(box, *grid_, kUrun, gridmime::From::Header, QPoint(2, box->height() / 2));
    QCOMPARE(grid_->GroupColumns(), QList<int>({kUrun, kSonuc}));
    // Each chip is named "GroupChip_" plus the column's field name.
    QVERIFY(box->findChild<GridGroupChip*>("GroupChip_SONUC"));
    // A grouped column dropped back on the titles ungroups and lands there.
    QWidget* vp = grid_->Header()->viewport();
    // Dropping a chip on the titles ungroups that column and puts it at the drop point, here
    // first.
    Drop(vp, *grid_, kUrun, gridmime::From::GroupBox, QPoint(2, 5));
    QCOMPARE(grid_->GroupColumns(), QList<int>{kSonuc});
    QCOMPARE(grid_->ColumnOrder().first(), int(kUrun));
    // A title dropped on another title's right half moves it after that one.
    const QHeaderView* h = grid_->Header();
    // Five pixels inside Adı's right edge counts as its right half, so Tutar lands right after
    // Adı.
    const QPoint rightOfAdi(h->sectionViewportPosition(kAdi) + h->sectionSize(kAdi) - 5, 5);
    Drop(vp, *grid_, kTutar, gridmime::From::Header, rightOfAdi);
    const QList<int> order = grid_->ColumnOrder();
    QCOMPARE(order.indexOf(kTutar), order.indexOf(kAdi) + 1);
    // Another grid's titles are refused.
    TReportGrid other;
    other.SetColumns(Columns());
    // The payload names the other grid, so the box refuses it and the grouping stays as it was.
    Drop(box, other, kAdi, gridmime::From::Header, QPoint(2, box->height() / 2));
    QCOMPARE(grid_->GroupColumns(), QList<int>{kSonuc});
}

// What the screen holds after the columns are scrolled sideways is what a
// whole repaint draws: the group captions stand at the left edge, not moved
// out of sight with the pixels of the columns.
void TestReportGrid::groupCaptionsStayWhenScrolledSideways()
{
    // At 420 pixels wide the columns no longer fit, so the view gets a horizontal scroll bar with
    // some room to move.
    grid_->resize(420, 300);
    grid_->GroupBy(kSonuc);
    ShowActive(*grid_);
    QTreeView* view = grid_->View();
    QWidget* vp = view->viewport();
    auto onScreen = [&] {
        // Posted updates and paints are flushed before the screen is grabbed, so the picture is
        // what the screen really shows.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        const QRect r(vp->mapTo(grid_.get(), QPoint(0, 0)), vp->size());
        // The viewport's rectangle is taken from the screen in the grid's window coordinates, so
        // this needs the window shown and exposed, as ShowActive does.
        return grid_->screen()->grabWindow(grid_->winId(), r.x(), r.y(), r.width(), r.height()).toImage();
    };
    QScrollBar* bar = view->horizontalScrollBar();
    QVERIFY(bar->maximum() > 100);
    // Scrolling is checked at the middle, at the end and back at the start. After each move, what
    // the screen holds must equal a full repaint of the viewport.
    for (int to : {bar->maximum() / 2, bar->maximum(), 0}) {
        bar->setValue(to);
        const QImage scrolled = onScreen();
        vp->repaint();
        QCOMPARE(scrolled, onScreen());
    }
}

void TestReportGrid::columnChooser()
{
    ShowActive(*grid_);
    grid_->SetColumnVisible(kNot, false);
    grid_->SetColumnVisible(kTarih, false);
    // "Alan Seçicisi" opens the chooser, which the test then finds by type under the grid's
    // window.
    OnMenu([this] { grid_->ShowColumnMenu(kAdi, grid_->mapToGlobal(QPoint(10, 10))); }, "Alan Seçicisi");
    auto* chooser = grid_->window()->findChild<GridColumnChooser*>();
    QVERIFY(chooser && chooser->isVisible());
    QCOMPARE(chooser->windowTitle(), QString("Özelleştir"));
    auto* tabs = chooser->findChild<QTabWidget*>();
    QCOMPARE(tabs->tabText(0), QString("Sütunlar"));
    QListWidget* list = chooser->List();
    // The chooser lists only hidden columns, ordered by title: Not before Tarih, although Tarih
    // comes first among the columns.
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QString("Not"));
    QCOMPARE(list->item(1)->text(), QString("Tarih"));
    // The list has the keys: Enter shows the current one again, where it stood.
    QTRY_COMPARE(QApplication::focusWidget(), list);
    // The list takes the focus with its first entry current, so one Down reaches Tarih and Return
    // shows it again at its old place, third after No and Adı.
    PressKey(Qt::Key_Down);
    PressKey(Qt::Key_Return);
    QVERIFY(grid_->ColumnVisible(kTarih));
    QCOMPARE(grid_->VisibleColumns().indexOf(kTarih), 2);
    QCOMPARE(list->count(), 1);
    // Dropped from the chooser on the titles: shown at the drop.
    Drop(grid_->Header()->viewport(), *grid_, kNot, gridmime::From::Chooser, QPoint(2, 5));
    QVERIFY(grid_->ColumnVisible(kNot));
    QCOMPARE(grid_->ColumnOrder().first(), int(kNot));
    QCOMPARE(list->count(), 0);
    // The last visible column cannot be hidden.
    for (int c = 0; c < grid_->ColumnCount(); ++c)
        grid_->SetColumnVisible(c, false);
    QCOMPARE(grid_->VisibleColumns().size(), 1);
}

void TestReportGrid::codedAndMemoCells()
{
    QAbstractItemModel* m = grid_->View()->model();
    // Sorted by No, model row 0 is No 2 (İLKER, no amount) and row 2 is No 9 (ÇAĞLA).
    grid_->SortBy(kNo);
    // Form 2 first, then 7, then 9.
    QCOMPARE(m->index(2, kUrun).data().toString(), QString("PC, Printer"));
    QCOMPARE(m->index(2, kSonuc).data().toString(), QString("Teslim Edildi"));
    // A line break in a memo is drawn as " ¶ " in the cell, while the tooltip keeps the full text
    // with its line breaks.
    QCOMPARE(m->index(2, kNot).data().toString(), QString("Ekran yok ¶ Fan sesi"));
    QCOMPARE(m->index(2, kNot).data(Qt::ToolTipRole).toString(), QString("Ekran yok\nFan sesi"));
    QCOMPARE(m->index(0, kTutar).data().toString(), QString());
    // Amount cells are right-aligned, whatever their vertical alignment.
    QCOMPARE(m->index(2, kTutar).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    // The captions are the grid's, not the request form's.
    QList<QVariantList> rows = {{1, "A", QVariant(), 0, "8"}};
    // The model pointer m is still valid after SetRows, so the same model shows the new rows.
    grid_->SetRows(rows);
    // The product column was built with the grid's caption set, so code "8" shows that set's
    // caption.
    QCOMPARE(m->index(0, kUrun).data().toString(), QString("Ups"));
    // A row colour hook paints whole rows.
    grid_->RowColors = [](int, QColor& back, QColor&) { back = QColor(252, 230, 216); };
    QCOMPARE(m->index(0, kAdi).data(Qt::BackgroundRole).value<QColor>(), QColor(252, 230, 216));
}

void TestReportGrid::exportMatchesTheView()
{
    // The file is read back through LibreOffice, so without it the test is skipped rather than
    // failed.
    if (LibreOfficeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    // Grouped by result, filtered to amounts over 20, Tutar moved first,
    // Not and Ürün hidden, sorted by name descending, the sum in the footer.
    grid_->GroupBy(kSonuc);
    // The filter keeps amounts over 20, so SEDA (10) and İLKER (empty) drop out, leaving 100 + 300
    // + 50.25 + 1234.5 = 1684.75 in four rows.
    grid_->SetFilter(kTutar, ColumnFilter{{FilterCondition{FilterOp::Greater, 20.0, "20"}}, false});
    grid_->MoveColumn(kTutar, 0);
    grid_->SetColumnVisible(kNot, false);
    grid_->SetColumnVisible(kUrun, false);
    grid_->SortBy(kAdi, true);
    grid_->SetSummary(kTutar, GridSummary::Sum);
    // Group 0 is closed only on screen; the file still lists its row.
    grid_->SetGroupExpanded(0, false); // closed on the screen, open in the file
    const QString path = dir_.filePath("gorunum.xls");
    grid_->ExportXls(path, "Rapor");

    QList<SheetText> sheets;
    QString error;
    QVERIFY2(ReadWorkbook(path, &sheets, &error), qPrintable(error));
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets[0].name, QString("Rapor"));
    // Columns are in view order, with Tutar moved first and Not and Ürün hidden. Each group header
    // is a one-cell row. The names are descending within Teslim Edildi, so DENİZ comes before
    // ÇAĞLA. Amounts read back as numbers in the reader's format, while the footer stays the
    // grid's text.
    const QList<QStringList> expected = {
        {"Tutar", "No", "Adı", "Tarih", "Sonuç"},
        {"Sonuç : Bakılıyor (1 kayıt)"},
        {"100.00", "10", "CEM", "31.12.2007", "Bakılıyor"},
        {"Sonuç : Fiyat Onayı Bekleniyor (1 kayıt)"},
        {"300.00", "33", "IŞIL", "05.03.2008", "Fiyat Onayı Bekleniyor"},
        {"Sonuç : Teslim Edildi (2 kayıt)"},
        {"50.25", "100", "DENİZ", "01.01.2009", "Teslim Edildi"},
        {"1,234.50", "9", "ÇAĞLA", "05.03.2008", "Teslim Edildi"},
        {"Toplam: 1.684,75 TL"},
    };
    QCOMPARE(sheets[0].rows.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        QStringList got = sheets[0].rows[r];
        // Trailing empty cells are dropped, since one-cell rows are read back padded to the
        // sheet's width.
        while (!got.isEmpty() && got.last().isEmpty())
            got.removeLast();
        QCOMPARE(got, expected[r]);
    }
    // The same cells as the grid's own table.
    const QList<QVariantList> table = grid_->ExportTable();
    QCOMPARE(table.size(), expected.size());
    // The table has the same nine rows; row 2 is CEM's, and its third cell is Adı in the moved
    // column order.
    QCOMPARE(table[2][2].toString(), QString("CEM"));
}

void TestReportGrid::exportCutsLongTextsVisibly()
{
    if (LibreOfficeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    // Longer than a cell may hold, so the writer cuts it and marks the cut.
    const QString longNote = QString(40000, QLatin1Char('x'));
    QList<QVariantList> rows;
    rows.append({1, "A", QVariant(), 0, "1", 1.0, longNote});
    // Past a sheet's rows: the rest continues on a second sheet with the titles.
    for (int i = 2; i <= 70000; ++i)
        rows.append(QVariantList{i});
    grid_->SetRows(rows);
    // Only No and Not stay visible, which keeps the 70 000-row file small.
    for (int c : {kAdi, kTarih, kSonuc, kUrun, kTutar})
        grid_->SetColumnVisible(c, false);
    grid_->SortBy(kNo);
    const QString path = dir_.filePath("uzun.xls");
    grid_->ExportXls(path, "Uzun");
    QList<SheetText> sheets;
    QString error;
    QVERIFY2(ReadWorkbook(path, &sheets, &error), qPrintable(error));
    QCOMPARE(sheets.size(), 2);
    // The first sheet is filled to kMaxRowsPerSheet, counting its title row. The second sheet
    // starts again with the titles, and the data rows of both sheets, minus one title row each,
    // add up to all 70 000.
    QCOMPARE(sheets[0].rows.size(), XlsWriter::kMaxRowsPerSheet);
    QCOMPARE(sheets[1].rows.value(0), QStringList({"No", "Not"}));
    QCOMPARE(sheets[0].rows.size() - 1 + sheets[1].rows.size() - 1, 70000);
    QCOMPARE(sheets[1].rows.last().value(0), QString("70000"));
    const QString cell = sheets[0].rows[1].value(1);
    // The cut text is exactly kMaxCellText long, and its last characters are the writer's CutMark.
    QCOMPARE(cell.size(), XlsWriter::kMaxCellText);
    QVERIFY(cell.endsWith(XlsWriter::CutMark()));
}

void TestReportGrid::exportThatCannotWrite()
{
    // The folders in the path do not exist, so the file cannot be created.
    const QString path = dir_.filePath("yok/klasor/rapor.xls");
    // The failure comes as an XlsError exception, not as a return value.
    QVERIFY_THROWS_EXCEPTION(XlsError, grid_->ExportXls(path, "Rapor"));
    QVERIFY(!QFile::exists(path));
    // No file is left behind, under the given name or any other name containing "rapor", in the
    // directory the test owns.
    QVERIFY(QDir(dir_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).filter("rapor").isEmpty());
}

void TestReportGrid::commandsAwaitRowsToCome_data()
{
    // A command, and whether it needs every row first.
    QTest::addColumn<GridCommand>("command");
    // awaits tells whether the command must first load every row. Column moves, hiding and cursor
    // keys work on the two rows already there.
    QTest::addColumn<bool>("awaits");
    using F = GridCommand;
    QTest::newRow("sort") << F([](TReportGrid& g) { g.SortBy(kAdi); }) << true;
    QTest::newRow("title click") << F([](TReportGrid& g) { g.TitleClicked(kTutar); }) << true;
    QTest::newRow("group") << F([](TReportGrid& g) { g.GroupBy(kSonuc); }) << true;
    QTest::newRow("filter") << F([](TReportGrid& g) {
        g.SetFilter(kTutar, ColumnFilter{{FilterCondition{FilterOp::Greater, 20.0, "20"}}, false});
    }) << true;
    QTest::newRow("filter list") << F([](TReportGrid& g) { g.ShowFilterList(kSonuc); }) << true;
    QTest::newRow("footer total") << F([](TReportGrid& g) { g.SetSummary(kTutar, GridSummary::Sum); }) << true;
    QTest::newRow("best width") << F([](TReportGrid& g) { g.FitColumn(kAdi); }) << true;
    QTest::newRow("export") << F([](TReportGrid& g) { g.ExportTable(); }) << true;
    QTest::newRow("move a column") << F([](TReportGrid& g) { g.MoveColumn(kTutar, 0); }) << false;
    QTest::newRow("hide a column") << F([](TReportGrid& g) { g.SetColumnVisible(kNot, false); }) << false;
    QTest::newRow("move down") << F([](TReportGrid& g) { KeyOnView(g, Qt::Key_Down); }) << false;
}

void TestReportGrid::commandsAwaitRowsToCome()
{
    QFETCH(GridCommand, command);
    QFETCH(bool, awaits);
    TReportGrid& g = *grid_;
    // The grid is shown so a key command reaches a visible view.
    g.show();
    // The first two rows shown, the rest still to come.
    g.SetRows(Rows().mid(0, 2));
    int awaited = 0;
    // The callback counts its calls and loads all six rows. RowsToCome stays true until it has
    // run.
    g.SetRowsToCome([&] {
        ++awaited;
        g.SetRows(Rows());
    });
    QVERIFY(g.RowsToCome());
    command(g);
    // A command that does not wait leaves the callback unused and the arranger still holding two
    // rows.
    if (!awaits) {
        QCOMPARE(awaited, 0);
        QVERIFY(g.RowsToCome());
        QCOMPARE(g.Arranger().FilteredCount(), 2);
        return;
    }
    // Waited for once, and the command done on every row.
    QCOMPARE(awaited, 1);
    QVERIFY(!g.RowsToCome());
    // The source now holds all six rows, so the command has worked on every row, not only the
    // first two.
    QCOMPARE(g.Arranger().Source()->RowCount(), int(Rows().size()));
    // Each check runs only for the state its command left behind. For example, a title click on
    // Tutar sorts by Tutar, so the Adı order is not checked for it.
    if (!g.Sort().isEmpty() && g.Sort()[0].column == kAdi)
        QCOMPARE(ShownTexts(g, kAdi), QStringList({"CEM", "ÇAĞLA", "DENİZ", "IŞIL", "İLKER", "SEDA"}));
    if (g.Summary(kTutar) == GridSummary::Sum)
        QCOMPARE(g.FooterText(kTutar), QString("Toplam: 1.694,75 TL"));
    // The filter over 20 keeps rows 9, 10, 100 and 33 out of six.
    if (g.Arranger().HasFilter())
        QCOMPARE(g.Arranger().FilteredCount(), 4);
    if (!g.GroupColumns().isEmpty())
        QCOMPARE(g.Arranger().Groups().size(), size_t(4));
    // Once the rows have come, the same command runs again without calling the callback.
    command(g);
    QCOMPARE(awaited, 1);
}

// Creates the application the widgets need and runs each private slot in turn, with init and
// cleanup around every test.
QTEST_MAIN(TestReportGrid)
#include "tst_reportgrid.moc"
