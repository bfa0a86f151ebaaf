// The window placement store in "Ayarlar.ini": save then restore,
// maximised windows, rectangles off the screen, damaged files and the keeper
// that restores on show and saves on close.
#include "common/core/inifile.h"
#include "common/core/utils.h"
#include "common/ui/messages.h"
#include "common/ui/placement.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The section name used by most tests. Tests that need a second window or an untouched section use
// other names.
const QString kSection = QStringLiteral("Servis Ana Form");

// The primary screen's available area, excluding panels. The tests expect restored windows to land
// within it.
QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Writes raw bytes rather than going through IniFile, so tests can plant damaged or hand-written
// files. Returns false on a partial write as well as on an open failure.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

// A dialog whose close can be refused, as a record window's close question does.
class Window : public QDialog
{
public:
    // When set, closeEvent ignores the event, so close() returns false and the window stays
    // visible.
    bool refuseClose = false;
    // The geometry at the moment showEvent runs. It proves that KeepPlacement applied the stored
    // placement before the dialog's own show handling.
    QRect geometryInShowEvent;

protected:
    void showEvent(QShowEvent* event) override
    {
        geometryInShowEvent = geometry();
        QDialog::showEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (refuseClose)
            event->ignore();
        else
            QDialog::closeEvent(event);
    }
};

} // namespace

class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveWritesTheKeys();
    void saveThenRestoreGivesSameGeometry();
    void maximisedRoundTrip();
    void minimisedFromMaximised();
    void showCmdRules_data();
    void showCmdRules();
    void storedNormalOverridesDesignedMaximised();
    void offScreenRectangleMovedOnScreen_data();
    void offScreenRectangleMovedOnScreen();
    void rectangleOnScreenKept();
    void fitInto_data();
    void fitInto();
    void frameKeptOnScreen_data();
    void frameKeptOnScreen();
    void frameOffScreenNotSaved();
    void garbageFileStillOpensWindow();
    void badValues_data();
    void badValues();
    void missingFileAndSectionKeepDesign();
    void withoutSectionCentredOverOwner_data();
    void withoutSectionCentredOverOwner();
    void unreadableFileReported();
    void unwritableFileReported();
    void otherSectionsKept();

    void keeperRestoresOnShowAndSavesOnClose();
    void keeperRefusedCloseSavesNothing();
    void keeperSavesOnAcceptAndOnDestruction();
    void keeperTwoWindows();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString iniPath() const { return dir_->filePath(QStringLiteral("Ayarlar.ini")); }
    IniFile readIni() const { return IniFile(iniPath()); }
    void writeSection(const QString& section, const QString& body);
};

// Each test gets a fresh temporary settings folder. SetSettingsDir redirects SettingsFilePath()
// into it, which the comparison with iniPath() confirms.
void TestPlacement::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    SetSettingsDir(dir_->path());
    QCOMPARE(SettingsFilePath(), iniPath());
}

// An empty path restores the default settings folder, expected to be ExeDir(). The temporary
// folder itself is replaced at the next init.
void TestPlacement::cleanup()
{
    SetSettingsDir(QString());
    QCOMPARE(SettingsDir(), ExeDir());
}

// Replaces the whole file with just this section. body is written verbatim, so its lines must
// carry their own "\n".
void TestPlacement::writeSection(const QString& section, const QString& body)
{
    QVERIFY(writeBytes(iniPath(), (QLatin1Char('[') + section + QStringLiteral("]\n") + body).toUtf8()));
}

// The keys are written in a fixed order. NormPos stores left,top,right,bottom with right = left +
// width and bottom = top + height. For example, 100,120 with 300x200 gives "100,120,400,320". The
// position is read back from geometry(), since the platform may move the window; only the size is
// pinned to the request.
void TestPlacement::saveWritesTheKeys()
{
    QWidget w;
    w.setGeometry(100, 120, 300, 200);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Msg::Script script;
    SavePlacement(&w, kSection);
    QVERIFY(script.shown().isEmpty());

    const IniFile ini = readIni();
    QCOMPARE(ini.keys(kSection),
             QStringList({QStringLiteral("Flags"), QStringLiteral("ShowCmd"), QStringLiteral("PixelsPerInch"),
                          QStringLiteral("MinMaxPos"), QStringLiteral("NormPos")}));
    QCOMPARE(ini.readInteger(kSection, QStringLiteral("Flags"), -1), 0);
    QCOMPARE(ini.readInteger(kSection, QStringLiteral("ShowCmd"), -1), 1);
    QVERIFY(ini.readInteger(kSection, QStringLiteral("PixelsPerInch"), -1) > 0);
    QCOMPARE(ini.readString(kSection, QStringLiteral("MinMaxPos")), QStringLiteral("-1,-1,-1,-1"));
    const QRect g = w.geometry();
    QCOMPARE(
        ini.readString(kSection, QStringLiteral("NormPos")),
        QStringLiteral("%1,%2,%3,%4").arg(g.left()).arg(g.top()).arg(g.left() + g.width()).arg(g.top() + g.height()));
    QCOMPARE(g.size(), QSize(300, 200));
}

