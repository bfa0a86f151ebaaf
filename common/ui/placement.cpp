#include "common/ui/placement.h"

#include "common/core/inifile.h"
#include "common/core/utils.h"
#include "common/ui/messages.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

const QString kFlags = QStringLiteral("Flags");
const QString kShowCmd = QStringLiteral("ShowCmd");
const QString kPixelsPerInch = QStringLiteral("PixelsPerInch");
const QString kMinMaxPos = QStringLiteral("MinMaxPos");
const QString kNormPos = QStringLiteral("NormPos");

constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;
constexpr int kRestoreToMaximized = 2; // WPF_RESTORETOMAXIMIZED
constexpr int kMaxSide = 32767;
constexpr int kMaxCoordinate = 1000000;

// Loads the settings file; false (after the general error report) when it
// exists but cannot be read.
bool loadSettings(IniFile& ini)
{
    ini.setPath(SettingsFilePath());
    if (ini.load())
        return true;
    Msg::ErrorReport(
        QStringLiteral("\"%1\" dosyası okunamadı: %2").arg(QDir::toNativeSeparators(ini.path()), ini.errorString()));
    return false;
}

// The frame the window system puts around a window: the margins between its
// frame and its client area.
QMargins frameOf(const QWidget* w)
{
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

// The frame a window about to be shown will get, before the window system has
// told: its own when it was shown before, otherwise that of its owner's
// window, otherwise that of another window of the program already showing.
QMargins expectedFrameOf(const QWidget* w, const QWidget* owner)
{
    if (const QWindow* handle = w->windowHandle(); handle && handle->isVisible())
        return frameOf(w);
    if (owner && owner->isVisible())
        return frameOf(owner);
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != w && other->isVisible() && other->isWindow() && !other->isMinimized())
            return frameOf(other);
    return QMargins();
}

// Where the window system has the window's client area's top-left corner now.
// Under X the program's own copy of a top-level window's position can be
// stale: a window manager that puts a frame around the window reports its
// position relative to that frame while it is still placing it, and the
// correction may never come, so the copy says the top-left corner of the
// screen while the window sits elsewhere. The X server is asked instead.
// With viewableOnly, only once the window is really on the screen (mapped,
// and its frame too): before that the window manager may still be placing it.
std::optional<QPoint> systemPosition(const QWidget* w, bool viewableOnly = false)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !w->testAttribute(Qt::WA_WState_Created) || !w->internalWinId())
        return std::nullopt;
    xcb_connection_t* c = x11->connection();
    const auto window = static_cast<xcb_window_t>(w->internalWinId());
    if (viewableOnly) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!viewable)
            return std::nullopt;
    }
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!geometry)
        return std::nullopt;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    if (!at)
        return std::nullopt;
    const QPoint native(at->dst_x, at->dst_y);
    std::free(at);
    const qreal ratio = w->devicePixelRatioF() > 0 ? w->devicePixelRatioF() : 1.0;
    return QPoint(qRound(native.x() / ratio), qRound(native.y() / ratio));
}

// Asks the window system to put the window's client area's top-left corner
// at the point, whatever the program's copy of its position says.
void moveOnSystem(const QWidget* w, const QPoint& at)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !w->internalWinId())
        return;
    const qreal ratio = w->devicePixelRatioF() > 0 ? w->devicePixelRatioF() : 1.0;
    const uint32_t values[] = {uint32_t(qRound(at.x() * ratio)), uint32_t(qRound(at.y() * ratio))};
    xcb_configure_window(x11->connection(), static_cast<xcb_window_t>(w->internalWinId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(x11->connection());
}

} // namespace

void SetSettingsDir(const QString& dir)
{
    SetDataDir(dir);
}

QString SettingsDir()
{
    return DataDir();
}

QString SettingsFilePath()
{
    return SettingsDir() + QStringLiteral("/Ayarlar.ini");
}

