/*
 * The widgets around the arranging grid's tree view: the title header, the group box with its
 * chips, the footer, the filter bar, the filter popup list, the custom filter dialog and the
 * column chooser. Each keeps a pointer to its TReportGrid. It reads state through the grid
 * (Arranger(), Columns(), Filter(), FooterText()) and makes every change through the grid's public
 * commands (TitleClicked, GroupBy, Ungroup, SetFilter, MoveColumn, SetColumnVisible), never
 * through the arranger itself. A column dragged between the header, the group box and the chooser
 * carries a mime payload naming the grid, the column and where the drag began. Each drop target
 * decodes that payload and refuses drags that come from another grid. Header cells and group chips
 * share one palette, one gradient and one triangle painter.
 */
#include "common/ui/reportgridparts.h"

#include "common/ui/messages.h"
#include "common/ui/textguard.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCollator>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDrag>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QStringListModel>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The palette shared by header cells, group chips, the footer and the drop markers; kDropMark is
// the red bar that shows where a dragged column will land.
const QColor kHeaderTop(239, 243, 249);
const QColor kHeaderBottom(214, 223, 236);
const QColor kHeaderLine(160, 176, 198);
const QColor kHeaderText(31, 45, 61);
const QColor kFilterOn(30, 90, 200);
const QColor kGroupBoxBack(146, 160, 181);
const QColor kGroupBoxText(246, 248, 251);
const QColor kFooterBack(226, 232, 240);
const QColor kDropMark(220, 40, 40);

// The chips in GridGroupChip::paintEvent repeat this gradient so that they look like titles lifted
// out of the header.
void PaintTitleCell(QPainter* p, const QRect& r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kHeaderTop);
    g.setColorAt(1, kHeaderBottom);
    p->fillRect(r, g);
    p->setPen(kHeaderLine);
    p->drawLine(r.topRight(), r.bottomRight());
    p->drawLine(r.bottomLeft(), r.bottomRight());
}

// A small triangle: up for ascending, down for descending.
void PaintSortArrow(QPainter* p, const QRect& r, bool descending, const QColor& colour)
{
    // The triangle is centred in r with half-width s. For descending its base lies above the
    // centre and its point below. Example: with the centre at (10,10), descending gives
    // (6.5,8.25), (13.5,8.25) and (10,13.5).
    const QPointF c = QRectF(r).center();
    const double s = 3.5;
    QPolygonF tri;
    if (descending)
        tri << QPointF(c.x() - s, c.y() - s / 2) << QPointF(c.x() + s, c.y() - s / 2) << QPointF(c.x(), c.y() + s);
    else
        tri << QPointF(c.x() - s, c.y() + s / 2) << QPointF(c.x() + s, c.y() + s / 2) << QPointF(c.x(), c.y() - s);
    // save/restore keeps the antialiasing, pen and brush changes from reaching the caller's later
    // drawing.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(colour);
    p->drawPolygon(tri);
    p->restore();
}

// The direction a column sorts in, if it does (groups first).
bool SortOf(const TReportGrid* grid, int column, bool* descending)
{
    // Grouping is checked before the sort keys, so a grouped column shows its group's direction.
    // descending may be null for callers that only ask whether the column sorts.
    for (const auto& g : grid->Arranger().Grouping())
        if (g.column == column) {
            if (descending)
                *descending = g.descending;
            return true;
        }
    for (const auto& k : grid->Arranger().Sort())
        if (k.column == column) {
            if (descending)
                *descending = k.descending;
            return true;
        }
    // On false, *descending is left untouched, so callers that pass it set it to false first.
    return false;
}

// Builds a move drag whose mime data holds the encoded grid, column and origin under
// gridmime::kType, plus the column title as plain text. The pixmap and hot spot are set only when
// a pixmap is given. The caller runs exec(), and the QDrag is parented to source.
QDrag* StartColumnDrag(QWidget* source, const TReportGrid* grid, int column, gridmime::From from, const QPixmap& pm,
                       const QPoint& hotSpot)
{
    auto* drag = new QDrag(source);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(gridmime::kType), gridmime::Encode(grid, column, from));
    mime->setText(grid->Columns()[column].title);
    drag->setMimeData(mime);
    if (!pm.isNull()) {
        drag->setPixmap(pm);
        drag->setHotSpot(hotSpot);
    }
    return drag;
}

// True only when the drop carries the grid's mime type and Decode accepts it for this same grid
// instance; on success it fills column and from.
bool AcceptColumn(QDropEvent* e, const TReportGrid* grid, int* column, gridmime::From* from)
{
    const QMimeData* m = e->mimeData();
    if (!m || !m->hasFormat(QString::fromLatin1(gridmime::kType)))
        return false;
    return gridmime::Decode(m->data(QString::fromLatin1(gridmime::kType)), grid, column, from);
}

// List rows with the program's padding: Turkish capitals keep their dots.
class PaddedRows : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Keeps the style's row height when that is larger; otherwise each row is the font height plus
    // 8, the same figure GridFilterList uses to size itself.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(std::max(s.height(), option.fontMetrics.height() + 8));
        return s;
    }
};

} // namespace

// ================================================================== mime

QByteArray gridmime::Encode(const TReportGrid* grid, int column, From from)
{
    // The payload is "address:column:origin" in decimal. Example: a grid at address 4096, column
    // 3, origin 1 gives "4096:3:1". The address ties the drag to one grid instance, so another
    // grid's header or group box will not take it.
    return QByteArray::number(quintptr(grid)) + ':' + QByteArray::number(column) + ':' + QByteArray::number(int(from));
}

// Rejects the data unless it has exactly three parts, the first equal to this grid's address, the
// column within [0, ColumnCount()) and the origin within 0..2. The outputs are written only on
// success.
bool gridmime::Decode(const QByteArray& data, const TReportGrid* grid, int* column, From* from)
{
    const QList<QByteArray> parts = data.split(':');
    if (parts.size() != 3 || parts[0].toULongLong() != quintptr(grid))
        return false;
    bool ok1 = false, ok2 = false;
    const int c = parts[1].toInt(&ok1);
    const int f = parts[2].toInt(&ok2);
    if (!ok1 || !ok2 || c < 0 || c >= grid->ColumnCount() || f < 0 || f > 2)
        return false;
    *column = c;
    *from = From(f);
    return true;
}

