#pragma once
// The customer search: the customers in a list over CariQR, searched as the
// user types by name, surname, code or telephone, either positioning on the
// first customer whose column begins with the text or narrowing the list to
// the customers whose column contains it. The chosen customer's OTOMATIK is
// handed back in ChosenCustomerId.
#include "common/ui/searchform.h"
#include "masterdata/customersearch.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace fb {
class SearchCopy;
}
class KeyRules;
class QButtonGroup;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDataSet;
class TDBGrid;

// The CARI column searched and ordered by: "ADI", "SOYADI", "CARI_KODU" or
// "TELEFON". Lives outside the window; every search starts with "ADI".
extern QString CustomerSearchColumn;

class TCariAraForm : public TSearchForm
{
    Q_OBJECT
public:
    explicit TCariAraForm(QWidget* parent = nullptr);
    ~TCariAraForm() override;

    // The column of criterion item 0..3.
    static QString ColumnOfItem(int item);

    // Criterion item 0..3 selected and the list re-read in its order.
    void KistasRGChange(int item);
    void SekilRGChange(int item);
    void AramaEditChange(const QString& text);

protected:
    void CriterionKey(int item) override { KistasRGChange(item); }
    void MannerKey(int item) override { SekilRGChange(item); }
    void SearchTextChanged(const QString& text) override { AramaEditChange(text); }

private:
    void FormShow() override;
    void OpenList(const QString& sql, bool orderedByColumn);

    // Begins-with within the rows of a narrowed list, waiting for more of
    // them while they come.
    void BeginInRows(const QString& text);

    // The open result holds every customer in the order of the search column
    // (read a screen at a time): begins-with asks the database for the row,
    // and emptying the text needs no new reading.
    bool wholeListOrdered_ = false;
    bool ordered_ = false;
    // A begins-with text not found yet in a list still coming in.
    QString pending_;
    // The searched columns of every row, for the contains searches.
    std::shared_ptr<fb::SearchCopy> copy_;
};