// Restore must set the geometry before show and keep it through show. A second save must then
// write the same NormPos, so repeated save/restore cycles do not drift.
void TestPlacement::saveThenRestoreGivesSameGeometry()
{
    QRect saved;
    {
        QWidget w;
        w.setGeometry(150, 90, 420, 260);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        saved = w.geometry();
        SavePlacement(&w, kSection);
    }
    QWidget again;
    again.resize(100, 100);
    RestorePlacement(&again, kSection);
    QCOMPARE(again.geometry(), saved);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.geometry(), saved);
    QVERIFY(!again.isMaximized());

    // And the second save writes what the first did.
    const QString first = readIni().readString(kSection, QStringLiteral("NormPos"));
    SavePlacement(&again, kSection);
    QCOMPARE(readIni().readString(kSection, QStringLiteral("NormPos")), first);
}

// A maximised window stores ShowCmd 3 and its normal rectangle: 60,70 with 320x240 gives
// "60,70,380,310". Restoring sets WindowMaximized before show and keeps normalGeometry, so
// showNormal returns to that rectangle.
void TestPlacement::maximisedRoundTrip()
{
    const QRect normal(60, 70, 320, 240);
    {
        QWidget w;
        w.setGeometry(normal);
        w.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.isMaximized());
        SavePlacement(&w, kSection);
    }
    IniFile ini = readIni();
    QCOMPARE(ini.readInteger(kSection, QStringLiteral("ShowCmd"), -1), 3);
    QCOMPARE(ini.readInteger(kSection, QStringLiteral("Flags"), -1), 0);
    QCOMPARE(ini.readString(kSection, QStringLiteral("NormPos")), QStringLiteral("60,70,380,310"));

    QWidget again;
    RestorePlacement(&again, kSection);
    QVERIFY(again.windowState() & Qt::WindowMaximized);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QTRY_VERIFY(again.isMaximized());
    QCOMPARE(again.normalGeometry(), normal);
    // Un-maximised it comes back to the stored rectangle.
    again.showNormal();
    QTRY_COMPARE(again.geometry(), normal);
}

// Minimised on top of maximised is stored as ShowCmd 2 with Flags 2, the restore-to-maximised case
// in showCmdRules. NormPos still holds the normal rectangle.
void TestPlacement::minimisedFromMaximised()
{
    QWidget w;
    w.setGeometry(60, 70, 320, 240);
    w.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setWindowState(w.windowState() | Qt::WindowMinimized);
    SavePlacement(&w, kSection);
    IniFile ini = readIni();
    QCOMPARE(ini.readInteger(kSection, QStringLiteral("ShowCmd"), -1), 2);
    QCOMPARE(ini.readInteger(kSection, QStringLiteral("Flags"), -1), 2);
    QCOMPARE(ini.readString(kSection, QStringLiteral("NormPos")), QStringLiteral("60,70,380,310"));
}

// ShowCmd 1, unknown numbers and non-numbers restore a normal window, and 3 restores a maximised
// one. ShowCmd 2 comes back normal unless Flags is 2, in which case it comes back maximised. No
// row may come back minimised.
void TestPlacement::showCmdRules_data()
{
    QTest::addColumn<QString>("showCmd");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<bool>("maximised");
    QTest::newRow("1 normal") << QStringLiteral("1") << QStringLiteral("0") << false;
    QTest::newRow("3 maximised") << QStringLiteral("3") << QStringLiteral("0") << true;
    QTest::newRow("2 minimised comes back normal") << QStringLiteral("2") << QStringLiteral("0") << false;
    QTest::newRow("2 with restore-to-maximised") << QStringLiteral("2") << QStringLiteral("2") << true;
    QTest::newRow("0 unknown") << QStringLiteral("0") << QStringLiteral("0") << false;
    QTest::newRow("7 unknown") << QStringLiteral("7") << QStringLiteral("0") << false;
    QTest::newRow("word") << QStringLiteral("Maximized") << QStringLiteral("x") << false;
}

