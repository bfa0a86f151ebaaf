#pragma once
// The colours of a service call's row in every list of calls, by its state
// (DURUM): the state's background from the shop's vocabulary, and for the
// selected row a red text, or a white one on the list's own selection colour
// when the call is waiting.
#include <QColor>
#include <QString>

class TDBGrid;

// Invalid colours mean the list's own.
void CallRowColors(const QString& durum, bool selected, QColor& background, QColor& text);
// Colours the rows of a bound list by the DURUM column of its dataset.
void ColourRowsByCallState(TDBGrid* grid);
