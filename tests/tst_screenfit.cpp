// Every window on an office screen of 1024 x 768: whatever placement it kept
// from a bigger screen, it comes up whole on this one, with every command and
// input inside it.
#include <QtTest>

#include "app/anaform.h"
#include "app/hakkindaform.h"
#include "common/ui/placement.h"
#include "data/dm.h"
#include "fixture.h"
#include "maintenance/yedekform.h"
#include "masterdata/cariaraform.h"
#include "masterdata/cariform.h"
#include "masterdata/carikodform.h"
#include "masterdata/firmaform.h"
#include "masterdata/tanimform.h"
#include "requests/istekaraform.h"
#include "requests/raporform.h"
#include "requests/sistekform.h"
#include "servicecalls/devir.h"
#include "servicecalls/elemansecform.h"
#include "servicecalls/servisform.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <functional>

namespace {

using Maker = std::function<QWidget*()>;

// The one screen that main() configures, and the area every window must fit in.
const QRect kOffice(0, 0, 1024, 768);

// Inside a scroll area's page: reached by scrolling, not necessarily in view.
bool inScrolledPage(const QWidget* w, const QWidget* window)
{
    // Walks the ancestors strictly between the widget and its window. A widget that is itself a
    // scroll area therefore counts only if another scroll area holds it.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QScrollArea*>(p))
            return true;
    return false;
}

} // namespace

class TestScreenFit : public QObject
{
    Q_OBJECT

private slots:
    // One CARI row is seeded so the windows that list or look up records have data to show.
    void init() { fx.setUp({"INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('A1', 'AYŞE', 'ÇELİK')"}); }
    void cleanup() { fx.tearDown(); }

    void officeScreen();
    void wholeOnTheScreen_data();
    void wholeOnTheScreen();
    void nearlyScreenSizedOpensMaximised_data();
    void nearlyScreenSizedOpensMaximised();
    void shopDetailsLaidOut_data();
    void shopDetailsLaidOut();

private:
    Fixture fx;
};

void TestScreenFit::officeScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // Confirms that the screen set up in main() is in effect before any window is measured.
    QCOMPARE(screen->geometry(), kOffice);
}

void TestScreenFit::wholeOnTheScreen_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<QString>("stored");

    // Windows without a placement of their own come up as designed.
    const QStringList unplaced = {"TElemanSecForm", "THakkindaForm"};
    // Sixteen windows. Each gets the four placements below, except the two unplaced ones, which
    // get only the designed row, making 14 x 4 + 2 = 58 data rows.
    const QList<QPair<const char*, Maker>> windows = {
        {"TServisForm", [] { return new TServisForm; }},     {"TSIstekForm", [] { return new TSIstekForm; }},
        {"TCariForm", [] { return new TCariForm; }},         {"TCariAraForm", [] { return new TCariAraForm; }},
        {"TIstekAraForm", [] { return new TIstekAraForm; }}, {"TElemanForm", [] { return new TElemanForm; }},
        {"TSorunForm", [] { return new TSorunForm; }},       {"TSonucForm", [] { return new TSonucForm; }},
        {"TCariKodForm", [] { return new TCariKodForm; }},   {"TYedekForm", [] { return new TYedekForm; }},
        {"TDevirForm", [] { return new TDevirForm; }},       {"TElemanSecForm", [] { return new TElemanSecForm; }},
        {"TRaporForm", [] { return new TRaporForm; }},       {"THakkindaForm", [] { return new THakkindaForm; }},
        {"TAnaForm", [] { return new TAnaForm; }},           {"TFirmaForm", [] { return new TFirmaForm; }},
    };
    // Placements kept on a screen of 1920 x 1080: big in the middle, at the
    // right edge, maximised, and none at all (the designed placement).
    const QList<QPair<const char*, QString>> placements = {
        {"big", "ShowCmd=1\nNormPos=160,90,1760,1010\n"},
        {"right", "ShowCmd=1\nNormPos=1150,300,1850,800\n"},
        {"maximised", "ShowCmd=3\nNormPos=100,100,1300,900\n"},
        {"designed", QString()},
    };
    // Row names join window and placement, for example "TServisForm right".
    for (const auto& w : windows)
        for (const auto& p : placements)
            if (!unplaced.contains(w.first) || p.second.isEmpty())
                QTest::newRow(qPrintable(QString("%1 %2").arg(w.first, p.first))) << w.second << p.second;
}