void TestPlacement::showCmdRules()
{
    QFETCH(QString, showCmd);
    QFETCH(QString, flags);
    QFETCH(bool, maximised);
    writeSection(kSection, QStringLiteral("Flags=%1\nShowCmd=%2\nPixelsPerInch=96\nMinMaxPos=-1,-1,-1,-1\n"
                                          "NormPos=10,20,330,260\n")
                               .arg(flags, showCmd));
    QWidget w;
    Msg::Script script;
    RestorePlacement(&w, kSection);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(script.shown().isEmpty());
    QTRY_COMPARE(w.isMaximized(), maximised);
    QVERIFY(!w.isMinimized());
    // NormPos 10,20,330,260 means 320x240 at 10,20. normalGeometry() holds that rectangle whether
    // or not the window is maximised.
    QCOMPARE(w.normalGeometry(), QRect(10, 20, 320, 240));
}

void TestPlacement::storedNormalOverridesDesignedMaximised()
{
    // The main window is designed maximised; a stored normal placement wins.
    writeSection(kSection, QStringLiteral("Flags=0\nShowCmd=1\nPixelsPerInch=96\nMinMaxPos=-1,-1,-1,-1\n"
                                          "NormPos=30,40,530,440\n"));
    QWidget w;
    w.setWindowState(Qt::WindowMaximized);
    RestorePlacement(&w, kSection);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.isMaximized());
    // NormPos 30,40,530,440 gives a 500x400 window at 30,40, replacing the maximised state set by
    // design.
    QCOMPARE(w.geometry(), QRect(30, 40, 500, 400));
}

void TestPlacement::offScreenRectangleMovedOnScreen_data()
{
    QTest::addColumn<QString>("normPos");
    QTest::newRow("far right and down") << QStringLiteral("5000,5000,5300,5200");
    QTest::newRow("far left and up") << QStringLiteral("-5000,-4000,-4700,-3800");
    QTest::newRow("top edge above the screen") << QStringLiteral("100,-150,400,50");
    // Filled in from the screen: the left edge starts 10 pixels before the area's last column, so
    // only a sliver of the 300-wide window is visible.
    QTest::newRow("only a sliver on the right") << QStringLiteral("%1,100,%2,300");
    QTest::newRow("larger than the screen, off it") << QStringLiteral("9000,9000,12000,11000");
}

void TestPlacement::offScreenRectangleMovedOnScreen()
{
    QFETCH(QString, normPos);
    const QRect area = screenArea();
    if (normPos.contains(QLatin1String("%1")))
        normPos = normPos.arg(area.right() - 10).arg(area.right() + 290);
    writeSection(kSection, QStringLiteral("Flags=0\nShowCmd=1\nNormPos=%1\n").arg(normPos));
    const QStringList v = normPos.split(QLatin1Char(','));
    // The size is derived as right minus left and bottom minus top. 5000,5000,5300,5200 gives
    // 300x200. The 3000x2000 row is larger than most screens, and boundedTo clamps the expected
    // size to the area.
    const QSize stored(v[2].toInt() - v[0].toInt(), v[3].toInt() - v[1].toInt());

    QWidget w;
    RestorePlacement(&w, kSection);
    const QRect g = w.geometry();
    QVERIFY2(area.contains(g),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())));
    QCOMPARE(g.size(), stored.boundedTo(area.size()));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(area.intersects(w.geometry()));
}

// FitOnScreen returns a fully visible rectangle unchanged. A partly visible one is not nudged to
// the edge; it is centred whole in the area.
void TestPlacement::rectangleOnScreenKept()
{
    const QRect area = screenArea();
    const QRect r(area.left() + 20, area.top() + 30, 200, 150);
    QCOMPARE(placement::FitOnScreen(r), r);
    QVERIFY(!placement::Fit(r).maximised);
    // Partly off to the right: the window comes up whole, centred.
    const QRect partly(area.right() - 150, area.top() + 30, 300, 150);
    QRect centred(QPoint(), partly.size());
    centred.moveCenter(area.center());
    QCOMPARE(placement::FitOnScreen(partly), centred);
}

