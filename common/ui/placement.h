#pragma once
// The window placement store: one section per window in "Ayarlar.ini"
// in the program's data folder (beside the executable, or the user's folder
// for an installed program), with the keys
//   Flags          0, or 2 (WPF_RESTORETOMAXIMIZED) when saved minimised from maximised
//   ShowCmd        1 normal, 2 minimised, 3 maximised
//   PixelsPerInch  the screen's logical dots per inch when saved
//   MinMaxPos      "%d,%d,%d,%d"; always written as -1,-1,-1,-1 (not tracked)
//   NormPos        "%d,%d,%d,%d": left, top, right, bottom of the normal
//                  (not maximised, not minimised) rectangle; right = left +
//                  width, bottom = top + height, the widget's geometry() (the
//                  client area, without the window frame).
//
// Restoring: a missing section leaves the designed placement. Missing keys,
// non-numbers and absurd rectangles (empty, or a side over 32767) keep the
// designed size and position. A window always comes up whole on a screen,
// frame and title bar included (the frame as the owner's window has it, before
// the window system has told the window's own): a stored rectangle not lying
// whole within a screen's available area is
// centred on the screen that holds the most of it (the primary one when none
// does), and one larger than that area opens maximised there, its normal
// rectangle shrunk to the area. A window without a stored rectangle keeps its
// designed size, centred over its owner's window (or the screen) unless the
// program gave it a position, and whole on the screen; one larger than its
// screen opens maximised there. ShowCmd 3 (or 2
// with Flags 2) restores maximised; 2 alone restores as normal, so a modal
// window never comes back minimised. PixelsPerInch is read but not applied
// (Qt scales by the device-pixel ratio itself).
//
// Saving: the position is the one the window system has (under X the
// program's own copy can be stale, see placement.cpp), and a rectangle whose
// frame begins off every screen (its title bar above or left of the screens)
// is kept as it would be restored, centred.
//
// A window without a section of its own (an empty section name) is placed as
// one without a stored rectangle, and nothing is saved for it.
//
// Failures to read or write the file are shown through Msg::ErrorReport (the
// general error report) and never stop the window.
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QWidget;
class IniFile;

// The folder of "Ayarlar.ini": DataDir() (common/core/utils.h); setting it
// sets DataDir(), and an empty text returns to its rule.
void SetSettingsDir(const QString& dir);
QString SettingsDir();
// SettingsDir() + "/Ayarlar.ini".
QString SettingsFilePath();

void RestorePlacement(QWidget* w, const QString& section);
// The placement of a window that keeps none, as RestorePlacement() gives one
// without a stored rectangle: its size, centred over its owner's window, whole
// on the screen with its frame, maximised when larger than the screen.
void PlaceOverOwner(QWidget* w);
void SavePlacement(QWidget* w, const QString& section);

// Restores the placement of a window when it is first shown (before the
// window's own show handling: install the keeper in the constructor), makes
// sure the window is where it was placed once it is on the screen (under X a
// window manager still placing it now and then left it at the screen's
// top-left corner, or the program's copy of its position there), and
// saves it when the window is hidden after an accepted close (close(),
// accept(), reject(), done()); a window destroyed while still shown saves when
// destroyed. The keeper is a child of the window.
class PlacementKeeper : public QObject
{
    Q_OBJECT
public:
    PlacementKeeper(QWidget* window, const QString& section);
    ~PlacementKeeper() override;

    QString section() const { return section_; }
    void restore();
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    QString section_;
    bool checkPlaced();

    bool restored_ = false;
    bool checkPosition_ = false;
    QRect placed_;
    bool savedSinceShow_ = true; // nothing to save before the first show
};

// Creates a PlacementKeeper for the window (owned by it) and returns it.
PlacementKeeper* KeepPlacement(QWidget* window, const QString& section);

namespace placement {

// The stored values of one section, as read; for tests and tools.
struct Stored
{
    bool hasSection = false;
    int flags = 0;
    int showCmd = 1;
    int pixelsPerInch = 96;
    QRect normal; // invalid when missing or unusable
};

// Reads one section of an ini already loaded.
Stored Read(const IniFile& ini, const QString& section);

// Where a window goes on a screen of the available area: its rectangle when it
// lies whole in the area together with its frame (the margins the window
// system adds around the client area: title bar, borders); otherwise centred
// in the area, and maximised (its normal rectangle shrunk to the area) when it
// is larger than the area.
struct Fitted
{
    QRect rect;
    bool maximised = false;
};
Fitted FitInto(const QRect& rect, const QRect& area, const QMargins& frame = QMargins());

// The same on the screens: kept when it lies whole on one of them; otherwise
// fitted into the one holding the most of it (the primary one when none does).
Fitted Fit(const QRect& rect, const QMargins& frame = QMargins());
QRect FitOnScreen(const QRect& rect);

} // namespace placement