void TestScreenFit::wholeOnTheScreen()
{
    QFETCH(Maker, make);
    QFETCH(QString, stored);
    std::unique_ptr<QWidget> w(make());
    // The settings file is written after the window is built and before it is shown. It uses the
    // section that the window's PlacementKeeper names, and Truncate replaces whatever an earlier
    // row left. A window with no keeper fails here.
    if (!stored.isEmpty()) {
        auto* keeper = w->findChild<PlacementKeeper*>();
        QVERIFY2(keeper, "the window keeps no placement");
        QFile ini(SettingsFilePath());
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QString("[%1]\nFlags=0\nPixelsPerInch=96\nMinMaxPos=-1,-1,-1,-1\n%2")
                      .arg(keeper->section(), stored)
                      .toUtf8());
    }
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Gives queued events a short time to run before any geometry is read.
    QTest::qWait(20);
    const QRect area = w->screen()->availableGeometry();
    QCOMPARE(area, kOffice);
    const auto text = [](const QRect& r) {
        return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    // The frame geometry includes the title bar and border, so the whole window, decorations
    // included, must lie inside the screen.
    QVERIFY2(area.contains(w->frameGeometry()), qPrintable(text(w->frameGeometry())));
    // The window's minimum size must fit the screen. Windows without a top-level layout are exempt
    // because their minimum size hint tells nothing.
    QVERIFY2(w->minimumSizeHint().boundedTo(area.size()) == w->minimumSizeHint() || !w->layout(),
             qPrintable(QString("minimum %1x%2").arg(w->minimumSizeHint().width()).arg(w->minimumSizeHint().height())));

    // Every command and every input lies whole in the window (inputs of a page
    // that scrolls: the page's view does).
    QStringList cut;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        // Skips widgets that are hidden and widgets that belong to another top-level window, such
        // as dialogs parented to this one.
        if (!c->isVisibleTo(w.get()) || c->window() != w.get())
            continue;
        const bool command = qobject_cast<QAbstractButton*>(c);
        const bool input =
            qobject_cast<QLineEdit*>(c) || qobject_cast<QPlainTextEdit*>(c) || qobject_cast<QAbstractScrollArea*>(c);
        // Header views are scroll areas too, but they are part of their list and are measured with
        // it.
        if ((!command && !input) || qobject_cast<QHeaderView*>(c))
            continue;
        if (inScrolledPage(c, w.get()))
            continue;
        // A widget is cut when the part of it shown differs from its whole rectangle. For example,
        // an 80 x 24 button with 20 pixels beyond the right edge is seen as 60 x 24 and is listed.
        const QRect whole(QPoint(0, 0), c->size());
        // A list's own view covers it: the list lies whole in the window.
        const QRect seen = qobject_cast<QAbstractScrollArea*>(c) ? QRect(c->mapTo(w.get(), QPoint()), c->size())
                                                                       .intersected(w->rect())
                                                                       .translated(-c->mapTo(w.get(), QPoint()))
                                                                 : c->visibleRegion().boundingRect();
        // Zero-sized widgets take no room and are not reported.
        if (seen != whole && whole.isValid())
            cut << c->objectName() + "/" + c->metaObject()->className() + " " + text(whole) + " seen " + text(seen);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    // A page that scrolls does so up and down only.
    for (QScrollArea* scroll : w->findChildren<QScrollArea*>()) {
        if (!scroll->isVisibleTo(w.get()) || !scroll->widget() || !scroll->widgetResizable())
            continue;
        // The room a page can have is the screen width minus everything around the viewport. A
        // frame 1024 wide around a viewport 900 wide leaves 1024 - 124 = 900.
        const int room = area.width() - (w->frameGeometry().width() - scroll->viewport()->width());
        QVERIFY2(scroll->widget()->minimumSizeHint().width() <= room,
                 qPrintable(QString("%1 wide in %2").arg(scroll->widget()->minimumSizeHint().width()).arg(room)));
    }
    w->hide();
}