// ================================================================== header

GridHeader::GridHeader(TReportGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid)
{
    // Qt's own movable and clickable sections are off; mousePress/Move/ReleaseEvent below choose
    // between resizing, opening the filter list, dragging and sorting. Drops must be enabled on
    // both the header and its viewport to reach the drag handlers.
    setObjectName(QStringLiteral("GridHeader"));
    setSectionsMovable(false);
    setSectionsClickable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignCenter);
    setMinimumSectionSize(28);
    setSectionResizeMode(QHeaderView::Interactive);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setMouseTracking(true);
    setToolTip(QStringLiteral("Tıklayın: sırala · Sürükleyin: taşı ya da gruplandır · Sağ tık / Shift+F10: sütun "
                              "menüsü · Alt+Aşağı: süzme · Ctrl+Shift+F10: alt bilgi menüsü · Ctrl+Shift+Sol/Sağ: "
                              "sütunu taşı"));
}

// At least 12 pixels taller than the font, leaving room around the bold title and the filter
// button.
QSize GridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(std::max(s.height(), fontMetrics().height() + 12));
    return s;
}

// Returns the logical section whose resize grip lies under x, otherwise -1. Within the grip margin
// of a section's left edge, the grip belongs to the nearest visible section before it, with hidden
// ones skipped. Within the margin of the right edge, the grip is the section's own. Example: a
// section at 100 that is 80 wide, with a grip of 4: x=102 gives the previous visible section,
// x=177 gives this one, and x=150 gives -1.
int GridHeader::HandleAt(int x) const
{
    const int visual = visualIndexAt(x);
    if (visual == -1)
        return -1;
    const int log = logicalIndex(visual);
    const int pos = sectionViewportPosition(log);
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    if (x < pos + grip) {
        for (int v = visual - 1; v >= 0; --v) {
            const int l = logicalIndex(v);
            if (!isSectionHidden(l))
                return l;
        }
        return -1;
    }
    if (x > pos + sectionSize(log) - grip)
        return log;
    return -1;
}

// The filter button is at most 16 pixels wide, or a third of the section when that is narrower. It
// sits 3 pixels from the right edge and 3 from the top and bottom. Example: a section at x that is
// 30 wide gets a 10-pixel button at x+17. The rect is empty when Filtering is off or the section
// is hidden, and callers treat an invalid rect as "no button".
QRect GridHeader::FilterButtonRect(int logical) const
{
    if (!(grid_->GetFeatures() & TReportGrid::Filtering) || logical < 0 || isSectionHidden(logical))
        return QRect();
    const int x = sectionViewportPosition(logical);
    const int w = sectionSize(logical);
    const int bw = std::min(16, std::max(0, w / 3));
    return QRect(x + w - bw - 3, 3, bw, height() - 6);
}

// The text runs from 4 pixels inside the left edge to just before the filter button, or to 4
// pixels short of the right edge when there is no button. It loses 11 more pixels when the column
// sorts or groups, to make room for the arrow. Its width never goes below 0. y starts at 0, so
// paintSection shifts the rect to the section's own top.
QRect GridHeader::TitleTextRect(int logical) const
{
    if (logical < 0 || isSectionHidden(logical))
        return QRect();
    const int left = sectionViewportPosition(logical);
    const QRect filter = FilterButtonRect(logical);
    int right = filter.isValid() ? filter.left() - 1 : left + sectionSize(logical) - 4;
    if (SortOf(grid_, logical, nullptr))
        right -= 11;
    return QRect(left + 4, 0, std::max(0, right - left - 4), height());
}

// Gives the visual index before which a drop at x is inserted: the first visible section whose
// middle lies to the right of x, or count() past all of them. Example: sections at 0–100 and
// 100–160 give 0 for x=40, 1 for x=120 and 2 for x=140.
int GridHeader::InsertPositionAt(int x) const
{
    for (int v = 0; v < count(); ++v) {
        const int l = logicalIndex(v);
        if (isSectionHidden(l))
            continue;
        const int left = sectionViewportPosition(l);
        if (x < left + sectionSize(l) / 2)
            return v;
    }
    return count();
}

void GridHeader::paintSection(QPainter* p, const QRect& rect, int logical) const
{
    // Draws in this order: the gradient, the sort arrow just left of the filter button, the bold
    // title elided to fit, then the button. When the column has a filter, the button is outlined
    // and shaded in blue; otherwise it is grey. Its glyph is always the downward triangle.
    if (!rect.isValid() || logical < 0 || logical >= grid_->ColumnCount())
        return;
    p->save();
    PaintTitleCell(p, rect);
    const ReportColumn& c = grid_->Columns()[logical];
    const QRect filter = FilterButtonRect(logical);
    bool descending = false;
    if (SortOf(grid_, logical, &descending)) {
        const int right = filter.isValid() ? filter.left() - 1 : rect.right() - 3;
        PaintSortArrow(p, QRect(right - 10, rect.top(), 10, rect.height()), descending, kHeaderText);
    }
    const QRect textRect = TitleTextRect(logical).translated(0, rect.top());
    QFont f = font();
    f.setBold(true);
    p->setFont(f);
    p->setPen(kHeaderText);
    p->drawText(textRect, Qt::AlignCenter, QFontMetrics(f).elidedText(c.title, Qt::ElideRight, textRect.width()));
    if (filter.isValid()) {
        const bool on = grid_->Arranger().Filter(logical).IsSet();
        p->setPen(on ? kFilterOn : QColor(150, 162, 180));
        p->setBrush(on ? QColor(214, 228, 250) : Qt::NoBrush);
        if (on)
            p->drawRect(filter.adjusted(0, 0, -1, -1));
        PaintSortArrow(p, filter, true, on ? kFilterOn : QColor(95, 110, 130));
    }
    p->restore();
}

