#pragma once
// The personnel reports: how the service calls are spread over the staff. A
// summary (per staff member the calls in each state, the share of all calls and
// a star rating) and a detail report (one staff member's calls within a date
// range, with the counts per state), which can be printed.
#include "reports/statform.h"

#include <functional>

class QComboBox;
class TDateEdit;
class TReport;

class TPerRapForm : public TStatForm
{
    Q_OBJECT
public:
    explicit TPerRapForm(QWidget* parent = nullptr);

    // The detail page's choice line.
    QComboBox* PersonelCB;
    TDateEdit* Tarih1Edit;
    TDateEdit* Tarih2Edit;
    QPushButton* RaporlaBtn;
    QPushButton* YazdirBtn;

    // "Personellerin Servis Sayıları".
    void OzetLinkClick() override;
    // "Personellerin Servis Detayları".
    void DetayLinkClick() override;
    void RaporlaBtnClick();
    void YazdirBtnClick();

    // The grid's columns, in order.
    enum Column { Personel, Bekleyen, Iptal, Tamam, Olumsuz, Servisde, Toplam, Yuzde, Puan };

    // The printed report's variables as the layout asks for them.
    QVariant ReportVariable(const QString& name) const;

    // Told about the report prepared for the preview, before the preview shows.
    static std::function<void(const TReport&)> OnReportPrepared;

protected:
    void FormShow() override;
    void FormClose() override;
    void DetayPageLeft() override;

private:
    // The choice the shown list was made for.
    QString reportedName_;
    QString reportedRange_;
    QString detailSql_;
};
