#pragma once
// The request search: every service request in a list over TeknikQR, searched
// as the user types by the customer's name, surname, code or telephone or by
// the form number, either positioning on the first request whose column
// begins with the text (the form number matching whole) or narrowing the list
// to the requests whose column contains it. The chosen request's OTOMATIK is
// handed back in ChosenRequestId.
#include "common/ui/searchform.h"

#include <QDialog>
#include <QString>

class KeyRules;
class QButtonGroup;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataSet;
class TDBGrid;

// The first row (0-based, from the first row on) of the open dataset whose
// column matches the text as the starts-with search reads it: for FORM_NO the
// text must equal the whole form number; for the text columns the value must
// begin with the text, letters compared by the Turkish upper case. -1 when no
// row matches.
// The walk starts at row from (rows before it are known not to match).
int FindRequestRow(const TDataSet* dataSet, const QString& column, const QString& text, int from = 0);

class TIstekAraForm : public TSearchForm
{
    Q_OBJECT
public:
    explicit TIstekAraForm(QWidget* parent = nullptr);

    // The TEKNIK column of criterion item 0..4.
    static QString ColumnOfItem(int item);
    // The column searched now.
    QString SearchColumn() const { return column_; }

    void KistasRGClick(int item);
    void SekilRGClick(int item);
    void AramaEditChange(const QString& text);

protected:
    void CriterionKey(int item) override { KistasRGClick(item); }
    void MannerKey(int item) override { SekilRGClick(item); }
    void SearchTextChanged(const QString& text) override { AramaEditChange(text); }

private:
    void FormShow() override;
    void OpenList(const QString& sql);

    QString column_ = QStringLiteral("ADI");
    // The last starts-with search over a text column of the rows shown: a
    // longer text that begins with it can only match from its row on, and
    // not at all when it found none.
    QString lastText_;
    int lastRow_ = -1;
    bool lastValid_ = false;
};