void TestPlacement::fitInto_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("fitted");
    QTest::addColumn<bool>("maximised");
    const QRect office(0, 0, 1024, 768);
    const QRect withPanel(0, 24, 1366, 744);
    const QMargins none;
    // A window manager's frame: borders of 1, a title bar of 20.
    const QMargins frame(1, 20, 1, 1);
    // With no frame, a rectangle inside the area is returned unchanged and not maximised.
    QTest::newRow("within: kept") << QRect(10, 20, 800, 600) << office << none << QRect(10, 20, 800, 600) << false;
    QTest::newRow("the whole area: kept") << office << office << none << office << false;
    // 800x600 centred in 1024x768 gives x = (1024 − 800) / 2 = 112 and y = (768 − 600) / 2 = 84.
    QTest::newRow("from a wider screen, fits: centred")
        << QRect(1200, 300, 800, 600) << office << none << QRect(112, 84, 800, 600) << false;
    // The panel area starts at y 24. x = (1366 − 800) / 2 = 283 and y = 24 + (744 − 600) / 2 = 96.
    QTest::newRow("under a panel: centred")
        << QRect(100, 0, 800, 600) << withPanel << none << QRect(283, 96, 800, 600) << false;
    // Too high for the area: the result is the whole area, flagged maximised.
    QTest::newRow("higher than the area: maximised")
        << QRect(0, 0, 1100, 760) << QRect(0, 0, 1024, 740) << none << QRect(0, 0, 1024, 740) << true;
    // Only the width overflows. It is clamped to 1024, the height of 500 is kept and centred ((768
    // − 500) / 2 = 134), and the result is still flagged maximised.
    QTest::newRow("only wider: maximised")
        << QRect(0, 0, 1182, 500) << office << none << QRect(0, 134, 1024, 500) << true;
    QTest::newRow("frame within: kept") << QRect(423, 144, 533, 480) << office << frame << QRect(423, 144, 533, 480)
                                        << false;
    // Here the frame, not the client, touches the corner: client 1,20 minus frame margins gives
    // 0,0, which is inside the area, so it is kept.
    QTest::newRow("frame at the corner: kept")
        << QRect(1, 20, 533, 480) << office << frame << QRect(1, 20, 533, 480) << false;
    // The framed rectangle is 535x501 at −1,−20. Centring it gives (1024 − 535) / 2 = 244 and (768
    // − 501) / 2 = 133, rounding down. Adding the frame's 1 and 20 puts the client at 245,153.
    QTest::newRow("client at the corner, title bar above the screen: centred")
        << QRect(0, 0, 533, 480) << office << frame << QRect(245, 153, 533, 480) << false;
    // The framed top at 10 lies above the panel's 24. Centring the 802x621 frame gives 282 and 24
    // + 61 = 85, so the client lands at 283,105.
    QTest::newRow("title bar under a panel: centred")
        << QRect(100, 30, 800, 600) << withPanel << frame << QRect(283, 105, 800, 600) << false;
    // 1024x750 fits the area, but with the frame it is 1026x771, which does not. The result is the
    // area minus the frame (1,20 with 1022x747), flagged maximised.
    QTest::newRow("fits only without the frame: maximised")
        << QRect(0, 10, 1024, 750) << office << frame << QRect(1, 20, 1022, 747) << true;
}

void TestPlacement::fitInto()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, area);
    QFETCH(QMargins, frame);
    QFETCH(QRect, fitted);
    QFETCH(bool, maximised);
    const placement::Fitted f = placement::FitInto(rect, area, frame);
    QCOMPARE(f.rect, fitted);
    QCOMPARE(f.maximised, maximised);
    // Whatever the case, the framed result must lie inside the area.
    QVERIFY(area.contains(f.rect.marginsAdded(frame)));
}

void TestPlacement::frameKeptOnScreen_data()
{
    QTest::addColumn<QString>("normPos");
    QTest::addColumn<bool>("kept");
    // The owner's frame tells the dialog's before the dialog is shown.
    QTest::newRow("client at the corner") << QStringLiteral("0,0,300,200") << false;
    QTest::newRow("title bar partly above the screen") << QStringLiteral("300,1,600,201") << false;
    QTest::newRow("frame at the corner") << QStringLiteral("%1,%2,%3,%4") << true;
    QTest::newRow("in the middle") << QStringLiteral("300,200,600,400") << true;
}

