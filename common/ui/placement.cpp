#include "common/ui/placement.h"

#include "common/core/inifile.h"
#include "common/core/utils.h"
#include "common/ui/messages.h"

#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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

Fitted FitInto(const QRect& rect, const QRect& area)
{
    Fitted fitted;
    if (area.contains(rect)) {
        fitted.rect = rect;
        return fitted;
    }
    fitted.maximised = rect.width() > area.width() || rect.height() > area.height();
    fitted.rect = QRect(QPoint(), rect.size().boundedTo(area.size()));
    fitted.rect.moveCenter(area.center());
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

Fitted Fit(const QRect& rect)
{
    Fitted kept;
    kept.rect = rect;
    if (!rect.isValid())
        return kept;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().contains(rect))
            return kept;
    QScreen* screen = screenOf(rect);
    return screen ? FitInto(rect, screen->availableGeometry()) : kept;
}

QRect FitOnScreen(const QRect& rect)
{
    return Fit(rect).rect;
}

} // namespace placement

void RestorePlacement(QWidget* w, const QString& section)
{
    if (!w)
        return;
    IniFile ini;
    placement::Stored stored;
    if (loadSettings(ini))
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
    placement::Fitted fitted;
    if (stored.normal.isValid()) {
        // The stored rectangle goes whole onto a screen: centred when it is
        // not there, maximised when it is larger.
        fitted = placement::Fit(QRect(stored.normal.topLeft(), atLeastLaidOut(stored.normal.size())));
        w->setGeometry(fitted.rect);
    } else {
        // The designed size, centred over the owner's window (the screen when
        // there is none) and whole on the screen, unless the window was given
        // a position of its own; a window larger than its screen opens
        // maximised there. Placed here rather than left to the system, which
        // put a dialog opened just after another one closed at the screen's
        // corner now and then.
        const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        if (owner && !owner->isVisible())
            owner = nullptr;
        QScreen* screen = owner && owner->screen() ? owner->screen() : w->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            QRect rect(w->geometry().topLeft(), atLeastLaidOut(w->size()));
            if (!w->testAttribute(Qt::WA_Moved))
                rect.moveCenter(owner ? owner->frameGeometry().center() : area.center());
            fitted = placement::FitInto(rect, area);
            if (fitted.rect != w->geometry())
                w->setGeometry(fitted.rect);
        }
    }
    if (maximised || fitted.maximised)
        w->setWindowState(others | Qt::WindowMaximized);
}

void SavePlacement(QWidget* w, const QString& section)
{
    if (!w)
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

bool PlacementKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && !event->spontaneous()) {
        if (event->type() == QEvent::Show) {
            if (!restored_)
                restore();
            savedSinceShow_ = false;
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
