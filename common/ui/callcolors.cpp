/*
 * Colours call rows from the state text through codes; an invalid colour leaves the list's own.
 */
#include "common/ui/callcolors.h"

#include "common/core/codes.h"
#include "common/ui/dbcontrols.h"

namespace {

QColor colourOf(const codes::Rgb& c)
{
    return QColor(c.r, c.g, c.b);
}

} // namespace

void CallRowColors(const QString& durum, bool selected, QColor& background, QColor& text)
{
    const auto bg = codes::CallStateBackgroundOf(durum);
    background = bg ? colourOf(*bg) : QColor();
    text = selected ? colourOf(codes::SelectedCallText(durum)) : QColor();
}

void ColourRowsByCallState(TDBGrid* grid)
{
    TDataSetModel* model = grid->Model();
    if (!model)
        return;
    // Reads the asked row's DURUM from the model's dataset at paint time; a dataset without that
    // column gives an empty state.
    model->RowColors = [model](int row, bool selected, QColor& bg, QColor& fg) {
        const TDataSet* ds = model->DataSet();
        const TField* f = ds ? ds->FindField(QStringLiteral("DURUM")) : nullptr;
        CallRowColors(f ? ds->CellValue(row, f->Index()).toString() : QString(), selected, bg, fg);
    };
}
