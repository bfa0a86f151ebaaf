#pragma once
// The request search: every service request in a list over TeknikQR, searched
// as the user types by the customer's name, surname, code or telephone or by
// the form number, either positioning on the first request whose column
// begins with the text (the form number matching whole) or narrowing the list
// to the requests whose column contains it. The chosen request's OTOMATIK is
// handed back in ChosenRequestId.
#include "common/ui/searchform.h"
#include "requests/requestsearch.h"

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
class TDataSet;
class TDBGrid;

class TIstekAraForm : public TSearchForm
{
    Q_OBJECT
public:
    explicit TIstekAraForm(QWidget* parent = nullptr);
    ~TIstekAraForm() override;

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
    // whole: every request, a screen at a time; otherwise the requests a
    // contains search finds, coming in the background.
    void OpenList(const QString& sql, bool whole);
    // Starts-with within the rows of a narrowed list, waiting for more of
    // them while they come.
    void StartInRows(const QString& text);

    QString column_ = QStringLiteral("ADI");
    RequestStartsWith startsWith_;
    QString pending_;
    // Starts-with texts (column, text) typed since the last search over the
    // list read by key was answered.
    QList<QPair<QString, QString>> unanswered_;
    // The searched columns of every row, for the contains searches.
    std::shared_ptr<fb::SearchCopy> copy_;
};
