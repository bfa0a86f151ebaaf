#pragma once
// The one way the windows lay out their inputs: a caption before each input,
// right-aligned; inputs made with their object name and bound to a field of
// the window's data source; option and check-box groups over coded columns;
// raised panels and group boxes over a grid of rows with the house spacing;
// and the small buttons that stand beside an input.
//
//     TFormBuilder fb(Body, DM->CariDS);
//     QGridLayout* grid = TFormBuilder::Grid(Body);
//     AdiEdit = fb.Edit("AdiEdit", "ADI", 50);
//     TFormBuilder::Row(grid, 0, fb.Caption("Adı / Firma : "), AdiEdit);
#include <QMargins>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <Qt>

#include <initializer_list>

class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class TDataSet;
class TDataSource;
class TDBCheckGroup;
class TDBDateEdit;
class TDBEdit;
class TDBLookupCombo;
class TDBMemo;
class TDBRadioGroup;

// The spacing of a grid of rows: the margins around it and the gaps between
// its columns and rows. A negative value keeps the style's own.
struct FormSpacing
{
    QMargins margins{10, 8, 10, 8};
    int horizontal = 6;
    int vertical = 5;

    // Inside a group box or nested in another layout: the style's margins,
    // the gaps given.
    static FormSpacing InGroup(int horizontal = -1, int vertical = -1)
    {
        return FormSpacing{QMargins(-1, -1, -1, -1), horizontal, vertical};
    }
};

class TFormBuilder
{
public:
    // New parts are made on parent; inputs are bound to fields of source.
    explicit TFormBuilder(QWidget* parent, TDataSource* source = nullptr);

    QWidget* Parent() const { return parent_; }
    TDataSource* Source() const { return source_; }

    static constexpr Qt::Alignment kCaptionAlignment = Qt::AlignRight | Qt::AlignVCenter;
    // A caption; right-aligned and centred in its row unless told otherwise.
    QLabel* Caption(const QString& text, const QString& name = QString(),
                    Qt::Alignment alignment = kCaptionAlignment) const;

    // Bound inputs. A memo given lines is at least that high; a date keeps its
    // natural width.
    TDBEdit* Edit(const QString& name, const QString& field, int maxLength = -1) const;
    TDBMemo* Memo(const QString& name, const QString& field, int maxLength = -1, int lines = 0) const;
    TDBDateEdit* Date(const QString& name, const QString& field) const;
    TDBLookupCombo* Combo(const QString& name, const QString& field, TDataSet* list, const QString& listField) const;
    // Option buttons over a coded column: item k stores values[k] (0, 1, ...
    // when no values are given).
    TDBRadioGroup* Options(const QString& name, const QString& title, const QString& field, const QStringList& items,
                           int columns, const QVariantList& values = {}) const;
    // Check boxes over a bit set.
    TDBCheckGroup* Checks(const QString& name, const QString& title, const QString& field, const QStringList& items,
                          int columns) const;
    // Any other bound input class with a Bind(source, field).
    template <class Input>
    Input* Bound(const QString& name, const QString& field) const
    {
        auto* input = new Input(parent_);
        Named(input, name);
        input->Bind(source_, field);
        return input;
    }

    // A button beside an input: it never takes the focus nor the Enter key.
    QPushButton* SideButton(const QString& name, const QString& text) const;
    // A small tool button beside an input, with its hint.
    QToolButton* SmallButton(const QString& name, const QString& text, const QString& hint) const;

    // A raised panel, a group box.
    QFrame* Panel(const QString& name) const;
    QGroupBox* Group(const QString& title, const QString& name) const;

    // A grid of rows on the widget (none: a grid to be placed in a layout).
    static QGridLayout* Grid(QWidget* on, const FormSpacing& spacing = {});
    // A labelled row: the caption in the column, the input beside it across
    // span columns.
    static void Row(QGridLayout* grid, int row, QWidget* caption, QWidget* input, int column = 0, int span = 1,
                    Qt::Alignment inputAlignment = {});
    static void Row(QGridLayout* grid, int row, QWidget* caption, QLayout* input, int column = 0, int span = 1);
    // Widgets side by side, the first one stretching when asked, spacing 4.
    static QHBoxLayout* Line(std::initializer_list<QWidget*> widgets, bool stretchFirst = true, int spacing = 4);

    // An input the user reads but does not type into: read-only, never
    // visited by Enter or Tab.
    static void ReadOnlyInput(QLineEdit* input);
    // A computed value: a read-only input on a grey ground.
    static void ComputedInput(QLineEdit* input);
    // A memo high enough for that many lines of text.
    static void MemoLines(TDBMemo* memo, int lines);

private:
    static void Named(QWidget* widget, const QString& name);

    QWidget* parent_;
    TDataSource* source_;
};
