#pragma once
// The most frequent problems: for every problem type how many service calls
// named it and how they ended, with a success rate per problem and the success
// rate of the whole service.
#include <QDialog>

class EmptyListHint;
class KeyRules;
class QLabel;
class QPushButton;
class TReportGrid;

class TEncokSorunForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEncokSorunForm(QWidget* parent = nullptr);
    ~TEncokSorunForm() override;

    QLabel* TitleBand;
    QPushButton* KapatBtn;
    QPushButton* HesaplaBtn;
    QLabel* BekleLb; // "Lütfen Bekleyiniz...", shown while counting
    TReportGrid* GridView1;
    QLabel* GenelLb; // behind "Genel Başarı Yüzdesi : "

    enum Column { Sorun, SorunSayisi, Tamam, Iptal, Olumsuz, Bekleyen, Basari };

    void HesaplaBtnClick();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    KeyRules* keys_;
    EmptyListHint* listHint_ = nullptr;
    bool closing_ = false;
};