// After the normal painting, during a drag, a 4-pixel red bar marks the drop place. It sits at the
// left edge of the section at visual dropAt_, or at the right edge of the last visible section
// when dropAt_ equals count().
void GridHeader::paintEvent(QPaintEvent* e)
{
    QHeaderView::paintEvent(e);
    if (dropAt_ < 0)
        return;
    int x = 0;
    if (dropAt_ < count()) {
        x = sectionViewportPosition(logicalIndex(dropAt_));
    } else {
        for (int v = count() - 1; v >= 0; --v) {
            const int l = logicalIndex(v);
            if (!isSectionHidden(l)) {
                x = sectionViewportPosition(l) + sectionSize(l);
                break;
            }
        }
    }
    QPainter p(viewport());
    p.fillRect(QRect(x - 2, 0, 4, height()), kDropMark);
}

// On a left press near a grip, Qt resizes, and resizing_ makes the following moves and the release
// pass straight through. On the filter button, the list opens at once. Anywhere else, the section
// and point are only remembered: a later move decides on a drag, and the release decides on a
// click. Other buttons go to QHeaderView.
void GridHeader::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        if (HandleAt(pos.x()) >= 0) {
            resizing_ = true;
            QHeaderView::mousePressEvent(e);
            return;
        }
        const int l = logicalIndexAt(pos.x());
        if (l >= 0 && FilterButtonRect(l).contains(pos)) {
            grid_->ShowFilterList(l);
            return;
        }
        pressed_ = l;
        pressPos_ = pos;
        return;
    }
    QHeaderView::mousePressEvent(e);
}

void GridHeader::mouseMoveEvent(QMouseEvent* e)
{
    if (resizing_ || pressed_ < 0) {
        QHeaderView::mouseMoveEvent(e);
        return;
    }
    const QPoint pos = e->position().toPoint();
    const TReportGrid::Features f = grid_->GetFeatures();
    // Below the drag distance this returns but keeps pressed_, so the release can still sort.
    // Without Grouping and Arranging a title cannot be dragged at all.
    if (!(e->buttons() & Qt::LeftButton) || (pos - pressPos_).manhattanLength() < QApplication::startDragDistance() ||
        !(f & (TReportGrid::Grouping | TReportGrid::Arranging)))
        return;
    const int column = pressed_;
    // pressed_ is cleared before exec(), which blocks until the drop, so the release that ends the
    // drag is not taken as a click.
    pressed_ = -1;
    const QRect r(sectionViewportPosition(column), 0, sectionSize(column), height());
    QDrag* drag =
        StartColumnDrag(this, grid_, column, gridmime::From::Header, viewport()->grab(r), pressPos_ - r.topLeft());
    drag->exec(Qt::MoveAction);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* e)
{
    if (resizing_) {
        resizing_ = false;
        QHeaderView::mouseReleaseEvent(e);
        return;
    }
    // A click sorts only when the button is released over the same section it was pressed on;
    // releasing elsewhere cancels it.
    if (pressed_ >= 0 && e->button() == Qt::LeftButton) {
        const int l = logicalIndexAt(e->position().toPoint().x());
        const int was = pressed_;
        pressed_ = -1;
        if (l == was)
            grid_->TitleClicked(l, e->modifiers());
        return;
    }
    QHeaderView::mouseReleaseEvent(e);
}

void GridHeader::contextMenuEvent(QContextMenuEvent* e)
{
    // The menu opens for the section under the cursor; a right click past the last section does
    // nothing.
    const int l = logicalIndexAt(e->pos().x());
    if (l >= 0)
        grid_->ShowColumnMenu(l, e->globalPos());
}

void GridHeader::dragEnterEvent(QDragEnterEvent* e)
{
    int column;
    gridmime::From from;
    // With Arranging on, a column from any origin is accepted. Without it, only a chip from the
    // group box is accepted, so a grouped column can still be dropped back on the header to
    // ungroup it.
    if (AcceptColumn(e, grid_, &column, &from) &&
        (grid_->GetFeatures() & TReportGrid::Arranging || from == gridmime::From::GroupBox)) {
        e->setDropAction(Qt::MoveAction);
        e->accept();
        dropAt_ = InsertPositionAt(e->position().toPoint().x());
        viewport()->update();
        return;
    }
    e->ignore();
}

void GridHeader::dragMoveEvent(QDragMoveEvent* e)
{
    int column;
    gridmime::From from;
    if (!AcceptColumn(e, grid_, &column, &from)) {
        e->ignore();
        return;
    }
    // Once entered, keeps accepting the drag and moves the marker, repainting only when the insert
    // position changes.
    e->setDropAction(Qt::MoveAction);
    e->accept();
    const int at = InsertPositionAt(e->position().toPoint().x());
    if (at != dropAt_) {
        dropAt_ = at;
        viewport()->update();
    }
}

void GridHeader::dragLeaveEvent(QDragLeaveEvent*)
{
    dropAt_ = -1;
    viewport()->update();
}

void GridHeader::dropEvent(QDropEvent* e)
{
    // The marker is cleared before anything else, so no bar is left over even when the drop is
    // refused.
    dropAt_ = -1;
    viewport()->update();
    int column;
    gridmime::From from;
    if (!AcceptColumn(e, grid_, &column, &from)) {
        e->ignore();
        return;
    }
    const int at = InsertPositionAt(e->position().toPoint().x());
    e->setDropAction(Qt::MoveAction);
    e->accept();
    // A chip dropped here leaves the grouping, and a column dragged from the chooser becomes
    // visible; then, with Arranging on, the column also moves to the drop place.
    if (from == gridmime::From::GroupBox)
        grid_->Ungroup(column);
    if (from == gridmime::From::Chooser)
        grid_->SetColumnVisible(column, true);
    if (grid_->GetFeatures() & TReportGrid::Arranging) {
        const int now = visualIndex(column);
        // at counts the column's old place, so a move to the right subtracts one. Example: a
        // column at visual 1 dropped at 4 moves to 3, ending up before the section that was at 4.
        grid_->MoveColumn(column, at > now ? at - 1 : at);
    }
}

// ================================================================== group box

