/*
 * Builds the parts of a data-entry form on one parent widget, names each one and binds each input
 * to a field of the builder's data source. Every factory passes parent_ to the widget it creates,
 * so that parent owns everything the builder returns. The static helpers work on what the
 * factories return: Grid makes the layout, Row puts a caption and its input into adjacent cells,
 * Line lays widgets side by side, and ReadOnlyInput, ComputedInput and MemoLines adjust inputs
 * after they are made.
 */
#include "common/ui/formbuilder.h"

#include "common/ui/dbcontrols.h"
#include "common/ui/dbinputs.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TFormBuilder::TFormBuilder(QWidget* parent, TDataSource* source) : parent_(parent), source_(source) {}

void TFormBuilder::Named(QWidget* widget, const QString& name)
{
    // An empty name leaves the widget's object name untouched, so callers can pass QString() for
    // parts no code looks up by name.
    if (!name.isEmpty())
        widget->setObjectName(name);
}

QLabel* TFormBuilder::Caption(const QString& text, const QString& name, Qt::Alignment alignment) const
{
    auto* l = new QLabel(text, parent_);
    Named(l, name);
    l->setAlignment(alignment);
    return l;
}

TDBEdit* TFormBuilder::Edit(const QString& name, const QString& field, int maxLength) const
{
    auto* e = new TDBEdit(parent_);
    Named(e, name);
    e->Bind(source_, field, maxLength);
    return e;
}

TDBMemo* TFormBuilder::Memo(const QString& name, const QString& field, int maxLength, int lines) const
{
    auto* m = new TDBMemo(parent_);
    Named(m, name);
    m->Bind(source_, field, maxLength);
    // MemoLines only raises the minimum height; zero or a negative count keeps the memo's natural
    // size.
    if (lines > 0)
        MemoLines(m, lines);
    return m;
}

TDBDateEdit* TFormBuilder::Date(const QString& name, const QString& field) const
{
    auto* d = new TDBDateEdit(parent_);
    Named(d, name);
    d->Bind(source_, field);
    // Fixed in both directions so the date box keeps its natural width instead of stretching with
    // its grid column.
    d->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return d;
}

TDBLookupCombo* TFormBuilder::Combo(const QString& name, const QString& field, TDataSet* list,
                                    const QString& listField) const
{
    auto* c = new TDBLookupCombo(parent_);
    Named(c, name);
    c->Bind(source_, field, list, listField);
    return c;
}

TDBRadioGroup* TFormBuilder::Options(const QString& name, const QString& title, const QString& field,
                                     const QStringList& items, int columns, const QVariantList& values) const
{
    // Values shorter than items are padded with each item's index: items A, B, C with values {"X"}
    // store "X", 1, 2. Extra values beyond the items are passed through unchanged.
    QVariantList stored = values;
    for (int i = static_cast<int>(stored.size()); i < items.size(); ++i)
        stored << i;
    auto* g = new TDBRadioGroup(title, items, stored, columns, parent_);
    Named(g, name);
    g->Bind(source_, field);
    return g;
}

TDBCheckGroup* TFormBuilder::Checks(const QString& name, const QString& title, const QString& field,
                                    const QStringList& items, int columns) const
{
    auto* g = new TDBCheckGroup(title, items, columns, parent_);
    Named(g, name);
    g->Bind(source_, field);
    return g;
}

QPushButton* TFormBuilder::SideButton(const QString& name, const QString& text) const
{
    auto* b = new QPushButton(text, parent_);
    Named(b, name);
    // NoFocus keeps Tab from stopping on the button, and turning autoDefault off keeps Enter in
    // the window from pressing it.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

QToolButton* TFormBuilder::SmallButton(const QString& name, const QString& text, const QString& hint) const
{
    auto* b = new QToolButton(parent_);
    Named(b, name);
    b->setText(text);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QFrame* TFormBuilder::Panel(const QString& name) const
{
    auto* f = new QFrame(parent_);
    Named(f, name);
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    return f;
}

QGroupBox* TFormBuilder::Group(const QString& title, const QString& name) const
{
    auto* g = new QGroupBox(title, parent_);
    Named(g, name);
    return g;
}

QGridLayout* TFormBuilder::Grid(QWidget* on, const FormSpacing& spacing)
{
    // Without a widget the grid has no owner until it is added to another layout.
    auto* g = on ? new QGridLayout(on) : new QGridLayout;
    // Only the left margin is tested: a negative left value, as FormSpacing::InGroup gives, keeps
    // the style's margins on all four sides.
    if (spacing.margins.left() >= 0)
        g->setContentsMargins(spacing.margins);
    if (spacing.horizontal >= 0)
        g->setHorizontalSpacing(spacing.horizontal);
    if (spacing.vertical >= 0)
        g->setVerticalSpacing(spacing.vertical);
    return g;
}

void TFormBuilder::Row(QGridLayout* grid, int row, QWidget* caption, QWidget* input, int column, int span,
                       Qt::Alignment inputAlignment)
{
    if (caption)
        grid->addWidget(caption, row, column);
    // The input always goes one column right of the caption's column and span widens only the
    // input; with no caption that caption cell stays empty.
    grid->addWidget(input, row, column + 1, 1, span, inputAlignment);
}

void TFormBuilder::Row(QGridLayout* grid, int row, QWidget* caption, QLayout* input, int column, int span)
{
    if (caption)
        grid->addWidget(caption, row, column);
    grid->addLayout(input, row, column + 1, 1, span);
}

QHBoxLayout* TFormBuilder::Line(std::initializer_list<QWidget*> widgets, bool stretchFirst, int spacing)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(spacing);
    bool first = true;
    for (QWidget* w : widgets) {
        // Only the first widget gets stretch factor 1, so it takes all the spare width while the
        // rest keep their size hints.
        line->addWidget(w, first && stretchFirst ? 1 : 0);
        first = false;
    }
    return line;
}

void TFormBuilder::ReadOnlyInput(QLineEdit* input)
{
    input->setReadOnly(true);
    // NoFocus also takes the input out of the Tab chain, so keyboard navigation skips it.
    input->setFocusPolicy(Qt::NoFocus);
}

void TFormBuilder::ComputedInput(QLineEdit* input)
{
    ReadOnlyInput(input);
    QPalette p = input->palette();
    // Base is the field's background colour; the text colour is set explicitly alongside it.
    p.setColor(QPalette::Base, QColor(236, 240, 245));
    p.setColor(QPalette::Text, Qt::black);
    input->setPalette(p);
}

void TFormBuilder::MemoLines(TDBMemo* memo, int lines)
{
    // Worked example: line spacing 16, three lines, frame width 1 gives 48 + 2 + 8 = 58 pixels as
    // the minimum height.
    const int h = memo->fontMetrics().lineSpacing() * lines + 2 * memo->frameWidth() + 8;
    memo->setMinimumHeight(h);
}
