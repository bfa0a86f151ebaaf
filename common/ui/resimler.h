#pragma once
// The pictures of the main window, its navigation items and the about box,
// drawn with QPainter so that the program needs no image files.
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// The icon of a navigation item, by a short name: "servis", "cari",
// "eleman", "sorun", "istek", "cikis", "perrapor", "musrapor", "encok",
// "yedek", "carikod", "hakkinda", "web", "eposta". An unknown name gives an
// empty icon.
QIcon MenuIcon(const QString& name);

// The program's own icon (the one the desktop menu shows), the icon of every
// window: built into the program from package/icons.
QIcon ProgramIcon();
// The name of the program's desktop entry and icon in the desktop's menu.
QString DesktopId(); // "tr.com.bemara.TeknikServis"

// The house picture (a monitor with a gear on its screen) drawn into the
// rectangle, keeping its proportions (4:3), centred.
void DrawServisResmi(QPainter& p, const QRectF& rect);
// The house picture as a transparent pixmap of the given logical size.
QPixmap ServisResmi(const QSize& size, qreal devicePixelRatio = 1.0);
