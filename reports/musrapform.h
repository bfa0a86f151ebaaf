#pragma once
// The customer reports: how the service calls are spread over the customers. A
// summary (per customer the calls in each state and a star rating) and a
// detail report (every call of one customer, chosen in the customer search,
// with the counts per state).
#include "reports/statform.h"

class QLineEdit;

class TMusRapForm : public TStatForm
{
    Q_OBJECT
public:
    explicit TMusRapForm(QWidget* parent = nullptr);
    ~TMusRapForm() override;

    // The detail page's choice line: the chosen customer, read-only, with the
    // search button inside it.
    QLineEdit* CariEdit;
    QPushButton* CariAraBtn; // "F11-Cari Ara"
    QPushButton* RaporlaBtn;

    // "Müşterilerin Servis İstek Sayıları".
    void OzetLinkClick() override;
    // "Müşterilerin Servis Detayları": forgets the customer of an earlier visit.
    void DetayLinkClick() override;
    // "F11-Cari Ara", or F11 released in CariEdit.
    void CariAraBtnClick();
    void RaporlaBtnClick();

    enum Column { Musteri, Tamam, Bekleyen, Iptal, Olumsuz, Servisde, Toplam, Puan };

    // The code of the customer chosen for the detail report; empty when none is.
    QString ReportCustomerCode() const { return reportCustomerCode_; }

protected:
    void FormClose() override;
    void DetayPageLeft() override;
    bool HandleKey(QWidget* receiver, QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The summary's rows as the grid reads them, each value made when asked
    // for rather than a list of values per customer made beforehand.
    class SummaryRows : public GridRowSource
    {
    public:
        statrules::CustomerSummary summary;
        int RowCount() const override { return int(summary.rows.size()); }
        QVariant Value(int row, int column) const override;
    };

    void PlaceSearchButton();
    // Empties the choice, the list and the counts.
    void ForgetCustomer();

    QString reportCustomerCode_;
    SummaryRows summaryRows_;
};

// What the customer reports say when the customer chosen in the search is no
// longer there (deleted at another workstation meanwhile).
QString CustomerGoneText();