void TestPlacement::frameKeptOnScreen()
{
    QFETCH(QString, normPos);
    QFETCH(bool, kept);
    const QRect area = screenArea();
    QWidget main;
    main.setGeometry(area.adjusted(40, 60, -40, -40));
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Margins are taken from the owner window, already shown: each is the distance between client
    // geometry and frame geometry on that side.
    const QMargins frame(main.geometry().left() - main.frameGeometry().left(),
                         main.geometry().top() - main.frameGeometry().top(),
                         main.frameGeometry().right() - main.geometry().right(),
                         main.frameGeometry().bottom() - main.geometry().bottom());
    // Without a title bar, "frame off screen" cannot happen, so the test has nothing to check.
    if (frame.top() <= 0)
        QSKIP("this platform puts no frame around windows");
    const QPoint corner = area.topLeft() + QPoint(frame.left(), frame.top());
    if (normPos.contains(QLatin1String("%1")))
        normPos = normPos.arg(corner.x()).arg(corner.y()).arg(corner.x() + 300).arg(corner.y() + 200);
    writeSection(kSection, QStringLiteral("Flags=0\nShowCmd=1\nNormPos=%1\n").arg(normPos));
    const QStringList v = normPos.split(QLatin1Char(','));
    // QRect's corners are inclusive while NormPos's right and bottom are not, hence the −1.
    // 300,200,600,400 becomes 300x200 at 300,200.
    const QRect stored(QPoint(v[0].toInt(), v[1].toInt()), QPoint(v[2].toInt() - 1, v[3].toInt() - 1));

    Window w;
    // The Qt::Dialog flag keeps the dialog a separate top-level window owned by main, so
    // KeepPlacement can use the owner's frame before the dialog is shown.
    w.setParent(&main, Qt::Dialog);
    KeepPlacement(&w, kSection);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QVERIFY2(area.contains(w.frameGeometry()), qPrintable(text(w.frameGeometry())));
    QCOMPARE(w.size(), stored.size());
    // Kept rows must land exactly on the stored rectangle. Moved rows only keep their size.
    QCOMPARE(w.geometry() == stored, kept);

    // Whatever it came up with is what is kept, and it comes back the same.
    const QRect shown = w.geometry();
    // Rejecting hides the dialog, which makes the keeper save. The saved NormPos must match what
    // was shown, so the next opening comes back in the same place.
    w.reject();
    const IniFile ini = readIni();
    QCOMPARE(ini.readString(kSection, QStringLiteral("NormPos")), QStringLiteral("%1,%2,%3,%4")
                                                                      .arg(shown.left())
                                                                      .arg(shown.top())
                                                                      .arg(shown.left() + shown.width())
                                                                      .arg(shown.top() + shown.height()));
}

void TestPlacement::frameOffScreenNotSaved()
{
    // A window whose title bar went above the screen (moved there by the
    // program or the system) is kept as it would come back: whole, centred.
    const QRect area = screenArea();
    QWidget w;
    w.setGeometry(area.left() + 200, area.top() + 150, 320, 240);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (w.frameGeometry() == w.geometry())
        QSKIP("this platform puts no frame around windows");
    // The client is moved to the area's corner, which pushes the title bar above the screen.
    w.setGeometry(area.left(), area.top(), 320, 240);
    QTRY_COMPARE(w.geometry().topLeft(), area.topLeft());
    QVERIFY(!area.contains(w.frameGeometry()));
    SavePlacement(&w, kSection);
    const QString normPos = readIni().readString(kSection, QStringLiteral("NormPos"));
    const QStringList v = normPos.split(QLatin1Char(','));
    QCOMPARE(v.size(), 4);
    const QRect kept(QPoint(v[0].toInt(), v[1].toInt()), QPoint(v[2].toInt() - 1, v[3].toInt() - 1));
    QCOMPARE(kept.size(), QSize(320, 240));
    const QMargins frame(w.geometry().left() - w.frameGeometry().left(), w.geometry().top() - w.frameGeometry().top(),
                         w.frameGeometry().right() - w.geometry().right(),
                         w.frameGeometry().bottom() - w.geometry().bottom());
    QVERIFY2(area.contains(kept.marginsAdded(frame)), qPrintable(normPos));
    // Saving stores the rectangle the window would come back to: its framed size centred in the
    // area, rather than the off-screen position.
    QCOMPARE(kept.marginsAdded(frame).center(), area.center());
}