namespace placement {

Stored Read(const IniFile& ini, const QString& section)
{
    Stored stored;
    if (!ini.sectionExists(section))
        return stored;
    stored.hasSection = true;
    stored.flags = ini.readInteger(section, kFlags, 0);
    stored.showCmd = ini.readInteger(section, kShowCmd, kShowNormal);
    stored.pixelsPerInch = ini.readInteger(section, kPixelsPerInch, 96);

    const QStringList parts = ini.readString(section, kNormPos).split(QLatin1Char(','));
    if (parts.size() == 4) {
        int v[4];
        bool allOk = true;
        for (int i = 0; i < 4 && allOk; ++i) {
            bool ok = false;
            v[i] = IniFile::parseInteger(parts[i], &ok);
            allOk = ok && v[i] > -kMaxCoordinate && v[i] < kMaxCoordinate;
        }
        if (allOk) {
            const int width = v[2] - v[0];
            const int height = v[3] - v[1];
            if (width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide)
                stored.normal = QRect(v[0], v[1], width, height);
        }
    }
    return stored;
}

Fitted FitInto(const QRect& rect, const QRect& area, const QMargins& frame)
{
    Fitted fitted;
    const QRect outer = rect.marginsAdded(frame);
    if (area.contains(outer)) {
        fitted.rect = rect;
        return fitted;
    }
    fitted.maximised = outer.width() > area.width() || outer.height() > area.height();
    QRect placed(QPoint(), outer.size().boundedTo(area.size()));
    placed.moveCenter(area.center());
    fitted.rect = placed.marginsRemoved(frame);
    return fitted;
}

namespace {

// The screen holding the most of the rectangle; the primary one when none
// holds any of it.
QScreen* screenOf(const QRect& rect)
{
    QScreen* best = QGuiApplication::primaryScreen();
    qint64 most = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect common = rect.intersected(screen->availableGeometry());
        const qint64 size = common.isValid() ? qint64(common.width()) * common.height() : 0;
        if (size > most) {
            most = size;
            best = screen;
        }
    }
    return best;
}

} // namespace

Fitted Fit(const QRect& rect, const QMargins& frame)
{
    Fitted kept;
    kept.rect = rect;
    if (!rect.isValid())
        return kept;
    const QRect outer = rect.marginsAdded(frame);
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().contains(outer))
            return kept;
    QScreen* screen = screenOf(outer);
    return screen ? FitInto(rect, screen->availableGeometry(), frame) : kept;
}

QRect FitOnScreen(const QRect& rect)
{
    return Fit(rect).rect;
}

} // namespace placement

namespace {

// The window's size, centred over the owner's window (the screen when there
// is none) and whole on the screen with its frame, unless the window was given
// a position of its own.
placement::Fitted placeOverOwner(QWidget* w, const QWidget* owner, const QMargins& frame)
{
    placement::Fitted fitted;
    QScreen* screen = owner && owner->screen() ? owner->screen() : w->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return fitted;
    const QRect area = screen->availableGeometry();
    // Never smaller than the window's layout lets it be.
    QRect rect(w->geometry().topLeft(), w->size().expandedTo(w->minimumSize()).expandedTo(w->minimumSizeHint()));
    if (!w->testAttribute(Qt::WA_Moved))
        rect.moveCenter(owner ? owner->frameGeometry().center() : area.center());
    fitted = placement::FitInto(rect, area, frame);
    if (fitted.rect != w->geometry())
        w->setGeometry(fitted.rect);
    return fitted;
}

} // namespace

void RestorePlacement(QWidget* w, const QString& section)
{
    if (!w)
        return;
    IniFile ini;
    placement::Stored stored;
    // Without a section nothing is stored: the window is only placed.
    if (!section.isEmpty() && loadSettings(ini))
        stored = placement::Read(ini, section);

    const bool maximised =
        stored.hasSection && (stored.showCmd == kShowMaximized ||
                              (stored.showCmd == kShowMinimized && (stored.flags & kRestoreToMaximized)));
    const Qt::WindowStates others =
        w->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen);
    if (stored.hasSection && w->windowState() != others)
        w->setWindowState(others);
    // Never smaller than the window's layout lets it be.
    const auto atLeastLaidOut = [w](QSize size) {
        return size.expandedTo(w->minimumSize()).expandedTo(w->minimumSizeHint());
    };
    const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (owner && !owner->isVisible())
        owner = nullptr;
    // The window and its frame (title bar, borders) come up whole.
    const QMargins frame = expectedFrameOf(w, owner);
    placement::Fitted fitted;
    if (stored.normal.isValid()) {
        // The stored rectangle goes whole onto a screen: centred when it is
        // not there, maximised when it is larger.
        fitted = placement::Fit(QRect(stored.normal.topLeft(), atLeastLaidOut(stored.normal.size())), frame);
        w->setGeometry(fitted.rect);
    } else {
        // The designed size, centred over the owner's window (the screen when
        // there is none) and whole on the screen, unless the window was given
        // a position of its own; a window larger than its screen opens
        // maximised there. Placed here rather than left to the system, which
        // put a dialog opened just after another one closed at the screen's
        // corner now and then.
        fitted = placeOverOwner(w, owner, frame);
    }
    if (maximised || fitted.maximised)
        w->setWindowState(others | Qt::WindowMaximized);
}