GridGroupBox::GridGroupBox(TReportGrid* grid) : QWidget(grid), grid_(grid)
{
    // The height is fixed and the box expands sideways; its chips are child widgets placed by hand
    // in Rebuild(), not by a layout.
    setObjectName(QStringLiteral("GroupBox"));
    setAcceptDrops(true);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString GridGroupBox::HintText()
{
    return QStringLiteral("Bir sütuna göre gruplandirmak için, sütunun üstbilgisini sürükleyin");
}

QSize GridGroupBox::sizeHint() const
{
    return QSize(200, fontMetrics().height() + 18);
}

// Recreates one chip per grouped column, outermost first, from left to right: starting at x=8,
// with 14-pixel gaps. Old chips are hidden at once but deleted through the event loop, so a chip
// still inside one of its own handlers outlives the call.
void GridGroupBox::Rebuild()
{
    for (QWidget* c : chips_) {
        c->hide();
        c->deleteLater();
    }
    chips_.clear();
    int x = 8;
    for (int column : grid_->GroupColumns()) {
        auto* chip = new GridGroupChip(grid_, column, this);
        const QSize s = chip->sizeHint();
        // Each chip is centred vertically in the box's current height.
        chip->setGeometry(x, (height() - s.height()) / 2, s.width(), s.height());
        chip->show();
        chips_.append(chip);
        x += s.width() + 14;
    }
    update();
}

// Gives the chip index before which a drop at x is inserted: the first chip whose centre lies
// right of x, or the chip count past all of them.
int GridGroupBox::InsertPositionAt(int x) const
{
    for (int i = 0; i < chips_.size(); ++i)
        if (x < chips_[i]->geometry().center().x())
            return i;
    return static_cast<int>(chips_.size());
}

void GridGroupBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kGroupBoxBack);
    if (chips_.isEmpty()) {
        p.setPen(kGroupBoxText);
        p.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, HintText());
    } else {
        // Connectors between the levels.
        p.setPen(QPen(kGroupBoxText, 1));
        for (int i = 1; i < chips_.size(); ++i) {
            const QRect a = chips_[i - 1]->geometry(), b = chips_[i]->geometry();
            p.drawLine(a.right() + 1, a.center().y(), b.left() - 1, b.center().y());
        }
    }
    // The drop bar sits 7 pixels left of chip dropAt_, 7 right of the last chip when dropping past
    // the end, or at 8 when the box is empty.
    if (dropAt_ >= 0) {
        int x = 8;
        if (dropAt_ < chips_.size())
            x = chips_[dropAt_]->geometry().left() - 7;
        else if (!chips_.isEmpty())
            x = chips_.last()->geometry().right() + 7;
        p.fillRect(QRect(x - 2, 3, 4, height() - 6), kDropMark);
    }
}

void GridGroupBox::dragEnterEvent(QDragEnterEvent* e)
{
    int column;
    gridmime::From from;
    // Only the Grouping feature decides here; a column from the header, the chooser or another
    // chip is accepted alike.
    if (AcceptColumn(e, grid_, &column, &from) && (grid_->GetFeatures() & TReportGrid::Grouping)) {
        e->setDropAction(Qt::MoveAction);
        e->accept();
        dropAt_ = InsertPositionAt(e->position().toPoint().x());
        update();
        return;
    }
    e->ignore();
}

void GridGroupBox::dragMoveEvent(QDragMoveEvent* e)
{
    int column;
    gridmime::From from;
    if (!AcceptColumn(e, grid_, &column, &from)) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::MoveAction);
    e->accept();
    const int at = InsertPositionAt(e->position().toPoint().x());
    if (at != dropAt_) {
        dropAt_ = at;
        update();
    }
}

void GridGroupBox::dragLeaveEvent(QDragLeaveEvent*)
{
    dropAt_ = -1;
    update();
}

void GridGroupBox::dropEvent(QDropEvent* e)
{
    dropAt_ = -1;
    update();
    int column;
    gridmime::From from;
    if (!AcceptColumn(e, grid_, &column, &from)) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::MoveAction);
    e->accept();
    // A column dragged from the header becomes a new grouping level at this place among the chips.
    const int at = InsertPositionAt(e->position().toPoint().x());
    // GroupBy also moves a column already grouped to the new place.
    grid_->GroupBy(column, at);
}

// ------------------------------------------------------------------ chip

GridGroupChip::GridGroupChip(TReportGrid* grid, int column, QWidget* parent)
    : QWidget(parent), grid_(grid), column_(column)
{
    // The object name carries the column's name, so each chip can be found by that name.
    setObjectName(QStringLiteral("GroupChip_%1").arg(grid->Columns()[column].name));
    setCursor(Qt::OpenHandCursor);
    setToolTip(QStringLiteral("Tıklayın: sırayı çevir · Dışarı sürükleyin: gruplandırmayı kaldır"));
}

// The width is the bold title plus 34 pixels: 8 of left padding and room for the 14-pixel
// direction arrow on the right.
QSize GridGroupChip::sizeHint() const
{
    QFont f = font();
    f.setBold(true);
    return QSize(QFontMetrics(f).horizontalAdvance(grid_->Columns()[column_].title) + 34, fontMetrics().height() + 8);
}

void GridGroupChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kHeaderTop);
    g.setColorAt(1, kHeaderBottom);
    p.setPen(kHeaderLine);
    p.setBrush(g);
    p.drawRect(r);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(kHeaderText);
    p.drawText(r.adjusted(8, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter, grid_->Columns()[column_].title);
    // SortOf finds the column in the grouping, so the arrow shows the group's direction.
    bool descending = false;
    SortOf(grid_, column_, &descending);
    PaintSortArrow(&p, QRect(r.right() - 18, r.top(), 14, r.height()), descending, kHeaderText);
}

void GridGroupChip::mousePressEvent(QMouseEvent* e)
{
    // Only a left press arms a drag or click; the base class is never called.
    if (e->button() == Qt::LeftButton) {
        pressed_ = true;
        pressPos_ = e->position().toPoint();
    }
}