void TestScreenFit::nearlyScreenSizedOpensMaximised_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<bool>("maximised");
    // Windows that would leave only slivers of the main window around them
    // open maximised; smaller ones keep their designed size.
    QTest::newRow("TServisForm") << Maker([] { return new TServisForm; }) << true;
    QTest::newRow("TSIstekForm") << Maker([] { return new TSIstekForm; }) << true;
    QTest::newRow("TCariForm") << Maker([] { return new TCariForm; }) << false;
    QTest::newRow("TElemanForm") << Maker([] { return new TElemanForm; }) << false;
}

void TestScreenFit::nearlyScreenSizedOpensMaximised()
{
    QFETCH(Maker, make);
    QFETCH(bool, maximised);
    // With no settings file each window opens with its designed placement, so the maximised state
    // comes only from its size.
    QVERIFY(!QFile::exists(SettingsFilePath()));
    std::unique_ptr<QWidget> w(make());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->isMaximized(), maximised);
    QVERIFY(kOffice.contains(w->frameGeometry()));
    w->hide();
}

void TestScreenFit::shopDetailsLaidOut_data()
{
    QTest::addColumn<int>("extraHeight");
    QTest::newRow("designed size") << 0;
    QTest::newRow("made taller") << 160;
}

void TestScreenFit::shopDetailsLaidOut()
{
    // "Firma Bilgileri": the logo box as wide as the fields above it, and the
    // buttons right below the last row, with no empty band between them.
    QFETCH(int, extraHeight);
    TFirmaForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (extraHeight) {
        const QSize taller = w.size() + QSize(0, extraHeight);
        w.resize(taller);
        // Waits until the window manager has applied the new size before positions are read.
        QTRY_COMPARE(w.size(), taller);
    }
    const auto at = [&w](const QWidget* c) { return QRect(c->mapTo(&w, QPoint()), c->size()); };
    const QRect logo = at(w.LogoLabel);
    for (const QWidget* field : {static_cast<const QWidget*>(w.AdiEdit), static_cast<const QWidget*>(w.AdresMemo),
                                 static_cast<const QWidget*>(w.VergiNoEdit)}) {
        // The logo's left and right edges must match each of the three fields, so it spans exactly
        // their width.
        QCOMPARE(logo.left(), at(field).left());
        QCOMPARE(logo.right(), at(field).right());
    }
    QVERIFY(logo.top() > at(w.VergiNoEdit).bottom());
    // bottom() is top + height - 1, so the extra -1 counts only empty pixel rows. A logo ending at
    // 300 with the button starting at 301 gives a gap of 0. The taller data row checks that the
    // extra 160 pixels do not open a band here.
    const int gap = at(w.KaydetBtn).top() - logo.bottom() - 1;
    QVERIFY2(gap >= 0 && gap <= 2 * w.layout()->spacing(), qPrintable(QString("%1 pixels").arg(gap)));
    QVERIFY(at(w.KapatBtn).bottom() < w.height());
    w.hide();
}

int main(int argc, char** argv)
{
    // The offscreen platform with one screen of 1024 x 768.
    QTemporaryDir dir;
    // The platform plugin reads its screens from this JSON file. QTemporaryDir removes it when
    // main returns, after the tests have run.
    const QString config = dir.filePath("screen.json");
    QFile f(config);
    // Without the file the platform cannot be set up, so the run stops with exit code 2.
    if (!f.open(QIODevice::WriteOnly))
        return 2;
    f.write(R"({"screens": [{"name": "Office", "x": 0, "y": 0, "width": 1024, "height": 768,
                            "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    // Set before QApplication is built, because the platform plugin and its screens are chosen
    // when the application starts.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    QApplication app(argc, argv);
    // Fixes the DPI at 96, matching the screen description and the PixelsPerInch written into
    // stored placements.
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    PrepareTestEnvironment();
    TestScreenFit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenfit.moc"
