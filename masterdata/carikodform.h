#pragma once
// The customer code change: a customer named by its current code (typed or
// found with the customer search) gets a new code, rewritten at once in its
// service requests, its service calls and its card, as one committed unit.
#include <QDialog>
#include <QString>

class KeyRules;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBEdit;

class TCariKodForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCariKodForm(QWidget* parent = nullptr);
    ~TCariKodForm() override;

    QLabel* TitleBand;
    QGroupBox* EskiGroup; // "Değiştrilecek"
    QLabel* KodLabel;
    QLineEdit* KodEdit;      // the customer's current code
    QPushButton* CariAraBtn; // "F12 - Cari Ara", inside KodEdit
    QLabel* AdiLabel;
    TDBEdit* AdiEdit; // the found customer's ADI, read-only
    QLabel* SoyadiLabel;
    TDBEdit* SoyadiEdit;
    QLabel* TelefonLabel;
    TDBEdit* TelefonEdit;
    QGroupBox* YeniGroup; // "Yeni"
    QLabel* YeniKodLabel;
    QLineEdit* YeniKodEdit;   // the new code, as typed
    QLabel* BekleLabel;       // "Lütfen Bekleyiniz...", while the change runs
    QPushButton* DegistirBtn; // "Kodu Değiştir.." (Alt+D)
    QPushButton* KapatBtn;    // "Kapat" (Alt+K)

    // Looks the typed code up in CariQR; the found customer or a warning.
    void KodEditExit();
    void CariAraBtnClick();
    void DegistirBtnClick();
    void KapatBtnClick();

    // A look-up succeeded and its customer is still held in CariQR.
    bool CustomerFound() const;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleKey(QWidget* receiver, QKeyEvent* e);
    void PlaceSearchButton();

    KeyRules* keys_;
    QString lookupSql_;
    bool shown_ = false;
    bool closing_ = false;
    bool quietExit_ = false;
};