void TestPlacement::garbageFileStillOpensWindow()
{
    QByteArray garbage;
    // 37 shares no factor with 256, so every byte value appears across each run of 256 bytes. A
    // section with unreadable values and an unclosed header follows.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 37 + 11) % 256));
    garbage.append("\n[Servis Ana Form]\nFlags=\xFF\xFE\nShowCmd=abc\nNormPos=\x01,\x02,zz\n[Servis Ana Form\n");
    QVERIFY(writeBytes(iniPath(), garbage));

    QDialog w;
    w.resize(333, 222);
    // KeepPlacement returns the keeper object, whose section() reports the name it was given.
    auto* keeper = KeepPlacement(&w, kSection);
    QCOMPARE(keeper->section(), kSection);
    Msg::Script script;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.isVisible());
    // Nothing usable was read, so the dialog keeps its designed size and shows no message.
    QCOMPARE(w.size(), QSize(333, 222));
    QVERIFY(!w.isMaximized());
    QVERIFY(script.shown().isEmpty());

    // Closing writes a clean section over the damaged one.
    w.reject();
    QVERIFY(script.shown().isEmpty());
    const IniFile ini = readIni();
    QCOMPARE(ini.readInteger(kSection, QStringLiteral("ShowCmd"), -1), 1);
    // The rewritten section holds numeric values, and none of the damaged "zz" text survives.
    QVERIFY(!ini.readString(kSection, QStringLiteral("NormPos")).contains(QLatin1String("zz")));
}

void TestPlacement::badValues_data()
{
    // Each row must leave the dialog at its designed 333x222, not maximised, with no message. The
    // 3000x2000 rectangle in the off-screen test is clamped, whereas a 100000-square one here is
    // ignored. 99999999999 does not fit a 32-bit int.
    QTest::addColumn<QString>("body");
    QTest::newRow("empty section") << QString();
    QTest::newRow("absurd size") << QStringLiteral("ShowCmd=1\nNormPos=0,0,100000,100000\n");
    QTest::newRow("absurd coordinates") << QStringLiteral("ShowCmd=1\nNormPos=2000000000,0,2000000300,200\n");
    QTest::newRow("right before left") << QStringLiteral("ShowCmd=1\nNormPos=500,500,100,100\n");
    QTest::newRow("empty rectangle") << QStringLiteral("ShowCmd=1\nNormPos=100,100,100,100\n");
    QTest::newRow("three numbers") << QStringLiteral("ShowCmd=1\nNormPos=1,2,3\n");
    QTest::newRow("five numbers") << QStringLiteral("ShowCmd=1\nNormPos=1,2,300,400,5\n");
    QTest::newRow("words") << QStringLiteral("ShowCmd=bir\nFlags=iki\nPixelsPerInch=üç\nNormPos=a,b,c,d\n");
    QTest::newRow("empty values") << QStringLiteral("Flags=\nShowCmd=\nPixelsPerInch=\nMinMaxPos=\nNormPos=\n");
    QTest::newRow("overflowing numbers") << QStringLiteral("ShowCmd=99999999999\nNormPos=99999999999,0,1,1\n");
}

void TestPlacement::badValues()
{
    QFETCH(QString, body);
    writeSection(kSection, body);
    QDialog w;
    w.resize(333, 222);
    Msg::Script script;
    RestorePlacement(&w, kSection);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(script.shown().isEmpty());
    QCOMPARE(w.size(), QSize(333, 222));
    QVERIFY(!w.isMaximized());
}

void TestPlacement::missingFileAndSectionKeepDesign()
{
    Msg::Script script;
    {
        QDialog w;
        w.resize(310, 210);
        RestorePlacement(&w, kSection); // no file
        QCOMPARE(w.size(), QSize(310, 210));
        QVERIFY(!QFile::exists(iniPath())); // restoring creates nothing
    }
    // Only a different window's section exists, so this window's restore finds nothing. The stored
    // maximised state must not leak across.
    writeSection(QStringLiteral("Başka Pencere"), QStringLiteral("ShowCmd=3\nNormPos=1,1,101,101\n"));
    {
        QDialog w;
        w.resize(310, 210);
        RestorePlacement(&w, kSection); // no section
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), QSize(310, 210));
        QVERIFY(!w.isMaximized());
    }
    QVERIFY(script.shown().isEmpty());
}

