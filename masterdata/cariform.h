#pragma once
// The customer card: the one place where customers are created, changed and
// deleted, one customer at a time over the data module's CariTb. A saved
// customer's code cannot be changed here (calls and requests carry copies of
// it); the customer code change does that.
#include "common/ui/recordform.h"

class QLCDNumber;
class QLabel;
class TDBEdit;
class TDBMemo;

class TCariForm : public TRecordForm
{
    Q_OBJECT
public:
    explicit TCariForm(QWidget* parent = nullptr);

    QLabel* KodLabel;
    TDBEdit* KodEdit;     // CARI_KODU
    QLabel* TavsiyeLabel; // the hint beside the code
    QLabel* AdiLabel;
    TDBEdit* AdiEdit; // ADI
    QLabel* SoyadiLabel;
    TDBEdit* SoyadiEdit; // SOYADI
    QLabel* TelefonLabel;
    TDBEdit* TelefonEdit; // TELEFON
    QLabel* AdresLabel;
    TDBMemo* AdresMemo; // ADRES
    QLabel* ServisSayisiLabel;
    QLCDNumber* ServisSayisiLcd; // SERVIS_SAYISI, read-only
    QPushButton* AraBtn;         // "Ara", F11

    void KaydetBtnClick() override;
    // Finds a customer with the customer search and makes it current.
    void AraBtnClick();

protected:
    void UpdateEnabling(bool browsing) override;
    void BeforeOpen() override;
    void FormClose() override;
    void showEvent(QShowEvent* e) override;

private:
    void KodEditChange();
    void ShowServisSayisi();

    QMetaObject::Connection dataConnection_;
    bool requestHandled_ = false;
};
