// The grid of computed rows: sorting by a title click (numbers as numbers,
// text in Turkish order, a second click turning the list over exactly), the
// current row kept through a sort, the footer, and the progress-bar and star
// cells as they are drawn.
#include <QtTest>

#include "common/ui/celldelegates.h"
#include "common/ui/valuegrid.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>

namespace {

// Reads the shown text of column c for every row, top to bottom, so a comparison sees the order
// the grid displays after a sort rather than the order the rows were given in.
QStringList column(const TValueGrid& g, int c)
{
    QStringList out;
    for (int r = 0; r < g.RowCount(); ++r)
        out << g.Model->Text(r, c);
    return out;
}

// Seven rows of name, number, progress and rating. The numbers hold three 9s (CEM, ÇAĞRI, SELİM,
// in that order), a -1 and a null for DEMİR, so ties, negatives and the empty value are all
// sorted. The ratings tie at 1 for ŞULE and DEMİR.
QVector<QVector<QVariant>> people()
{
    return {
        {QStringLiteral("ŞULE"), 10, 12.5, 1},    {QStringLiteral("CEM"), 9, 100.0, 5},
        {QStringLiteral("İLKER"), 100, 0.0, 0},   {QStringLiteral("ÇAĞRI"), 9, 33.3, 2},
        {QStringLiteral("IŞIK"), -1, 50.0, 3},    {QStringLiteral("SELİM"), 9, 66.7, 4},
        {QStringLiteral("DEMİR"), QVariant(), 1.0, 1},
    };
}

// How many pixels of a cell painted by the delegate are mostly of the colour.
int pixelsLike(QStyledItemDelegate& d, QWidget* view, const QModelIndex& index, const QColor& colour)
{
    // The cell is painted alone into a 200×30 white image, so at most 6000 pixels can be counted
    // and anything not white came from the delegate.
    QImage img(200, 30, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.rect = img.rect();
    opt.widget = view;
    // The selected state is cleared so a selection background cannot add pixels near the colour
    // being counted.
    opt.state &= ~QStyle::State_Selected;
    d.paint(&p, opt, index);
    p.end();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // A pixel counts when each of red, green and blue is less than 40 away from the
            // colour, which lets antialiased edges count without counting the white background.
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40 &&
                qAbs(c.blue() - colour.blue()) < 40)
                ++n;
        }
    return n;
}

} // namespace

class TestValueGrid : public QObject
{
    Q_OBJECT

private slots:
    void sortsByKind_data();
    void sortsByKind();
    void secondClickReversesExactly();
    void keepsCurrentRowAndSortsNewRows();
    void f9SortsTheCurrentColumn();
    void footerAndTexts();
    void cellNumbers_data();
    void cellNumbers();
    void starsAndBarsAsDrawn();
};

void TestValueGrid::sortsByKind_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QStringList>("ascending");
    // Turkish order: C < Ç, I < İ, S < Ş.
    QTest::newRow("text") << 0 << QStringList{"CEM", "ÇAĞRI", "DEMİR", "IŞIK", "İLKER", "SELİM", "ŞULE"};
    // Numbers as numbers (9 before 10 before 100), an empty value first;
    // equal values keep the order given.
    QTest::newRow("number") << 1 << QStringList{"DEMİR", "IŞIK", "CEM", "ÇAĞRI", "SELİM", "ŞULE", "İLKER"};
    // The progress values 0, 1.0, 12.5, 33.3, 50, 66.7 and 100, sorted as numbers.
    QTest::newRow("progress") << 2 << QStringList{"İLKER", "DEMİR", "ŞULE", "ÇAĞRI", "IŞIK", "SELİM", "CEM"};
    // The ratings 0, 1, 1, 2, 3, 4 and 5. The two 1s keep the given order, ŞULE before DEMİR.
    QTest::newRow("rating") << 3 << QStringList{"İLKER", "ŞULE", "DEMİR", "ÇAĞRI", "IŞIK", "SELİM", "CEM"};
}