void GridGroupChip::mouseMoveEvent(QMouseEvent* e)
{
    if (!pressed_ || !(e->buttons() & Qt::LeftButton) ||
        (e->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
        return;
    // pressed_ is cleared first, so the release after the drag does not also flip the direction.
    pressed_ = false;
    // exec() runs its own event loop, so only the grid (checked through QPointer) and the copied
    // column are used after it.
    QPointer<TReportGrid> grid = grid_;
    const int column = column_;
    QDrag* drag = StartColumnDrag(this, grid_, column_, gridmime::From::GroupBox, grab(), pressPos_);
    const Qt::DropAction done = drag->exec(Qt::MoveAction);
    // Dropped where nothing takes it: out of the grouping.
    if (done == Qt::IgnoreAction && grid)
        grid->Ungroup(column);
}

// A press and release inside the chip, with no drag between, flips the group between ascending and
// descending.
void GridGroupChip::mouseReleaseEvent(QMouseEvent* e)
{
    if (pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        pressed_ = false;
        bool descending = false;
        SortOf(grid_, column_, &descending);
        grid_->SetGroupDescending(column_, !descending);
        return;
    }
    pressed_ = false;
}

void GridGroupChip::contextMenuEvent(QContextMenuEvent* e)
{
    // A chip's right click opens the same column menu as its title.
    grid_->ShowColumnMenu(column_, e->globalPos());
}

// ================================================================== footer

GridFooter::GridFooter(TReportGrid* grid) : QWidget(grid), grid_(grid)
{
    setObjectName(QStringLiteral("Footer"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // No widget-wide tooltip: event() builds one per cell at the cursor.
    setToolTip(QString());
}

QSize GridFooter::sizeHint() const
{
    return QSize(200, fontMetrics().height() + 10);
}

// The horizontal distance from the footer's left edge to the view's viewport, both mapped into
// grid coordinates. Header section positions are viewport-relative, so adding this lines the
// footer cells up under their titles. Example: a viewport 2 pixels in from the footer's left gives
// 2.
int GridFooter::Offset() const
{
    const QWidget* vp = grid_->View()->viewport();
    return vp->mapTo(grid_, QPoint(0, 0)).x() - mapTo(grid_, QPoint(0, 0)).x();
}

// Returns the visible logical column under footer x, or -1 over empty space or a hidden section.
int GridFooter::ColumnAt(int x) const
{
    const QHeaderView* h = grid_->Header();
    const int l = h->logicalIndexAt(x - Offset());
    return l >= 0 && !h->isSectionHidden(l) ? l : -1;
}

// Example: a 100-pixel section leaves 89 pixels for text.
int GridFooter::TextWidth(int column) const
{
    // The cell is inset by 1 and 2 pixels, its text by 4 more on each side.
    return grid_->Header()->sectionSize(column) - 3 - 8;
}

// When every total fits its cell, the texts come back as FooterText() gives them. Otherwise each
// text loses everything up to its first ": " (a "<kind>: <value>" text keeps only the value). If
// every shown total uses the same summary kind and the first visible column has no total of its
// own, that column gets the kind's name once.
QHash<int, QString> GridFooter::ShownTexts() const
{
    const QList<int> columns = grid_->VisibleColumns();
    QHash<int, QString> shown;
    bool allFit = true;
    for (int c : columns) {
        const QString text = grid_->FooterText(c);
        if (text.isEmpty())
            continue;
        shown.insert(c, text);
        if (fontMetrics().horizontalAdvance(text) > TextWidth(c))
            allFit = false;
    }
    if (allFit || shown.isEmpty())
        return shown;
    QSet<int> kinds;
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        kinds.insert(int(grid_->Summary(it.key())));
        const qsizetype colon = it.value().indexOf(QStringLiteral(": "));
        // colon > 0 demands text before the colon, so a value that starts with ": " is left whole.
        if (colon > 0)
            it.value() = it.value().mid(colon + 2);
    }
    // The kind named once, in the first column, when that says it for all.
    if (kinds.size() == 1 && !columns.isEmpty() && !shown.contains(columns.first()))
        shown.insert(columns.first(), GridSummaryText(GridSummary(*kinds.begin())));
    return shown;
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kFooterBack);
    p.setPen(kHeaderLine);
    p.drawLine(rect().topLeft(), rect().topRight());
    const QHeaderView* h = grid_->Header();
    const int offset = Offset();
    // Clipped to the viewport's span, so cells scrolled off either side don't draw beyond the
    // view's area.
    p.setClipRect(QRect(offset, 0, grid_->View()->viewport()->width(), height()));
    const QHash<int, QString> shown = ShownTexts();
    for (int c : grid_->VisibleColumns()) {
        const QString text = shown.value(c);
        if (text.isEmpty())
            continue;
        const QRect cell(offset + h->sectionViewportPosition(c) + 1, 3, h->sectionSize(c) - 3, height() - 6);
        // value tells a column's real total apart from the kind name ShownTexts placed in the
        // first column. A real total gets a framed light cell and its column's horizontal
        // alignment; the kind name is drawn bold and left-aligned with no frame.
        const bool value = !grid_->FooterText(c).isEmpty();
        if (value) {
            p.setPen(kHeaderLine);
            p.setBrush(QColor(250, 251, 253));
            p.drawRect(cell);
        }
        p.setPen(kHeaderText);
        // A value where its column puts it; the name of the sums at the left.
        const Qt::Alignment al =
            (value ? grid_->Columns()[c].EffectiveAlignment() & Qt::AlignHorizontal_Mask : Qt::AlignLeft) |
            Qt::AlignVCenter;
        QFont f = p.font();
        f.setBold(!value);
        p.setFont(f);
        const QRect tr = cell.adjusted(4, 0, -4, 0);
        p.drawText(tr, int(al), p.fontMetrics().elidedText(text, Qt::ElideRight, tr.width()));
        // The next pass reads p.font() again, so bold is reset here to keep it from carrying over
        // to the next column's total.
        f.setBold(false);
        p.setFont(f);
    }
}

void GridFooter::contextMenuEvent(QContextMenuEvent* e)
{
    // A right click on a visible column's footer cell opens that column's summary menu; elsewhere
    // it does nothing.
    const int c = ColumnAt(e->pos().x());
    if (c >= 0)
        grid_->ShowFooterMenu(c, e->globalPos());
}

bool GridFooter::event(QEvent* e)
{
    // The tooltip shows the column's full FooterText, which helps when the cell is elided or has
    // lost its prefix. Where the column has no total, it shows a hint about the menu instead.
    // Returning true keeps the default tooltip handling from running.
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        const int c = ColumnAt(he->pos().x());
        const QString text = c >= 0 ? grid_->FooterText(c) : QString();
        if (text.isEmpty())
            QToolTip::showText(he->globalPos(), QStringLiteral("Sağ tık: alt bilgi menüsü (Toplam, En düşük, ...)"),
                               this);
        else
            QToolTip::showText(he->globalPos(), text, this);
        return true;
    }
    return QWidget::event(e);
}

// ================================================================== filter bar

GridFilterBar::GridFilterBar(TReportGrid* grid) : QWidget(grid), grid_(grid)
{
    // A clear button and a stretching label. The button clears the filters of every column, not
    // only the current one.
    setObjectName(QStringLiteral("FilterBar"));
    setAutoFillBackground(true);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(4, 2, 4, 2);
    lay->setSpacing(6);
    clear_ = new QToolButton(this);
    clear_->setObjectName(QStringLiteral("FilterClearBtn"));
    clear_->setText(QStringLiteral("✕"));
    clear_->setToolTip(QStringLiteral("Süzmeyi kaldır"));
    clear_->setAccessibleName(QStringLiteral("Süzmeyi kaldır"));
    clear_->setAutoRaise(true);
    clear_->setFocusPolicy(Qt::TabFocus);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("FilterText"));
    label_->setTextFormat(Qt::PlainText);
    lay->addWidget(clear_);
    lay->addWidget(label_, 1);
    connect(clear_, &QToolButton::clicked, grid_, [this] { grid_->ClearFilters(); });
    Update();
}

