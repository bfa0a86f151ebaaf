#pragma once
// The workshop intake window: one service request at a time over the data
// module's TeknikTB. The customer is found by code (or through the customer
// search and the customer card), the device, the fault and the work are
// described, up to five spare parts and the service fee are priced, and the
// request is handed back or shipped. Line totals and the grand total follow
// the amounts as they are typed (requests/amounts.h); printing, the request
// search and the free report are opened from the command row.
#include "common/ui/recordform.h"
#include "requests/amounts.h"

#include <QVariant>

class QLabel;
class QMenu;
class QAction;
class QToolButton;
class TDBAmountEdit;
class TDBCheckGroup;
class TDBDateEdit;
class TDBEdit;
class TDBLookupCombo;
class TDBMemo;
class TDBRadioGroup;

class TSIstekForm : public TRecordForm
{
    Q_OBJECT
public:
    explicit TSIstekForm(QWidget* parent = nullptr);
    ~TSIstekForm() override;

    static constexpr int kPartLines = kRequestPartLines;

    QLabel* FormNoLabel;
    TDBEdit* FormNoEdit; // FORM_NO
    QLabel* KodLabel;
    TDBEdit* LMDDBEdit1;      // CARI_KODU
    QPushButton* CariAraBtn;  // "F12-Cari Ara"
    QPushButton* YeniCariBtn; // "F9-Yeni Cari"
    QLabel* AdiLabel;
    TDBEdit* AdiEdit; // ADI
    QLabel* SoyadiLabel;
    TDBEdit* SoyadiEdit; // SOYADI
    QLabel* TelefonLabel;
    TDBEdit* TelefonEdit; // TELEFON
    QLabel* AdresLabel;
    TDBMemo* AdresMemo; // ADRES
    QLabel* VergiLabel;
    TDBEdit* VergiEdit; // VARGI_DAIRESI_NO
    QLabel* TarihLabel;
    TDBDateEdit* TarihEdit; // TARIH
    QLabel* SaatLabel;
    TDBEdit* SaatEdit;       // SAAT
    TDBRadioGroup* DurumuRG; // DURUMU
    TDBCheckGroup* UrunCG;   // URUN
    QLabel* DigerUrunLabel;
    TDBMemo* DigerUrunMemo; // DIGER_URUN
    QLabel* GetirenLabel;
    TDBEdit* GetirenEdit; // GETIREN
    QLabel* TeslimAlanLabel;
    TDBLookupCombo* TeslimAlanCombo; // TESLIM_ALAN
    TDBCheckGroup* ServisTanimiCG;   // SERVIS_TANIMI
    QLabel* KargoLabel;
    TDBEdit* KargoEdit; // KARGO
    QLabel* KargoFaturaLabel;
    TDBEdit* KargoFaturaEdit;     // KARGO_FATURA_NO
    TDBDateEdit* KargoTarihiEdit; // KARGO_TARIHI
    QLabel* ArizaLabel;
    TDBMemo* ArizaMemo; // ARIZANIN_TANIMI
    QLabel* YapilanLabel;
    TDBMemo* YapilanMemo;                  // YAPILAN_ISIN_TANIMI
    QLabel* YedekParcaLabel;               // "Kullanılan Yedek Parçalar"
    TDBEdit* YUrunEdit[kPartLines];        // YURUN1..5
    TDBEdit* YMarkaEdit[kPartLines];       // YMARKA1..5
    TDBEdit* YAdetEdit[kPartLines];        // YADET1..5
    TDBAmountEdit* YBirimEdit[kPartLines]; // YBIRIM1..5
    TDBAmountEdit* YTutarEdit[kPartLines]; // YTUTAR1..5, read-only
    QLabel* ServisUcretiLabel;
    TDBAmountEdit* ServisUcretiEdit; // SERVIS_UCRETI
    QLabel* GenelToplamLabel;
    TDBAmountEdit* GenelToplamEdit; // GENEL_TOPLAM, read-only
    QLabel* KdvLabel;               // "+ KDV"
    QLabel* TeslimEdenLabel;
    TDBLookupCombo* TeslimEdenCombo; // TESLIM_EDEN
    QLabel* TeslimTarihiLabel;
    TDBDateEdit* TeslimTarihiEdit; // TESLIM_TARIHI
    TDBRadioGroup* SonucRG;        // SONUC

    QToolButton* YazdirBtn; // "F7 - Yazdır", with its menu
    QMenu* YazdirMenu;
    QAction* OnizlemeItem; // "Önizleme"
    QAction* DuzenleItem;  // "Düzenle"
    QPushButton* AraBtn;   // "F11 - Ara"
    QPushButton* RaporBtn; // "F12 - Rapor"

    void YeniBtnClick() override;
    void YazdirBtnClick();
    void OnizlemeItemClick();
    void DuzenleItemClick();
    void AraBtnClick();
    void RaporBtnClick();
    void CariAraBtnClick();
    void YeniCariBtnClick();
    // The look-up by code when the focus leaves the code input.
    void LMDDBEdit1Exit();

protected:
    bool SaveCheck() override;
    void UpdateEnabling(bool browsing) override;
    void BeforeOpen() override;
    void FormClose() override;
    bool HandleKey(QWidget* receiver, QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildBody();
    void BuildCommands();
    void SetEntryOrder();
    void TeknikTBAfterInsert(TDataSet* dataSet);
    void TeknikDSDataChange(const QString& fieldName);
    void ShowHandBack();
    void DetachHandlers();
    void OpenCustomerCard();
    bool IsAmountInput(const QWidget* w) const;

    QMetaObject::Connection dataConnection_;
    bool afterInsertAttached_ = false;
    bool lookupPending_ = false;
};