void TestValueGrid::sortsByKind()
{
    QFETCH(int, col);
    QFETCH(QStringList, ascending);
    TValueGrid g;
    g.SetColumns({{"Ad", ValueKind::Text}, {"Sayı", ValueKind::Number}, {"Yüzde", ValueKind::Progress},
                  {"Puan", ValueKind::Rating}});
    g.SetRows(people());
    g.ClickTitle(col);
    QCOMPARE(column(g, 0), ascending);
    // Besides the rows, the header's sort mark must move to the clicked column and show ascending.
    QCOMPARE(g.View->horizontalHeader()->sortIndicatorSection(), col);
    QCOMPARE(g.View->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
}

void TestValueGrid::secondClickReversesExactly()
{
    TValueGrid g;
    g.SetColumns({{"Ad", ValueKind::Text}, {"Sayı", ValueKind::Number}});
    g.SetRows(people());
    // The grid is shown so the header has real section positions to click on.
    g.show();
    // A real click on the title.
    QHeaderView* h = g.View->horizontalHeader();
    // Clicks the middle of section c in the header's viewport coordinates, the same path a user's
    // click takes.
    auto clickTitle = [&](int c) {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
    };
    clickTitle(1);
    const QStringList up = column(g, 0);
    clickTitle(1);
    QStringList down = column(g, 0);
    QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
    // Reversing the descending list must give the ascending one exactly, so the three tied 9s also
    // come out reversed rather than staying in their given order.
    std::reverse(down.begin(), down.end());
    QCOMPARE(down, up);
    // A third click goes back to ascending, with the same order as the first.
    clickTitle(1);
    QCOMPARE(column(g, 0), up);
    // Another column starts ascending.
    clickTitle(1);
    // The fourth click left column 1 descending. A click on column 0 still starts it ascending, so
    // CEM comes first.
    clickTitle(0);
    QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(column(g, 0).first(), QString("CEM"));
}

void TestValueGrid::keepsCurrentRowAndSortsNewRows()
{
    TValueGrid g;
    g.SetColumns({{"Ad", ValueKind::Text}, {"Sayı", ValueKind::Number}});
    g.SetRows(people());
    // Row 2 of the given order is İLKER. The current row must follow that record through both
    // sorts rather than stay at row 2.
    g.View->setCurrentIndex(g.Model->index(2, 0)); // İLKER
    g.ClickTitle(0);
    QCOMPARE(g.Model->Text(g.View->currentIndex().row(), 0), QString("İLKER"));
    g.ClickTitle(1);
    QCOMPARE(g.Model->Text(g.View->currentIndex().row(), 0), QString("İLKER"));
    // Rows handed over later come in the order shown, with the same mark.
    g.SortBy(1, Qt::DescendingOrder);
    // Rows set after a descending sort on column 1 are shown sorted at once: the numbers 3, 2, 1
    // give B, C, A.
    g.SetRows({{"A", 1}, {"B", 3}, {"C", 2}});
    QCOMPARE(column(g, 0), (QStringList{"B", "C", "A"}));
    // Display row 0 is B, which was handed over second, so its source row is 1.
    QCOMPARE(g.Model->SourceRow(0), 1);
}

void TestValueGrid::f9SortsTheCurrentColumn()
{
    TValueGrid g;
    g.SetColumns({{"Ad", ValueKind::Text}, {"Sayı", ValueKind::Number}});
    g.SetRows({{"A", 2}, {"B", 1}, {"C", 3}});
    g.show();
    g.View->setFocus();
    // The current cell is in column 1, so F9 sorts by the numbers: 1, 2, 3 gives B, A, C. A second
    // F9 turns it to descending, giving C, A, B.
    g.View->setCurrentIndex(g.Model->index(0, 1));
    QTest::keyClick(g.View, Qt::Key_F9);
    QCOMPARE(column(g, 0), (QStringList{"B", "A", "C"}));
    QTest::keyClick(g.View, Qt::Key_F9);
    QCOMPARE(column(g, 0), (QStringList{"C", "A", "B"}));
}

void TestValueGrid::footerAndTexts()
{
    TValueGrid g;
    // The progress column's text function appends "!", so 12.5 is shown as "12.5!".
    g.SetColumns({{"Ad", ValueKind::Text},
                  {"Sayı", ValueKind::Number},
                  {"Yüzde", ValueKind::Progress, 100, [](const QVariant& v) { return v.toString() + "!"; }},
                  {"Puan", ValueKind::Rating}});
    g.SetRows({{"A", qint64(1234), 12.5, 3}});
    g.SetFooterVisible(true);
    g.SetFooter(1, "1.234");
    QCOMPARE(g.Footer->Text(1), QString("1.234"));
    QCOMPARE(g.Footer->Text(0), QString());
    // The number cell shows 1234 without a group separator, while the footer shows exactly the
    // text SetFooter was given.
    QCOMPARE(g.Model->Text(0, 1), QString("1234"));
    QCOMPARE(g.Model->Text(0, 2), QString("12.5!"));
    QCOMPARE(g.Model->Text(0, 3), QString("3"));
    QCOMPARE(g.Model->data(g.Model->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);
    g.resize(500, 200);
    g.show();
    // The footer's visibility is only checked after the window is exposed, since a widget in a
    // window that is not shown is not visible.
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QVERIFY(g.Footer->isVisible());
    // Clearing the grid clears the footer.
    g.Clear();
    QCOMPARE(g.RowCount(), 0);
    QCOMPARE(g.Footer->Text(1), QString());
}

void TestValueGrid::cellNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("stars");
    QTest::addColumn<double>("fill");
    // StarsOf clamps to 0..5 and BarFillOf clamps to 0..100, without scaling. So 33.3 gives five
    // stars but a fill of 33.3, and -3 gives zero for both.
    QTest::newRow("below") << -3.0 << 0 << 0.0;
    QTest::newRow("zero") << 0.0 << 0 << 0.0;
    QTest::newRow("three") << 3.0 << 3 << 3.0;
    QTest::newRow("five") << 5.0 << 5 << 5.0;
    QTest::newRow("above") << 250.0 << 5 << 100.0;
    QTest::newRow("a third") << 33.3 << 5 << 33.3;
}

void TestValueGrid::cellNumbers()
{
    QFETCH(double, value);
    QFETCH(int, stars);
    QFETCH(double, fill);
    QCOMPARE(StarsOf(value), stars);
    QCOMPARE(BarFillOf(value), fill);
}

void TestValueGrid::starsAndBarsAsDrawn()
{
    TValueGrid g;
    g.SetColumns({{"Puan", ValueKind::Rating}, {"Yüzde", ValueKind::Progress}});
    g.SetRows({{0, 0.0}, {2, 50.0}, {5, 100.0}});
    // The delegates are used on their own with the grid's model indexes, and the view only lends
    // its style and palette.
    TStarRatingDelegate stars;
    const QColor gold(255, 190, 20);
    const int none = pixelsLike(stars, g.View, g.Model->index(0, 0), gold);
    const int two = pixelsLike(stars, g.View, g.Model->index(1, 0), gold);
    const int five = pixelsLike(stars, g.View, g.Model->index(2, 0), gold);
    QCOMPARE(none, 0);
    QVERIFY(two > 0);
    // Five stars should cover about two and a half times the gold of two stars. With two = 200
    // pixels, five must be within five/10 of 500. Integer division keeps two * 5 / 2 whole.
    QVERIFY2(qAbs(five - two * 5 / 2) <= five / 10, qPrintable(QString("%1 %2").arg(two).arg(five)));
    // The bar's fill grows with the value.
    TProgressBarDelegate bars;
    // The bar is expected to fill with the view's highlight colour, so counting that colour
    // measures the filled part.
    const QColor fillColour = g.View->palette().color(QPalette::Highlight);
    const int empty = pixelsLike(bars, g.View, g.Model->index(0, 1), fillColour);
    const int half = pixelsLike(bars, g.View, g.Model->index(1, 1), fillColour);
    const int full = pixelsLike(bars, g.View, g.Model->index(2, 1), fillColour);
    QVERIFY2(empty < half && half < full, qPrintable(QString("%1 %2 %3").arg(empty).arg(half).arg(full)));
}

QTEST_MAIN(TestValueGrid)
#include "tst_valuegrid.moc"
