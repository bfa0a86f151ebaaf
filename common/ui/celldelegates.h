#pragma once
// Cells drawn as more than text, for any list: a progress bar from 0 to 100
// with its value written on it, and a rating of 0 to 5 stars. Both read the
// number from the model's Qt::UserRole (Qt::DisplayRole when it has none) and
// paint the row's selection and background as a plain cell would.
#include <QStyledItemDelegate>

// What both share: the cell's background and selection, painted without text.
class TNumberCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void paintBase(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

class TProgressBarDelegate : public TNumberCellDelegate
{
    Q_OBJECT
public:
    using TNumberCellDelegate::TNumberCellDelegate;
    // The text on the bar is the cell's Qt::DisplayRole.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TStarRatingDelegate : public TNumberCellDelegate
{
    Q_OBJECT
public:
    using TNumberCellDelegate::TNumberCellDelegate;
    static constexpr int kStars = 5;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The value a cell delegate draws: Qt::UserRole, else the display text as a
// number; 0 when neither reads as one.
double CellNumber(const QModelIndex& index);
// The whole stars of a value, 0 to 5.
int StarsOf(double value);
// The bar's fill of a value, 0 to 100.
double BarFillOf(double value);