void TestPlacement::withoutSectionCentredOverOwner_data()
{
    QTest::addColumn<QRect>("owner"); // empty: no owner
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("stored"); // false: a window without a section of its own
    QTest::newRow("over the owner") << QRect(100, 80, 600, 500) << QSize(300, 200) << true;
    QTest::newRow("owner near the edge") << QRect(0, 0, 260, 180) << QSize(300, 200) << true;
    QTest::newRow("no owner") << QRect() << QSize(300, 200) << true;
    QTest::newRow("not stored, over the owner") << QRect(100, 80, 600, 500) << QSize(300, 200) << false;
    QTest::newRow("not stored, no owner") << QRect() << QSize(300, 200) << false;
}

// The expected place is the design size centred on the owner's frame, or on the area when there is
// no owner, then passed through FitInto with no frame. That pulls a dialog back on screen when
// centring over an owner at the corner would push it off.
void TestPlacement::withoutSectionCentredOverOwner()
{
    QFETCH(QRect, owner);
    QFETCH(QSize, size);
    QFETCH(bool, stored);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    if (owner.isValid()) {
        main.setGeometry(owner);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
    }
    // A dialog opened over the owner, then another one after it closed: both
    // come up in the same place.
    for (int round = 0; round < 2; ++round) {
        QDialog w(owner.isValid() ? &main : nullptr);
        w.resize(size);
        KeepPlacement(&w, stored ? kSection : QString());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), size);
        QVERIFY(area.contains(w.frameGeometry()));
        QRect expected(QPoint(), size);
        expected.moveCenter(owner.isValid() ? main.frameGeometry().center() : area.center());
        expected = placement::FitInto(expected, area).rect;
        QCOMPARE(w.geometry(), expected);
        w.hide();
        // The file is written only when the keeper has a section name. With an empty name, nothing
        // is saved.
        QCOMPARE(QFile::exists(iniPath()), stored);
        QFile::remove(iniPath()); // the next one has no stored placement either
    }
}

void TestPlacement::unreadableFileReported()
{
    // A folder under the settings file's name makes the file both unreadable and unwritable.
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("Ayarlar.ini")));
    QDialog w;
    w.resize(300, 200);
    KeepPlacement(&w, kSection);
    // The Script is created after KeepPlacement but before show, because reading happens at show.
    // The first box is therefore captured.
    Msg::Script script;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.isVisible());
    QCOMPARE(w.size(), QSize(300, 200));
    // A folder is no settings file: said once, and read as no file.
    QCOMPARE(script.shown().size(), 1);
    const Msg::Shown& box = script.shown().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.caption, QString(".::!::."));
    QVERIFY(box.text.contains(QLatin1String("Ayarlar.ini")));
    QVERIFY(box.text.endsWith(QLatin1Char('.')));

    // Closing cannot write over the folder: that failure is reported, and the
    // window still closes.
    w.reject();
    QVERIFY(!w.isVisible());
    QCOMPARE(script.shown().size(), 2);
    QCOMPARE(script.shown().at(1).icon, QMessageBox::Critical);
}

void TestPlacement::unwritableFileReported()
{
    // The settings folder does not exist. Reading treats this like a missing file and stays
    // silent. Saving does not create the folder, so it fails and shows one Critical box with the
    // program title and only Ok.
    SetSettingsDir(dir_->filePath(QStringLiteral("olmayan/klasör")));
    QDialog w;
    w.resize(300, 200);
    KeepPlacement(&w, kSection);
    Msg::Script script;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(script.shown().isEmpty()); // a missing file reads as empty
    w.close();
    QVERIFY(!w.isVisible());
    QCOMPARE(script.shown().size(), 1);
    const Msg::Shown& box = script.shown().first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.caption, ApplicationTitle());
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(box.text.contains(QLatin1String("Ayarlar.ini")));
}

void TestPlacement::otherSectionsKept()
{
    // A save rewrites only its own section. The leading comment, other sections and unknown keys
    // such as "Ek" stay in place, and in order. A new section is appended at the end. ShowCmd
    // changes from 3 to 1 because the window is normal.
    QVERIFY(writeBytes(iniPath(), QStringLiteral("; elle yazıldı\n[Özel Rapor]\nSütun=1\n\n[Servis Ana Form]\n"
                                                 "Flags=0\nShowCmd=3\nNormPos=1,1,201,201\nEk=değer\n")
                                      .toUtf8()));
    QWidget w;
    w.setGeometry(40, 50, 250, 150);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    SavePlacement(&w, kSection);
    SavePlacement(&w, QStringLiteral("Cari Kartı"));
    const IniFile ini = readIni();
    QCOMPARE(ini.sections(), QStringList({QStringLiteral("Özel Rapor"), kSection, QStringLiteral("Cari Kartı")}));
    QCOMPARE(ini.readString(QStringLiteral("Özel Rapor"), QStringLiteral("Sütun")), QStringLiteral("1"));
    QCOMPARE(ini.readString(kSection, QStringLiteral("Ek")), QStringLiteral("değer"));
    QCOMPARE(ini.readInteger(kSection, QStringLiteral("ShowCmd"), -1), 1);
    QVERIFY(ini.toText().startsWith(QStringLiteral("; elle yazıldı\n")));
}