// With no filter, the text is "<Süzme Yok>". With one, it is the filter's text and then the rows
// that pass out of all rows, in Turkish number format: 1234 of 5000 read as "1.234 / 5.000 kayıt".
// When no row passes, a separate sentence gives the total. all is 0 when the arranger has no
// source.
QString GridFilterBar::Text() const
{
    const GridArranger& a = grid_->Arranger();
    if (!a.HasFilter())
        return QStringLiteral("<Süzme Yok>");
    const int all = a.Source() ? a.Source()->RowCount() : 0;
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    if (a.FilteredCount() == 0)
        return a.FilterText() +
               QStringLiteral("   —   bu süzmeye uyan kayıt yok (%1 kayıttan hiçbiri)").arg(tr.toString(all));
    return a.FilterText() +
           QStringLiteral("   —   %1 / %2 kayıt").arg(tr.toString(a.FilteredCount()), tr.toString(all));
}

// Refreshes the label and the clear button. The label's tooltip repeats the text only while a
// filter is set, since a long text may be cut off. The background turns reddish when no row
// passes, pale yellow with a filter that lets rows through, and the footer colour with none.
void GridFilterBar::Update()
{
    const bool on = grid_->Arranger().HasFilter();
    label_->setText(Text());
    label_->setToolTip(on ? label_->text() : QString());
    clear_->setEnabled(on);
    QPalette pal = palette();
    pal.setColor(QPalette::Window,
                 on ? (grid_->Arranger().FilteredCount() == 0 ? QColor(255, 226, 214) : QColor(255, 246, 214))
                    : kFooterBack);
    setPalette(pal);
}

// ================================================================== filter list

GridFilterList::GridFilterList(TReportGrid* grid, int column) : QFrame(grid, Qt::Popup), grid_(grid), column_(column)
{
    // Rows 0–3 are the fixed choices, and each row from 4 on is values_[row - 4]. values_ is kept
    // so that Choose can map a picked row back to its stored value.
    setObjectName(QStringLiteral("FilterList"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("FilterValues"));
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFrameStyle(QFrame::NoFrame);
    list_->setItemDelegate(new PaddedRows(list_));
    model_ = new QStringListModel(this);
    values_ = grid->Arranger().DistinctValues(column);
    QStringList items = {QStringLiteral("(Tümü)"), QStringLiteral("(Özel...)"), QStringLiteral("(Boş Olanlar)"),
                         QStringLiteral("(Boş Olmayanlar)")};
    for (const auto& d : values_)
        items.append(d.text);
    model_->setStringList(items);
    list_->setModel(model_);
    lay->addWidget(list_);

    // The present filter is the current item.
    const ColumnFilter& f = grid->Filter(column);
    // The current item mirrors the column's filter. A single Empty gives 2 and a single NotEmpty
    // gives 3. A single Equal whose shown text matches a distinct value gives that value's row, or
    // 1 when nothing matches. Any other single condition, or several, gives "(Özel...)" (1). No
    // filter gives "(Tümü)" (0). If several values share a text, the last one wins.
    int current = 0;
    if (f.conditions.size() == 1) {
        const FilterCondition& c = f.conditions.first();
        if (c.op == FilterOp::Empty)
            current = 2;
        else if (c.op == FilterOp::NotEmpty)
            current = 3;
        else if (c.op == FilterOp::Equal) {
            current = 1;
            for (int i = 0; i < values_.size(); ++i)
                if (values_[i].text == c.shown)
                    current = 4 + i;
        } else {
            current = 1;
        }
    } else if (f.IsSet()) {
        current = 1;
    }
    list_->setCurrentIndex(model_->index(current));
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { Choose(i.row()); });

    // At most 18 rows are visible before the list scrolls, each as tall as the PaddedRows delegate
    // makes it. The width is at least the column's width or 180, widened to the longest of the
    // first 300 items plus 40, and never more than 480.
    const int rows = std::min<int>(static_cast<int>(items.size()), 18);
    const int rowHeight = fontMetrics().height() + 8;
    int width = std::max(grid->ColumnWidth(column), 180);
    for (int i = 0; i < std::min<int>(static_cast<int>(items.size()), 300); ++i)
        width = std::max(width, fontMetrics().horizontalAdvance(items[i]) + 40);
    resize(std::min(width, 480), rows * rowHeight + 6);
}

QStringList GridFilterList::Items() const
{
    return model_->stringList();
}

void GridFilterList::Choose(int item)
{
    // Copies the grid, the column and the values before close(), so nothing after it reads this
    // popup's members; the QPointer tells whether the grid still exists. item -1, as from Enter
    // with no current row, only closes.
    QPointer<TReportGrid> grid = grid_;
    const int column = column_;
    const QList<GridArranger::Distinct> values = values_;
    close();
    if (!grid || item < 0)
        return;
    ColumnFilter f;
    // Row 0 clears the column's filter, row 1 opens the custom dialog, rows 2 and 3 filter on
    // empty or non-empty, and rows from 4 on filter on equality with that value, its text kept as
    // the shown form. A row past the values is ignored.
    switch (item) {
    case 0:
        grid->ClearFilter(column);
        return;
    case 1:
        grid->ShowCustomFilter(column);
        return;
    case 2:
        f.conditions = {FilterCondition{FilterOp::Empty, QVariant(), QString()}};
        break;
    case 3:
        f.conditions = {FilterCondition{FilterOp::NotEmpty, QVariant(), QString()}};
        break;
    default:
        if (item - 4 >= values.size())
            return;
        f.conditions = {FilterCondition{FilterOp::Equal, values[item - 4].value, values[item - 4].text}};
        break;
    }
    grid->SetFilter(column, f);
}

