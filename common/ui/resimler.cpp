/*
 * Draws the program's pictures in code instead of loading image files. Each navigation icon is a
 * function that paints on a 48 x 48 design square. A static table looks these functions up by
 * short name, and renderIcon scales the square to each pixel size, so MenuIcon can fill one QIcon
 * with several sizes. The house picture is drawn on a 200 x 150 design and scaled evenly into any
 * rectangle by DrawServisResmi, which ServisResmi uses to fill a transparent pixmap at a device
 * pixel ratio. Shared helpers supply round-capped pens, vertical gradients, a gear outline and a
 * person figure, while ProgramIcon alone reads embedded resource files.
 */
#include "common/ui/resimler.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <functional>
#include <map>

namespace {

// The colours of the house.
const QColor kNavy(24, 62, 112);
const QColor kBlue(44, 120, 170);
const QColor kLightBlue(120, 178, 226);
const QColor kOrange(240, 150, 40);
const QColor kGreen(70, 160, 80);
const QColor kRed(210, 60, 50);
const QColor kGold(236, 186, 48);
const QColor kPaper(252, 252, 248);
const QColor kInk(60, 70, 84);

// Every stroke in the drawings uses round caps and joins. The width is in design units, so it
// shrinks or grows with the painter's scale along with the shapes.
QPen outline(const QColor& c, qreal width = 1.6)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The gradient runs in the painter's current coordinates, so callers pass the same y range as the
// shape it fills. For example, vertical(9, 19, ...) covers the calendar band that lies between y 9
// and 19.
QLinearGradient vertical(qreal top, qreal bottom, const QColor& from, const QColor& to)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

// A gear of the given number of teeth around a centre.
QPainterPath gearPath(const QPointF& centre, qreal outer, qreal inner, int teeth, qreal hole)
{
    QPainterPath path;
    // Each tooth takes four points: i % 4 of 0 or 1 sits on the outer radius, and 2 or 3 on the
    // inner one. With 10 teeth there are 40 points 9 degrees apart, so each tooth top and each gap
    // spans one 9-degree step, joined by sloped flanks.
    const int steps = teeth * 4;
    for (int i = 0; i < steps; ++i) {
        const qreal a = 2 * M_PI * i / steps;
        const qreal r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        const QPointF pt(centre.x() + r * qCos(a), centre.y() + r * qSin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    // The hole is a second subpath. Under OddEvenFill, the area inside both the ellipse and the
    // toothed outline is left unfilled, so the gear has an open centre.
    path.addEllipse(centre, hole, hole);
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

// A person: a head and rounded shoulders.
void drawPerson(QPainter& p, const QPointF& at, qreal scale, const QColor& shirt)
{
    // The figure is designed around the origin. The head spans y -14.5 to -1.5 and the shoulders
    // run from -1 down to 12, so at marks the neck. At scale 1.55 in drawEleman, the figure
    // reaches from y 5.5 to about 46.6. The save/restore pair gives the caller back its own
    // transform, pen and brush.
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    p.setPen(outline(shirt.darker(140), 1.2));
    p.setBrush(QColor(246, 206, 166));
    p.drawEllipse(QPointF(0, -8), 6.5, 6.5);
    QPainterPath body;
    body.moveTo(-12, 12);
    body.cubicTo(-12, 2, -6, -1, 0, -1);
    body.cubicTo(6, -1, 12, 2, 12, 12);
    body.closeSubpath();
    p.setBrush(vertical(-1, 12, shirt.lighter(125), shirt));
    p.drawPath(body);
    p.restore();
}

// Calendar with a tick: the day's service calls.
void drawServis(QPainter& p)
{
    p.setPen(outline(kNavy));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(6, 9, 36, 33), 4, 4);
    p.setBrush(vertical(9, 19, kBlue.lighter(120), kBlue));
    QPainterPath head;
    // The header band is rounded only at the top. A rounded rect of height 10 is united with a
    // plain rect over its lower half (y 14 to 19), and simplified() merges the two into one
    // outline, so no seam is stroked between them.
    head.addRoundedRect(QRectF(6, 9, 36, 10), 4, 4);
    head.addRect(QRectF(6, 14, 36, 5));
    p.drawPath(head.simplified());
    p.setPen(outline(kInk, 2.2));
    p.drawLine(QPointF(15, 5), QPointF(15, 12));
    p.drawLine(QPointF(33, 5), QPointF(33, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(180, 190, 205));
    // The day cells form 3 rows of 5, placed 6 units apart from (10, 22). The last cell ends near
    // (37.6, 37.2), inside the page, which ends at x 42 and y 42.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 5; ++col)
            p.drawRect(QRectF(10 + col * 6, 22 + row * 6, 3.6, 3.2));
    // The tick is drawn after the cells so that it lies over them.
    p.setPen(outline(kGreen.darker(110), 4.2));
    p.drawPolyline(QPolygonF({QPointF(20, 31), QPointF(26, 37), QPointF(38, 24)}));
}

// Identity card: the customer card.
void drawCari(QPainter& p)
{
    p.setPen(outline(kNavy));
    p.setBrush(vertical(10, 40, kPaper, QColor(226, 234, 244)));
    p.drawRoundedRect(QRectF(3, 10, 42, 30), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // This uses the same top-only rounding as the calendar band, but the two shapes are filled
    // without a pen, so no seam needs merging away.
    p.drawRoundedRect(QRectF(3, 10, 42, 7), 3, 3);
    p.drawRect(QRectF(3, 14, 42, 3));
    drawPerson(p, QPointF(15, 29), 0.72, kBlue);
    p.setPen(outline(QColor(140, 150, 165), 2));
    p.drawLine(QPointF(26, 23), QPointF(40, 23));
    p.drawLine(QPointF(26, 29), QPointF(40, 29));
    p.drawLine(QPointF(26, 35), QPointF(35, 35));
}

// A technician with a hard hat: the service staff.
void drawEleman(QPainter& p)
{
    // The person is drawn first, so the hat and the wrench paint over the head and shoulder.
    drawPerson(p, QPointF(24, 28), 1.55, kBlue);
    p.setPen(outline(kGold.darker(140), 1.2));
    p.setBrush(vertical(6, 16, kGold.lighter(115), kGold));
    QPainterPath hat;
    hat.moveTo(13.5, 16);
    hat.cubicTo(13.5, 7, 34.5, 7, 34.5, 16);
    hat.closeSubpath();
    p.drawPath(hat);
    p.drawRoundedRect(QRectF(11, 15, 26, 3), 1.5, 1.5);
    // The wrench in the hand.
    p.setPen(outline(QColor(110, 118, 130), 3.2));
    p.drawLine(QPointF(31, 44), QPointF(41, 32));
    p.setBrush(Qt::NoBrush);
    p.setPen(outline(QColor(110, 118, 130), 2.6));
    // Arc angles are in sixteenths of a degree. The ring starts at -30 degrees and sweeps 260,
    // which leaves a 100-degree opening for the wrench's jaw.
    p.drawArc(QRectF(38, 27, 8, 8), -30 * 16, 260 * 16);
}

// Warning triangle: the problem types.
void drawSorun(QPainter& p)
{
    QPainterPath tri;
    tri.moveTo(24, 5);
    tri.lineTo(45, 42);
    tri.lineTo(3, 42);
    tri.closeSubpath();
    p.setPen(outline(QColor(170, 110, 10), 2));
    p.setBrush(vertical(5, 42, QColor(255, 214, 90), kOrange));
    p.drawPath(tri);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 40, 10));
    // The bar and the dot of the exclamation mark are centred on x 24, under the triangle's apex.
    p.drawRoundedRect(QRectF(21.6, 16, 4.8, 15), 2.2, 2.2);
    p.drawEllipse(QPointF(24, 36.2), 2.6, 2.6);
}

// A form with a folded corner: the service request form.
void drawIstek(QPainter& p)
{
    QPainterPath page;
    page.moveTo(9, 3);
    page.lineTo(31, 3);
    page.lineTo(40, 12);
    page.lineTo(40, 45);
    page.lineTo(9, 45);
    page.closeSubpath();
    p.setPen(outline(kNavy));
    p.setBrush(kPaper);
    p.drawPath(page);
    p.setBrush(QColor(210, 220, 235));
    p.drawPolygon(QPolygonF({QPointF(31, 3), QPointF(31, 12), QPointF(40, 12)}));
    p.setPen(outline(kBlue, 2.4));
    p.drawLine(QPointF(14, 12), QPointF(25, 12));
    p.setPen(outline(QColor(150, 160, 175), 1.8));
    for (int y = 19; y <= 37; y += 6)
        p.drawLine(QPointF(14, y), QPointF(35, y));
    // The pen that fills it in.
    p.save();
    // The pen is drawn in its own rotated frame. After moving to (35, 33) and turning 45 degrees,
    // its body runs from -14 to 2 along the new axis and the nib from 2 to 7. The save/restore
    // pair keeps the rotation out of later drawings.
    p.translate(35, 33);
    p.rotate(45);
    p.setPen(outline(QColor(120, 30, 20), 1));
    p.setBrush(kRed);
    p.drawRect(QRectF(-2.5, -14, 5, 16));
    p.setBrush(QColor(246, 206, 166));
    p.drawPolygon(QPolygonF({QPointF(-2.5, 2), QPointF(2.5, 2), QPointF(0, 7)}));
    p.restore();
}

// A red power button: leaving the program.
void drawCikis(QPainter& p)
{
    // The gradient's centre (20, 18) is up and to the left of the disc's centre (24, 24), so the
    // lighter colour falls toward the top left.
    QRadialGradient g(QPointF(20, 18), 26);
    g.setColorAt(0, kRed.lighter(135));
    g.setColorAt(1, kRed.darker(115));
    p.setPen(outline(kRed.darker(150), 1.4));
    p.setBrush(g);
    p.drawEllipse(QPointF(24, 24), 20, 20);
    p.setBrush(Qt::NoBrush);
    p.setPen(outline(Qt::white, 3.6));
    p.drawArc(QRectF(13, 14, 22, 22), 125 * 16, -250 * 16);
    p.drawLine(QPointF(24, 10), QPointF(24, 24));
}

// These are the axes shared by the chart icons, with the origin at (5, 43).
void drawAxes(QPainter& p)
{
    p.setPen(outline(kInk, 2));
    p.drawPolyline(QPolygonF({QPointF(5, 5), QPointF(5, 43), QPointF(44, 43)}));
}

// Bars are given as rects whose bottom edge sits on the axis at y 43; for example, (10, 26, 7, 17)
// ends at 26 + 17 = 43.
void drawBar(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(outline(c.darker(140), 1));
    p.setBrush(vertical(r.top(), r.bottom(), c.lighter(125), c));
    p.drawRect(r);
}

// Bar chart with a person: the staff reports.
void drawPerRapor(QPainter& p)
{
    drawAxes(p);
    drawBar(p, QRectF(10, 26, 7, 17), kBlue);
    drawBar(p, QRectF(20, 16, 7, 27), kGreen);
    drawBar(p, QRectF(30, 31, 7, 12), kOrange);
    drawPerson(p, QPointF(37, 13), 0.62, kNavy);
}

// Pie chart: the customer reports.
void drawMusRapor(QPainter& p)
{
    const QRectF r(5, 5, 38, 38);
    p.setPen(outline(Qt::white, 1.4));
    p.setBrush(kBlue);
    // The slices run from 90 to 240, from 240 to 320 and from 320 to 375 (that is, 15) degrees,
    // which fills 285 degrees. The orange slice from 15 to 90 completes the circle, but it is
    // drawn on the rect moved 2.5 right and 2.5 up, so it stands apart.
    p.drawPie(r, 90 * 16, 150 * 16);
    p.setBrush(kGreen);
    p.drawPie(r, 240 * 16, 80 * 16);
    p.setBrush(kGold);
    p.drawPie(r, 320 * 16, 55 * 16);
    p.setBrush(kOrange);
    p.drawPie(r.translated(2.5, -2.5), 15 * 16, 75 * 16);
}

// Trophy: the most frequent problems.
void drawEncok(QPainter& p)
{
    p.setPen(outline(kGold.darker(150), 1.4));
    p.setBrush(Qt::NoBrush);
    p.setPen(outline(kGold.darker(130), 3));
    // The handles are drawn before the cup, so the cup covers their inner ends. The left arc
    // sweeps 180 degrees counter-clockwise from the top, and the right arc sweeps 180 degrees
    // clockwise.
    p.drawArc(QRectF(4, 8, 14, 14), 90 * 16, 180 * 16);
    p.drawArc(QRectF(30, 8, 14, 14), 90 * 16, -180 * 16);
    QPainterPath cup;
    cup.moveTo(11, 6);
    cup.lineTo(37, 6);
    cup.cubicTo(37, 22, 31, 29, 24, 29);
    cup.cubicTo(17, 29, 11, 22, 11, 6);
    cup.closeSubpath();
    // The gradient runs across the cup's width, from x 11 to 37, from lighter on the left to
    // darker on the right.
    QLinearGradient g(11, 0, 37, 0);
    g.setColorAt(0, kGold.lighter(130));
    g.setColorAt(0.5, kGold);
    g.setColorAt(1, kGold.darker(120));
    p.setPen(outline(kGold.darker(150), 1.4));
    p.setBrush(g);
    p.drawPath(cup);
    p.drawRect(QRectF(21.5, 29, 5, 6));
    p.setBrush(QColor(120, 80, 40));
    p.drawRoundedRect(QRectF(13, 35, 22, 8), 2, 2);
    p.setPen(Qt::NoPen);
    // The half-transparent white ellipse gives the cup a shine.
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(QRectF(15, 9, 4, 9));
}

// Database with a down arrow: the backup.
void drawYedek(QPainter& p)
{
    const QColor body(110, 140, 180);
    p.setPen(outline(kNavy, 1.4));
    // The disks are drawn from the bottom one (i = 2, top 28) up to the top one (i = 0, top 8), so
    // each upper disk paints over the one below it. Each disk is a side wall from top + 4 to top +
    // 12, closed underneath by half an ellipse and covered by a lid ellipse from top to top + 8.
    for (int i = 2; i >= 0; --i) {
        const qreal top = 8 + i * 10;
        p.setBrush(vertical(top, top + 12, body.lighter(120), body));
        QPainterPath disk;
        disk.moveTo(4, top + 4);
        disk.lineTo(4, top + 12);
        // Starting at 180 degrees and sweeping 180 traces the lower half of the ellipse, from its
        // left end to its right end.
        disk.arcTo(QRectF(4, top + 8, 30, 8), 180, 180);
        disk.lineTo(34, top + 4);
        disk.closeSubpath();
        p.drawPath(disk);
        p.setBrush(body.lighter(150));
        p.drawEllipse(QRectF(4, top, 30, 8));
    }
    p.setPen(outline(kGreen.darker(140), 1.2));
    p.setBrush(kGreen);
    // The shaft spans x 35 to 43, from y 22 down to 33. There the head widens out to 31 and 47 and
    // comes to a tip at (39, 44).
    p.drawPolygon(QPolygonF({QPointF(35, 22), QPointF(43, 22), QPointF(43, 33), QPointF(47, 33), QPointF(39, 44),
                             QPointF(31, 33), QPointF(35, 33)}));
}

// Two opposite arrows: the customer code change.
void drawCariKod(QPainter& p)
{
    // s mirrors the x offsets around 24. Pointing right, the shaft runs from 5 to 32 and the tip
    // is at 44; pointing left, the shaft runs from 43 to 16 and the tip is at 4.
    auto arrow = [&p](qreal y, bool right, const QColor& c) {
        p.setPen(outline(c.darker(140), 1.2));
        p.setBrush(c);
        const qreal s = right ? 1 : -1;
        const qreal x0 = 24 - s * 19;
        const qreal x1 = 24 + s * 8;
        const qreal tip = 24 + s * 20;
        p.drawPolygon(QPolygonF({QPointF(x0, y - 3.5), QPointF(x1, y - 3.5), QPointF(x1, y - 9), QPointF(tip, y),
                                 QPointF(x1, y + 9), QPointF(x1, y + 3.5), QPointF(x0, y + 3.5)}));
    };
    arrow(14, true, kBlue);
    arrow(34, false, kOrange);
}

// A shop front with a striped awning: the shop's own details.
void drawFirma(QPainter& p)
{
    // The building.
    p.setPen(outline(kNavy, 1.4));
    p.setBrush(vertical(14, 44, kPaper, QColor(226, 234, 244)));
    p.drawRect(QRectF(6, 16, 36, 28));
    // The awning, blue and white stripes with a scalloped edge.
    for (int i = 0; i < 6; ++i) {
        // Six stripes 6.67 wide, starting at x 4, span x 4 to about 44. Even stripes are blue and
        // odd ones paper.
        const qreal x = 4 + i * 6.67;
        p.setPen(outline(kNavy, 1.1));
        p.setBrush(i % 2 ? QBrush(kPaper) : QBrush(kBlue));
        QPainterPath stripe;
        stripe.moveTo(x, 6);
        stripe.lineTo(x + 6.67, 6);
        stripe.lineTo(x + 6.67, 16);
        // Sweeping -180 from angle 0 traces the lower half of a circle centred near y 16, so each
        // stripe ends in a scallop that hangs down to about y 19.4.
        stripe.arcTo(QRectF(x, 12.7, 6.67, 6.67), 0, -180);
        stripe.closeSubpath();
        p.drawPath(stripe);
    }
    // The door and the window.
    p.setPen(outline(kNavy, 1.2));
    // The door and the window share one gradient, set for y 26 to 44.
    p.setBrush(vertical(26, 44, kLightBlue, kBlue));
    p.drawRect(QRectF(11, 26, 10, 18));
    p.drawRect(QRectF(25, 25, 13, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawEllipse(QPointF(19, 36), 1.2, 1.2);
}

// Blue circle with an "i": the about box.
void drawHakkinda(QPainter& p)
{
    // As on the power button, the gradient's centre is offset toward the top left of the disc,
    // which gives a highlight there.
    QRadialGradient g(QPointF(18, 16), 28);
    g.setColorAt(0, kLightBlue);
    g.setColorAt(1, kBlue.darker(110));
    p.setPen(outline(kNavy, 1.4));
    p.setBrush(g);
    p.drawEllipse(QPointF(24, 24), 20, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(24, 14), 3.2, 3.2);
    p.drawRoundedRect(QRectF(21, 20, 6, 17), 2, 2);
}

// Globe: the web site.
void drawWeb(QPainter& p)
{
    QRadialGradient g(QPointF(18, 16), 28);
    g.setColorAt(0, QColor(150, 210, 250));
    g.setColorAt(1, kBlue);
    p.setPen(outline(kNavy, 1.4));
    p.setBrush(g);
    p.drawEllipse(QPointF(24, 24), 20, 20);
    p.setBrush(Qt::NoBrush);
    p.setPen(outline(QColor(255, 255, 255, 210), 1.4));
    // A narrow ellipse and a vertical line stand for the meridians. The two arcs are the lower
    // half of an ellipse above the equator (200 to 340 degrees) and the upper half of one below it
    // (20 to 160 degrees).
    p.drawEllipse(QPointF(24, 24), 8, 20);
    p.drawLine(QPointF(24, 4), QPointF(24, 44));
    p.drawLine(QPointF(4, 24), QPointF(44, 24));
    p.drawArc(QRectF(7, 6, 34, 14), 200 * 16, 140 * 16);
    p.drawArc(QRectF(7, 28, 34, 14), 20 * 16, 140 * 16);
}

// Envelope: the e-mail.
void drawEposta(QPainter& p)
{
    const QRectF r(4, 11, 40, 27);
    p.setPen(outline(kNavy, 1.4));
    p.setBrush(vertical(r.top(), r.bottom(), kPaper, QColor(222, 230, 242)));
    p.drawRoundedRect(r, 2.5, 2.5);
    p.setBrush(QColor(236, 240, 248));
    // The flap is a triangle from just inside the two top corners down to the envelope's centre at
    // (24, 27).
    p.drawPolygon(QPolygonF({r.topLeft() + QPointF(1, 1), QPointF(24, 27), r.topRight() + QPointF(-1, 1)}));
    p.setPen(outline(QColor(150, 160, 180), 1.2));
    p.drawLine(r.bottomLeft() + QPointF(1, -1), QPointF(19, 23));
    p.drawLine(r.bottomRight() + QPointF(-1, -1), QPointF(29, 23));
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(39, 12), 5, 5);
}

using Drawer = void (*)(QPainter&);

const std::map<QString, Drawer>& drawers()
{
    // The table is a function-local static, built once on first use. Its keys are the names that
    // MenuIcon accepts.
    static const std::map<QString, Drawer> table = {
        {QStringLiteral("servis"), drawServis},     {QStringLiteral("cari"), drawCari},
        {QStringLiteral("eleman"), drawEleman},     {QStringLiteral("sorun"), drawSorun},
        {QStringLiteral("istek"), drawIstek},       {QStringLiteral("cikis"), drawCikis},
        {QStringLiteral("perrapor"), drawPerRapor}, {QStringLiteral("musrapor"), drawMusRapor},
        {QStringLiteral("encok"), drawEncok},       {QStringLiteral("yedek"), drawYedek},
        {QStringLiteral("carikod"), drawCariKod},   {QStringLiteral("hakkinda"), drawHakkinda},
        {QStringLiteral("firma"), drawFirma},       {QStringLiteral("web"), drawWeb},
        {QStringLiteral("eposta"), drawEposta},
    };
    return table;
}

QPixmap renderIcon(Drawer draw, int side)
{
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // side / 48.0 maps the 48-unit design square onto the pixmap. At side 16 one unit is a third
    // of a pixel, and at 96 it is two pixels. The transparent fill leaves everything outside the
    // shapes see-through.
    p.scale(side / 48.0, side / 48.0);
    draw(p);
    return pm;
}

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    // The two sizes come from the resource system, and QIcon picks between them for each size
    // asked of it.
    for (const char* size : {"48", "256"})
        icon.addFile(QStringLiteral(":/icons/program-%1.png").arg(QLatin1String(size)));
    return icon;
}

QString DesktopId()
{
    return QStringLiteral("tr.com.bemara.TeknikServis");
}

QIcon MenuIcon(const QString& name)
{
    const auto it = drawers().find(name);
    // An unknown name gives a null QIcon. Otherwise six pixmaps are painted now, one per side
    // length, so every size is drawn from the shapes rather than scaled from another bitmap.
    if (it == drawers().end())
        return {};
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 96})
        icon.addPixmap(renderIcon(it->second, side));
    return icon;
}

void DrawServisResmi(QPainter& p, const QRectF& rect)
{
    // Designed on 200 x 150.
    const qreal scale = qMin(rect.width() / 200.0, rect.height() / 150.0);
    // An empty or inverted rect gives a scale of 0 or less, and nothing is drawn. The return comes
    // before save(), so no restore is left unpaired.
    if (scale <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The translation puts the scaled design's centre (100, 75) on the rect's centre. Because it
    // comes before the scale, the offset is in the painter's units and every later coordinate is
    // in design units.
    p.translate(rect.center().x() - 100 * scale, rect.center().y() - 75 * scale);
    p.scale(scale, scale);

    // Shadow under the stand.
    QRadialGradient shadow(QPointF(88, 142), 60);
    shadow.setColorAt(0, QColor(0, 0, 0, 60));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    // The shadow is a wide, flat ellipse whose radial gradient fades to fully transparent at its
    // edge.
    p.drawEllipse(QPointF(88, 142), 62, 7);

    // Stand.
    p.setBrush(vertical(104, 140, QColor(150, 158, 170), QColor(96, 104, 118)));
    p.drawPolygon(QPolygonF({QPointF(78, 104), QPointF(98, 104), QPointF(104, 134), QPointF(72, 134)}));
    p.drawRoundedRect(QRectF(54, 132, 68, 8), 4, 4);

    // Monitor frame and screen.
    p.setPen(QPen(QColor(40, 46, 56), 2));
    p.setBrush(vertical(8, 110, QColor(72, 80, 94), QColor(36, 40, 48)));
    p.drawRoundedRect(QRectF(8, 8, 160, 102), 8, 8);
    QLinearGradient screen(16, 16, 160, 100);
    screen.setColorAt(0, kLightBlue);
    screen.setColorAt(0.55, kBlue);
    screen.setColorAt(1, kNavy);
    p.setPen(Qt::NoPen);
    p.setBrush(screen);
    p.drawRoundedRect(QRectF(16, 16, 144, 84), 3, 3);
    // A glint on the glass.
    QPainterPath glint;
    glint.moveTo(16, 16);
    glint.lineTo(96, 16);
    glint.lineTo(40, 100);
    glint.lineTo(16, 100);
    glint.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 38));
    p.drawPath(glint);
    // A status line and a few text lines on the screen.
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawRoundedRect(QRectF(26, 28, 56, 6), 3, 3);
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawRoundedRect(QRectF(26, 42, 44, 5), 2.5, 2.5);
    p.drawRoundedRect(QRectF(26, 53, 50, 5), 2.5, 2.5);
    p.drawRoundedRect(QRectF(26, 64, 36, 5), 2.5, 2.5);
    // The power light.
    p.setBrush(QColor(110, 230, 120));
    p.drawEllipse(QPointF(88, 105), 1.8, 1.8);

