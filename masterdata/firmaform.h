#pragma once
// "Firma Bilgileri": the shop's own name, address, telephone, tax office and
// number and its logo, printed in the head of every printout
// (masterdata/shopdetails.h). F2 keeps them, F4 chooses a logo picture, F8
// removes it, Esc closes (asking when something typed is not kept).
#include <QDialog>
#include <QImage>

#include <functional>

class KeyRules;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFirmaForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFirmaForm(QWidget* parent = nullptr);
    ~TFirmaForm() override;

    QLineEdit* AdiEdit;
    QPlainTextEdit* AdresMemo;
    QLineEdit* TelefonEdit;
    QLineEdit* VergiDairesiEdit;
    QLineEdit* VergiNoEdit;
    QLabel* LogoLabel;
    QPushButton* KaydetBtn;
    QPushButton* LogoSecBtn;
    QPushButton* LogoSilBtn;
    QPushButton* KapatBtn;

    void KaydetBtnClick();
    void LogoSecBtnClick();
    void LogoSilBtnClick();

    // How the window asks for a picture file; tests replace it.
    static std::function<QString(QWidget* parent)> AskPictureFile;

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void Load();
    void ShowLogo();
    bool HandleKey(QWidget* receiver, QKeyEvent* e);

    KeyRules* keys_;
    QByteArray logo_;
    bool changed_ = false;
    bool loaded_ = false;
};