void TestPlacement::keeperRestoresOnShowAndSavesOnClose()
{
    // NormPos 50,60,450,360 means 400x300 at 50,60. KeepPlacement leaves the size alone until
    // show.
    writeSection(QStringLiteral("Cari Kartı"), QStringLiteral("Flags=0\nShowCmd=1\nPixelsPerInch=96\n"
                                                              "MinMaxPos=-1,-1,-1,-1\nNormPos=50,60,450,360\n"));
    Window w;
    w.resize(100, 100);
    KeepPlacement(&w, QStringLiteral("Cari Kartı"));
    QCOMPARE(w.size(), QSize(100, 100)); // not before show
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.geometry(), QRect(50, 60, 400, 300));
    // Restored before the window's own show handling.
    QCOMPARE(w.geometryInShowEvent, QRect(50, 60, 400, 300));

    // After the move, closing must save 70,80,420,330, which is 350x250 at 70,80 in the
    // exclusive-edge form.
    w.setGeometry(70, 80, 350, 250);
    QTRY_COMPARE(w.geometry(), QRect(70, 80, 350, 250));
    Msg::Script script;
    QVERIFY(w.close());
    QVERIFY(script.shown().isEmpty());
    QCOMPARE(readIni().readString(QStringLiteral("Cari Kartı"), QStringLiteral("NormPos")),
             QStringLiteral("70,80,420,330"));
}

void TestPlacement::keeperRefusedCloseSavesNothing()
{
    Window w;
    w.setGeometry(50, 60, 300, 200);
    KeepPlacement(&w, QStringLiteral("Servis İşlemleri"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A refused close must not save: the file is not created at all. The accepted close that
    // follows writes the section.
    w.refuseClose = true;
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QVERIFY(!QFile::exists(iniPath()));
    w.refuseClose = false;
    QVERIFY(w.close());
    QVERIFY(readIni().sectionExists(QStringLiteral("Servis İşlemleri")));
}

void TestPlacement::keeperSavesOnAcceptAndOnDestruction()
{
    {
        Window w;
        w.setGeometry(50, 60, 300, 200);
        KeepPlacement(&w, QStringLiteral("Sorun Tanımlama"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // accept() saves just as closing does, giving "50,60,350,260" for 300x200 at 50,60.
        w.accept();
    }
    QCOMPARE(readIni().readString(QStringLiteral("Sorun Tanımlama"), QStringLiteral("NormPos")),
             QStringLiteral("50,60,350,260"));
    {
        auto* w = new Window;
        w->setGeometry(55, 65, 310, 210);
        KeepPlacement(w, QStringLiteral("Sonuç Tanımlama"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Destroying a visible window also saves, giving "55,65,365,275" for 310x210 at 55,65.
        delete w; // destroyed while shown
    }
    QCOMPARE(readIni().readString(QStringLiteral("Sonuç Tanımlama"), QStringLiteral("NormPos")),
             QStringLiteral("55,65,365,275"));
    {
        // Never shown: nothing to save.
        Window w;
        // A keeper on a window that was never shown writes no section.
        KeepPlacement(&w, QStringLiteral("Hiç Gösterilmedi"));
    }
    QVERIFY(!readIni().sectionExists(QStringLiteral("Hiç Gösterilmedi")));
}

void TestPlacement::keeperTwoWindows()
{
    // Every opening is a fresh window that starts at the stored placement.
    for (int round = 0; round < 2; ++round) {
        Window w;
        w.resize(200, 100);
        KeepPlacement(&w, QStringLiteral("Teknik Servis İstek Formu"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (round == 0) {
            w.setGeometry(80, 90, 360, 270);
            QTRY_COMPARE(w.geometry(), QRect(80, 90, 360, 270));
        } else {
            // The second, fresh window must start where the first one was left when it was
            // rejected.
            QCOMPARE(w.geometry(), QRect(80, 90, 360, 270));
        }
        w.reject();
    }
}

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