    // The gear in front of the screen's corner, and a smaller one beside it.
    QRadialGradient gold(QPointF(134, 84), 40);
    gold.setColorAt(0, QColor(255, 210, 110));
    gold.setColorAt(1, kOrange.darker(115));
    p.setPen(QPen(kOrange.darker(170), 2));
    p.setBrush(gold);
    // The large gear has 10 teeth, outer radius 34, inner radius 26 and a hole of radius 10.
    // Centred at (140, 92), it overlaps the screen's lower right corner at (160, 100).
    p.drawPath(gearPath(QPointF(140, 92), 34, 26, 10, 10));
    QRadialGradient steel(QPointF(178, 56), 22);
    steel.setColorAt(0, QColor(225, 230, 238));
    steel.setColorAt(1, QColor(140, 150, 166));
    p.setPen(QPen(QColor(90, 98, 112), 1.6));
    p.setBrush(steel);
    // gearPath builds the small gear at the origin, so it is moved to (182, 60) and turned 10
    // degrees about its own centre. The inner restore undoes only this step; the restore after it
    // pairs with the save at the start.
    p.save();
    p.translate(182, 60);
    p.rotate(10);
    p.drawPath(gearPath(QPointF(0, 0), 17, 12.5, 8, 5));
    p.restore();
    p.restore();
}

QPixmap ServisResmi(const QSize& size, qreal devicePixelRatio)
{
    // The pixmap holds size * devicePixelRatio pixels, so 200 x 150 at ratio 2.0 gives 400 x 300.
    // Setting the ratio makes the painter work in logical units, so the picture is drawn into the
    // logical rect at full detail.
    QPixmap pm(size * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    DrawServisResmi(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return pm;
}