void PlaceOverOwner(QWidget* w)
{
    if (!w)
        return;
    const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (owner && !owner->isVisible())
        owner = nullptr;
    if (placeOverOwner(w, owner, expectedFrameOf(w, owner)).maximised)
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

void SavePlacement(QWidget* w, const QString& section)
{
    if (!w || section.isEmpty())
        return;
    IniFile ini;
    if (!loadSettings(ini))
        return;

    const Qt::WindowStates state = w->windowState();
    int showCmd = kShowNormal;
    if (state & Qt::WindowMinimized)
        showCmd = kShowMinimized;
    else if (state & (Qt::WindowMaximized | Qt::WindowFullScreen))
        showCmd = kShowMaximized;
    const int flags = (state & Qt::WindowMinimized) && (state & (Qt::WindowMaximized | Qt::WindowFullScreen))
                          ? kRestoreToMaximized
                          : 0;
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const int ppi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
    QRect normal = w->normalGeometry();
    if (!normal.isValid())
        normal = w->geometry();
    if (showCmd == kShowNormal)
        if (const std::optional<QPoint> at = systemPosition(w))
            normal.moveTopLeft(*at);
    // A rectangle whose frame begins off every screen (its title bar above
    // or left of it) is kept as it would come back: whole, centred.
    const QMargins frame = frameOf(w);
    const QPoint frameCorner = normal.topLeft() - QPoint(frame.left(), frame.top());
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (std::none_of(screens.begin(), screens.end(),
                     [&frameCorner](const QScreen* s) { return s->availableGeometry().contains(frameCorner); }))
        normal = placement::Fit(normal, frame).rect;

    ini.writeInteger(section, kFlags, flags);
    ini.writeInteger(section, kShowCmd, showCmd);
    ini.writeInteger(section, kPixelsPerInch, ppi);
    ini.writeString(section, kMinMaxPos, QStringLiteral("-1,-1,-1,-1"));
    ini.writeString(section, kNormPos,
                    QStringLiteral("%1,%2,%3,%4")
                        .arg(normal.left())
                        .arg(normal.top())
                        .arg(normal.left() + normal.width())
                        .arg(normal.top() + normal.height()));
    if (!ini.save())
        Msg::ErrorReport(QStringLiteral("\"%1\" dosyasına yazılamadı: %2")
                             .arg(QDir::toNativeSeparators(ini.path()), ini.errorString()));
}

PlacementKeeper::PlacementKeeper(QWidget* window, const QString& section)
    : QObject(window), window_(window), section_(section)
{
    if (!window)
        return;
    if (window->isVisible()) {
        // Too late to restore without moving a window the user already sees.
        restored_ = true;
        savedSinceShow_ = false;
    }
    window->installEventFilter(this);
}

PlacementKeeper::~PlacementKeeper()
{
    // A window destroyed while shown (its destructor hides it first, which
    // normally saves already) saves here at the latest.
    if (window_ && !savedSinceShow_ && window_->isVisible())
        save();
}

void PlacementKeeper::restore()
{
    restored_ = true;
    RestorePlacement(window_, section_);
}

void PlacementKeeper::save()
{
    savedSinceShow_ = true;
    SavePlacement(window_, section_);
}

bool PlacementKeeper::checkPlaced()
{
    if (!window_ || !placed_.isValid() ||
        (window_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        return true;
    if (!qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return true; // only X is known to need it
    const std::optional<QPoint> at = systemPosition(window_, true);
    if (!at)
        return false; // not on the screen yet
    if (window_->geometry().topLeft() != placed_.topLeft()) {
        // The program's copy is stale: set again, the system keeps (or puts)
        // the window where it was placed, and the copy is right again.
        window_->setGeometry(QRect(placed_.topLeft(), window_->size()));
    } else if (*at != placed_.topLeft()) {
        // The copy is right but the window is not there: the system is told
        // again.
        moveOnSystem(window_, placed_.topLeft());
    }
    return true;
}

bool PlacementKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (checkPosition_ && event->type() == QEvent::Expose && window_ && watched == window_->windowHandle() &&
        window_->windowHandle()->isExposed())
        checkPosition_ = !checkPlaced();
    if (watched == window_ && !event->spontaneous()) {
        if (event->type() == QEvent::Show) {
            if (!restored_)
                restore();
            savedSinceShow_ = false;
            // Once the window is on the screen, it is checked to be where it
            // was placed (see checkPlaced()).
            if (QWindow* handle = window_->windowHandle()) {
                handle->installEventFilter(this);
                placed_ = window_->geometry();
                checkPosition_ = true;
            }
        } else if (event->type() == QEvent::Hide) {
            // Hidden after an accepted close, accept(), reject() or done().
            if (!savedSinceShow_)
                save();
        }
    }
    return QObject::eventFilter(watched, event);
}

PlacementKeeper* KeepPlacement(QWidget* window, const QString& section)
{
    return new PlacementKeeper(window, section);
}