void GridFilterList::keyPressEvent(QKeyEvent* e)
{
    // Enter picks the current row and Escape closes; arrow keys reach the list, which holds the
    // focus.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Choose(list_->currentIndex().row());
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(e);
}

// ================================================================== custom filter

namespace {

const QList<FilterOp>& AllOps()
{
    // The operators in the order the dialog's combo boxes list them; each item's data is int(op),
    // which findData and ReadCondition rely on.
    static const QList<FilterOp> ops = {
        FilterOp::Equal,          FilterOp::NotEqual, FilterOp::Less,    FilterOp::LessOrEqual, FilterOp::Greater,
        FilterOp::GreaterOrEqual, FilterOp::Like,     FilterOp::NotLike, FilterOp::Empty,       FilterOp::NotEmpty};
    return ops;
}

// Empty and NotEmpty take no value; the dialog disables the value box for them, and ReadCondition
// stores none.
bool NeedsValue(FilterOp op)
{
    return op != FilterOp::Empty && op != FilterOp::NotEmpty;
}

} // namespace

GridFilterDialog::GridFilterDialog(TReportGrid* grid, int column, QWidget* parent)
    : QDialog(parent), grid_(grid), column_(column)
{
    setObjectName(QStringLiteral("FilterDialog"));
    setWindowTitle(QStringLiteral("Özel Süzme"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Satırları göster:"), this));
    auto* title = new QLabel(grid->Columns()[column].title, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    lay->addWidget(title);

    // Two condition rows joined by "Ve" or "Veya". Only the second operator box starts with a
    // blank item (data -1), meaning no second condition. The value boxes are editable combos
    // offering the first 1000 distinct texts, and they start empty, so the user may pick a value
    // or type one.
    const QList<GridArranger::Distinct> values = grid->Arranger().DistinctValues(column);
    auto makeOp = [&](bool optional) {
        auto* cb = new QComboBox(this);
        if (optional)
            cb->addItem(QString(), -1);
        for (FilterOp op : AllOps())
            cb->addItem(FilterOpText(op), int(op));
        cb->setMinimumWidth(150);
        return cb;
    };
    auto makeValue = [&] {
        auto* cb = new QComboBox(this);
        cb->setEditable(true);
        cb->setInsertPolicy(QComboBox::NoInsert);
        GuardTextInput(cb->lineEdit());
        cb->setMinimumWidth(220);
        cb->setMaxVisibleItems(16);
        for (int i = 0; i < std::min<int>(static_cast<int>(values.size()), 1000); ++i)
            cb->addItem(values[i].text);
        cb->setCurrentIndex(-1);
        cb->setEditText(QString());
        return cb;
    };
    auto* grid1 = new QGridLayout;
    Op1 = makeOp(false);
    Op1->setObjectName(QStringLiteral("Op1"));
    Value1 = makeValue();
    Value1->setObjectName(QStringLiteral("Value1"));
    grid1->addWidget(Op1, 0, 0);
    grid1->addWidget(Value1, 0, 1);
    auto* joins = new QHBoxLayout;
    AndBtn = new QRadioButton(QStringLiteral("Ve"), this);
    AndBtn->setObjectName(QStringLiteral("AndBtn"));
    OrBtn = new QRadioButton(QStringLiteral("Veya"), this);
    OrBtn->setObjectName(QStringLiteral("OrBtn"));
    AndBtn->setChecked(true);
    joins->addSpacing(20);
    joins->addWidget(AndBtn);
    joins->addWidget(OrBtn);
    joins->addStretch();
    grid1->addLayout(joins, 1, 0, 1, 2);
    Op2 = makeOp(true);
    Op2->setObjectName(QStringLiteral("Op2"));
    Value2 = makeValue();
    Value2->setObjectName(QStringLiteral("Value2"));
    grid1->addWidget(Op2, 2, 0);
    grid1->addWidget(Value2, 2, 1);
    lay->addLayout(grid1);
    auto* hint = new QLabel(QStringLiteral("Tek bir karakter için _ kullanın\nHerhangi bir karakter dizisi için % "
                                           "kullanın"),
                            this);
    hint->setEnabled(false);
    lay->addWidget(hint);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal"));
    connect(buttons, &QDialogButtonBox::accepted, this, &GridFilterDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GridFilterDialog::reject);
    lay->addWidget(buttons);

    // A value box is enabled only when its operator is chosen and takes a value.
    auto follow = [](QComboBox* op, QComboBox* value) {
        const int o = op->currentData().toInt();
        value->setEnabled(o >= 0 && NeedsValue(FilterOp(o)));
    };
    connect(Op1, &QComboBox::currentIndexChanged, this, [this, follow] { follow(Op1, Value1); });
    connect(Op2, &QComboBox::currentIndexChanged, this, [this, follow] { follow(Op2, Value2); });

    // The present filter of the column.
    const ColumnFilter& f = grid->Filter(column);
    // Prefills up to two conditions from the column's filter, with each condition's shown text as
    // the edit text and the join taken from f.any.
    if (!f.conditions.isEmpty()) {
        const FilterCondition& c1 = f.conditions[0];
        Op1->setCurrentIndex(Op1->findData(int(c1.op)));
        Value1->setEditText(c1.shown);
        if (f.conditions.size() > 1) {
            const FilterCondition& c2 = f.conditions[1];
            Op2->setCurrentIndex(Op2->findData(int(c2.op)));
            Value2->setEditText(c2.shown);
        }
        (f.any ? OrBtn : AndBtn)->setChecked(true);
    }
    // currentIndexChanged fires only on a change, so these calls set the value boxes' enabled
    // state even when the prefill left an index as it was.
    follow(Op1, Value1);
    follow(Op2, Value2);
    Value1->setFocus();
}

// Turns one row of the dialog into a condition. Operators without a value store none. Equal or
// NotEqual with blank text become Empty or NotEmpty. Like and NotLike keep the text as typed, with
// the _ and % wildcards from the hint. Every other operator parses the text by the column's kind.
bool GridFilterDialog::ReadCondition(QComboBox* opBox, QComboBox* valueBox, FilterCondition* out)
{
    const FilterOp op = FilterOp(opBox->currentData().toInt());
    const QString text = valueBox->currentText();
    out->op = op;
    if (!NeedsValue(op)) {
        out->value = QVariant();
        out->shown.clear();
        return true;
    }
    if (text.trimmed().isEmpty() && (op == FilterOp::Equal || op == FilterOp::NotEqual)) {
        // "equals nothing" is "is empty".
        out->op = op == FilterOp::Equal ? FilterOp::Empty : FilterOp::NotEmpty;
        out->value = QVariant();
        out->shown.clear();
        return true;
    }
    if (op == FilterOp::Like || op == FilterOp::NotLike) {
        out->value = text;
        out->shown = text;
        return true;
    }
    const ReportColumn& col = grid_->Columns()[column_];
    const QVariant v = ParseGridValue(col, text);
    // Text that does not parse for the column warns, puts the focus back in the box and returns
    // false, so accept() keeps the dialog open.
    if (!v.isValid()) {
        Msg::Warning(QStringLiteral("\"%1\" %2 sütunu için geçerli bir değer değil.").arg(text, col.title),
                     Msg::kBangCaption);
        valueBox->setFocus();
        return false;
    }
    out->value = v;
    // Text and Memo columns keep the text as typed. Others show the parsed value in the column's
    // own format, so in an Amount column a typed number is shown as the footer would show it. When
    // that display is empty, the typed text is used.
    out->shown = (col.kind == GridKind::Text || col.kind == GridKind::Memo) ? text : col.DisplayText(v);
    if (out->shown.isEmpty())
        out->shown = text;
    return true;
}

void GridFilterDialog::accept()
{
    // The second condition is read only when its operator is not the blank item. Any row that
    // fails to parse returns without closing, and result_ is set only when both rows are good.
    ColumnFilter f;
    FilterCondition c1;
    if (!ReadCondition(Op1, Value1, &c1))
        return;
    f.conditions.append(c1);
    if (Op2->currentData().toInt() >= 0) {
        FilterCondition c2;
        if (!ReadCondition(Op2, Value2, &c2))
            return;
        f.conditions.append(c2);
    }
    f.any = OrBtn->isChecked();
    result_ = f;
    QDialog::accept();
}

// ================================================================== column chooser

GridColumnChooser::GridColumnChooser(TReportGrid* grid) : QDialog(grid->window()), grid_(grid)
{
    // A non-modal tool window parented to the grid's top-level window. It lists the hidden
    // columns, and an item is shown again by a double click, by Enter, or by dragging it onto the
    // header, whose drop shows a column that comes from the chooser.
    setObjectName(QStringLiteral("ColumnChooser"));
    setWindowTitle(QStringLiteral("Özelleştir"));
    setWindowFlag(Qt::Tool);
    setModal(false);
    auto* lay = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    auto* pageLay = new QVBoxLayout(page);
    list_ = new QListWidget(page);
    list_->setObjectName(QStringLiteral("SutunlarList"));
    pageLay->addWidget(list_);
    auto* hint = new QLabel(QStringLiteral("Göstermek için başlıklara sürükleyin ya da Enter'a basın."), page);
    hint->setWordWrap(true);
    hint->setEnabled(false);
    pageLay->addWidget(hint);
    tabs->addTab(page, QStringLiteral("Sütunlar"));
    lay->addWidget(tabs);
    resize(240, 320);
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { ShowItem(list_->row(i)); });
}

void GridColumnChooser::Update()
{
    QList<int> hidden;
    for (int c = 0; c < grid_->ColumnCount(); ++c)
        if (!grid_->ColumnVisible(c))
            hidden.append(c);
    // Hidden columns are sorted by title in Turkish collation, so letters such as Ç and Ş sort
    // beside C and S. Each item keeps its column index in Qt::UserRole.
    QCollator collator(QLocale(QLocale::Turkish, QLocale::Turkey));
    std::sort(hidden.begin(), hidden.end(),
              [&](int a, int b) { return collator.compare(grid_->Columns()[a].title, grid_->Columns()[b].title) < 0; });
    // The current row number is kept and clamped after the rebuild, so showing one column leaves
    // the selection on its neighbour.
    const int row = list_->currentRow();
    list_->clear();
    for (int c : hidden) {
        auto* item = new QListWidgetItem(grid_->Columns()[c].title, list_);
        item->setData(Qt::UserRole, c);
    }
    if (list_->count() > 0)
        list_->setCurrentRow(std::clamp(row, 0, list_->count() - 1));
}

void GridColumnChooser::ShowItem(int row)
{
    // A row with no item, such as -1 from an empty list, does nothing.
    QListWidgetItem* item = list_->item(row);
    if (!item)
        return;
    grid_->SetColumnVisible(item->data(Qt::UserRole).toInt(), true);
}

bool GridColumnChooser::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on the list shows the current column and is consumed, so the list itself does not act
    // on it.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            ShowItem(list_->currentRow());
            return true;
        }
    }
    // On the viewport, a press only records the point. A move with the left button held past the
    // drag distance starts a drag of the item under that recorded point, and the event is
    // consumed. Other events pass to QDialog.
    if (watched == list_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            pressPos_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto* m = static_cast<QMouseEvent*>(event);
            const QPoint pos = m->position().toPoint();
            if ((m->buttons() & Qt::LeftButton) &&
                (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
                QListWidgetItem* item = list_->itemAt(pressPos_);
                if (item) {
                    const int column = item->data(Qt::UserRole).toInt();
                    const QRect r = list_->visualItemRect(item);
                    QDrag* drag = StartColumnDrag(list_, grid_, column, gridmime::From::Chooser,
                                                  list_->viewport()->grab(r), pressPos_ - r.topLeft());
                    drag->exec(Qt::MoveAction);
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
