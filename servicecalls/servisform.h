#pragma once
// The service call window: the calls of one working day, the entry and
// editing of calls, their states, and the carry-over commands of the list.
#include "common/ui/recordform.h"

#include <QDate>

#include <functional>

class QAction;
class QLCDNumber;
class QMenu;
class QToolButton;
class TDateEdit;
class TDBEdit;
class TDBGrid;
class TDBLookupCombo;
class TDBMemo;
class TDBRadioGroup;

// State colours of a call's row, chosen by DURUM; invalid for the list's own
// background.
QColor StateBackground(const QString& durum);
// Background and text of a list row by its state and whether it is selected.
void StateRowColors(const QString& durum, bool selected, QColor& background, QColor& text);

class TServisForm : public TRecordForm
{
    Q_OBJECT
public:
    explicit TServisForm(QWidget* parent = nullptr);
    ~TServisForm() override;

    // The work date.
    QPushButton* GeriBtn;
    TDateEdit* DateEdit1;
    QPushButton* IleriBtn;
    QLabel* TarLabel;

    TDBEdit* LMDDBEdit1; // CARI_KODU
    QPushButton* CariAraBtn;
    QPushButton* YeniCariBtn;
    TDBEdit* AdiEdit;
    TDBEdit* SoyadiEdit;
    TDBEdit* TelefonEdit;
    TDBMemo* AdresMemo;
    QLCDNumber* ServisSayisiLed;
    TDBEdit* SonTarihEdit;
    TDBEdit* KayitZamaniEdit;
    TDBLookupCombo* SorunCombo;
    QToolButton* SorunTanimBtn;
    TDBEdit* SaatEdit;
    TDBEdit* ElemanEdit;
    QToolButton* ElemanSecBtn;
    QToolButton* ElemanTanimBtn;
    TDBMemo* SonucMemo;
    TDBMemo* AciklamaMemo;
    TDBRadioGroup* DurumGroup;
    TDBEdit* EkleyenEdit;

    QPushButton* KontrolBTN;
    QPushButton* RaporBtn;
    QMenu* RaporMenu;

    TDBGrid* RxDBGrid1;
    QMenu* PopupMenu1;
    QAction* YarinaDevretItem; // "Bu Servisi <next day> Tarihine Devret"
    QAction* TariheDevretItem;
    QAction* DevirBilgiItem;

    // How the report commands ask for a target file and open a written
    // spreadsheet; tests replace them.
    static std::function<QString(QWidget* parent, const QString& title, const QString& filter, const QString& suffix)>
        AskSaveFile;
    static std::function<void(const QString& path)> OpenDocument;
    // The layout of the call list: LayoutFilePath("SRapor.frf") (the user's
    // own copy, else the shipped one), or in LayoutDir when set (tests).
    static QString LayoutDir;
    static QString ReportLayoutPath();
    void OnizlemeClick();
    void DuzenleClick();
    void HtmlExportClick();
    void ExcelExportClick();
    // The columns of the spreadsheet export: field and Turkish title.
    static const QList<QPair<QString, QString>> kExcelColumns;

    // The last valid work date.
    QDate WorkDate() const { return workDate_; }
    void SetWorkDate(const QDate& date);
    QString WorkDateText() const;

    // Commands.
    void YeniBtnClick() override;
    void KaydetBtnClick() override;
    void DateEdit1Change();
    void GeriBtnClick();
    void IleriBtnClick();
    void LMDDBEdit1Exit();
    void CariAraBtnClick();
    // Fills the call being entered from the customer the condition finds;
    // false when there is none.
    bool FillCustomer(const QString& condition);
    void YeniCariBtnClick();
    void KontrolBTNClick();
    void SorunTanimBtnClick();
    void ElemanTanimBtnClick();
    void ElemanSecBtnClick();
    void YarinaDevretItemClick();
    void TariheDevretItemClick();
    void ShowPopupMenu(const QPoint& pos);

    // The call's own hooks on ServisTB.
    void ServisTBAfterInsert(TDataSet* ds);
    void ServisTBBeforePost(TDataSet* ds);

protected:
    bool SaveCheck() override;
    void UpdateEnabling(bool browsing) override;
    void BeforeOpen() override;
    void AfterOpen() override;
    void FormClose() override;
    bool HandleKey(QWidget* receiver, QKeyEvent* e) override;

private:
    void ShowCounter();
    void CarryOverCurrent(const QDate& target, const QString& shownDate);
    // The current call may be carried over from the list (a message says why
    // not when its state forbids it).
    bool CurrentCallCarriable();
    bool ReportLayoutThere();

    QDate workDate_;
    QString lastDateText_;
    bool requerying_ = false;
    bool skipCodeExit_ = false;
};
