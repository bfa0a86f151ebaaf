/*
 * Paints number cells as a bar or as stars. Each delegate first paints the plain cell without text
 * through paintBase, then reads the cell's number with CellNumber, clamps it with BarFillOf or
 * StarsOf and draws on top.
 */
#include "common/ui/celldelegates.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Ten points 36 degrees apart, starting straight up at -90 degrees and alternating between the
// outer radius and 0.45 of it, make a five-pointed star.
QPainterPath starPath(const QPointF& centre, qreal outer)
{
    QPainterPath path;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 ? inner : outer;
        const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF p(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

} // namespace

void TNumberCellDelegate::paintBase(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // The text is dropped so the base paints background and selection only.
    opt.text.clear();
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
}

double CellNumber(const QModelIndex& index)
{
    QVariant v = index.data(Qt::UserRole);
    if (!v.isValid())
        v = index.data(Qt::DisplayRole);
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok && std::isfinite(d))
        return d;
    // A display text with a decimal comma.
    const double t = v.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(t) ? t : 0.0;
}

int StarsOf(double value)
{
    // Floored, then clamped: 3.7 gives 3, 7 gives 5, -1 gives 0.
    return static_cast<int>(std::clamp(std::floor(value), 0.0, double(TStarRatingDelegate::kStars)));
}

double BarFillOf(double value)
{
    return std::clamp(value, 0.0, 100.0);
}

// ------------------------------------------------------------ progress bar

void TProgressBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintBase(painter, option, index);
    QStyleOptionProgressBar bar;
    bar.initFrom(option.widget ? option.widget : QApplication::activeWindow());
    bar.rect = option.rect.adjusted(3, 3, -3, -3);
    bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    bar.direction = option.direction;
    bar.palette = option.palette;
    bar.fontMetrics = option.fontMetrics;
    // Hundredths of a percent, so that a narrow share still shows.
    bar.minimum = 0;
    bar.maximum = 10000;
    // A value of 42.37 gives progress 4237 of 10000.
    bar.progress = qRound(BarFillOf(CellNumber(index)) * 100.0);
    bar.text = index.data(Qt::DisplayRole).toString();
    bar.textVisible = true;
    bar.textAlignment = Qt::AlignCenter;
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    painter->save();
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, w);
    painter->restore();
}

QSize TProgressBarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize s = QStyledItemDelegate::sizeHint(option, index);
    // At least 90 pixels wide, and 16 wider than the base size.
    return QSize(std::max(s.width() + 16, 90), s.height());
}

// ------------------------------------------------------------------- stars

void TStarRatingDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintBase(painter, option, index);
    const int stars = StarsOf(CellNumber(index));
    const QRectF r = QRectF(option.rect).adjusted(4, 3, -4, -3);
    // Each star sits in a square as tall as the cell, unless five such squares are wider than it;
    // at 2 pixels or less nothing is drawn.
    const qreal side = std::min(r.height(), r.width() / kStars);
    if (side <= 2)
        return;
    // The stars are centred horizontally, each nudged down by 4 percent of its side.
    const qreal left = r.left() + (r.width() - side * kStars) / 2.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kStars; ++i) {
        const QPointF centre(left + side * (i + 0.5), r.center().y() + side * 0.04);
        const QPainterPath star = starPath(centre, side * 0.48);
        if (i < stars) {
            painter->setPen(QPen(QColor(196, 128, 0), 1.0));
            painter->setBrush(QColor(255, 190, 20));
        } else {
            painter->setPen(QPen(QColor(170, 170, 170), 1.0));
            painter->setBrush(QColor(235, 235, 235));
        }
        painter->drawPath(star);
    }
    painter->restore();
}

QSize TStarRatingDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Five squares of the font height plus 6, and 8 pixels of margin.
    const int h = option.fontMetrics.height() + 6;
    return QSize(h * kStars + 8, h);
}
