#pragma once
// The request search's starts-with rule: where the list of requests is
// positioned as the user types, without a new statement.
#include <QList>
#include <QPair>
#include <QString>

class TDataSet;

// The first row (0-based, from the first row on) of the open dataset whose
// column matches the text as the starts-with search reads it: for FORM_NO the
// text must equal the whole form number; for the text columns the value must
// begin with the text, letters compared by the Turkish upper case. -1 when no
// row matches.
// The walk starts at row from (rows before it are known not to match).
int FindRequestRow(const TDataSet* dataSet, const QString& column, const QString& text, int from = 0);

// True when the text is one or more of the digits 0-9 and nothing else: what a
// form-number criterion takes ("Form No" finds nothing for anything else).
bool IsDigitsOnly(const QString& text);

// The same over a dataset read a screen at a time in the order of OTOMATIK
// (TDataSet::Keyed): the database finds the request, and the dataset moves
// to it. False, and the dataset stays, when no request matches.
bool SeekRequest(TDataSet* dataSet, const QString& column, const QString& text);
// The same without holding up the window: the request is looked for on the
// dataset's background reader (TDataSet::SeekInBackground), and the dataset
// moves when it is found (SeekAnswered); a newer search drops this one.
// searches: (column, text), the newest last, the texts typed since the last
// search answered: the newest that finds a request moves the dataset, as if
// each had been answered in turn (a text found nothing: the row of the one
// before stays). False when nothing was asked (no text can match anything).
bool SeekRequestInBackground(TDataSet* dataSet, const QList<QPair<QString, QString>>& searches);

// The starts-with search as a text is typed into it, one call per change:
// the row for the text now typed. A text over a text column that grows from
// the last one searched can only match from the last match on, and not at all
// when that found none, so the rows before are not walked again. Reset when
// the rows or the column change.
class RequestStartsWith
{
public:
    int Find(const TDataSet* dataSet, const QString& column, const QString& text);
    void Reset() { valid_ = false; }

private:
    QString lastText_;
    int lastRow_ = -1;
    bool valid_ = false;
};
