#pragma once
// The record windows' shared behaviour: a modal window that edits one table of
// the data module with "Yeni", "Kaydet", "Sil", "Yenile", "Vazgeç" and "Kapat"
// on F1, F2, F3, F5, F6 and Esc, enabled by the table's state; the questions
// before a cancel, a delete or a close; the keyboard rules; the caption, the
// title band, the status line and the stored placement.
#include <QDialog>
#include <QMap>

#include "common/ui/keyrules.h"
#include "common/ui/messages.h"
#include "data/dataset.h"

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStatusBar;
class QVBoxLayout;
class TDBNavigator;

struct RecordFormTexts
{
    QString band;             // the title band
    QString placementSection; // section in "Ayarlar.ini"
    QString cancelQuestion;
    QString cancelCaption = Msg::kQuestionCaptionTight;
    QString deleteQuestion;
    QString deleteCaption = Msg::kQuestionCaptionTight;
    QString closeQuestion; // empty: closing asks nothing
    QString closeCaption = Msg::kQuestionCaptionTight;
};

class TRecordForm : public QDialog
{
    Q_OBJECT
public:
    TRecordForm(TDataSource* source, const RecordFormTexts& texts, QWidget* parent = nullptr);
    ~TRecordForm() override;

    QLabel* TitleBand;
    QPushButton* YeniBtn;
    QPushButton* KaydetBtn;
    QPushButton* SilBtn;
    QPushButton* YenileBtn;
    QPushButton* VazgecBtn;
    QPushButton* KapatBtn;
    // The window's own controls go here.
    QWidget* Body;
    QStatusBar* StatusBar1;
    TDBNavigator* Navigator = nullptr;

    TDataSource* Source() const { return source_; }
    TDataSet* Table() const;
    bool Browsing() const;
    const RecordFormTexts& Texts() const { return texts_; }
    KeyRules* Keys() const { return keys_; }

    // The input that gets the focus on showing and after "Yeni".
    QWidget* FirstInput = nullptr;
    // A start-new request (hand-over value); non-empty when shown: cleared and
    // "Yeni" runs.
    QString* StartNewRequest = nullptr;
    // PgUp/PgDn (first/last with Ctrl) while browsing.
    bool PagingKeys = false;

    // An extra button of the command row, after the six.
    QPushButton* AddCommand(const QString& name, const QString& caption);
    // A function key that clicks the button when released, if it is enabled;
    // modifiers are not examined.
    void BindKey(int key, QAbstractButton* button);
    // Captions carry their key ("F1 - Yeni"); otherwise the status line does.
    void SetKeysInCaptions(bool on);
    void SetStatusPanels(const QStringList& panels);
    QStringList StatusPanels() const;
    TDBNavigator* AddNavigator();

    // The commands, each also run by its key.
    virtual void YeniBtnClick();
    virtual void KaydetBtnClick();
    virtual void SilBtnClick();
    virtual void YenileBtnClick();
    virtual void VazgecBtnClick();
    virtual void KapatBtnClick();

public slots:
    void reject() override;

protected:
    // The window's save check; false refuses the save (after its warning).
    virtual bool SaveCheck() { return true; }
    // Extra controls follow the state here.
    virtual void UpdateEnabling(bool browsing) {}
    // Showing, after the state handler is attached and before the table is
    // opened; and after the table is open.
    virtual void BeforeOpen() {}
    virtual void AfterOpen() {}
    // Closing, after the question and before the table closes.
    virtual void FormClose() {}

    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    virtual bool HandleKey(QWidget* receiver, QKeyEvent* e);

    void DataSourceStateChange();
    QHBoxLayout* CommandRow;
    QVBoxLayout* MainLayout;

private:
    void FormShow();
    QPushButton* MakeButton(const QString& name, const QString& caption, int icon);

    TDataSource* source_;
    RecordFormTexts texts_;
    KeyRules* keys_;
    QMap<int, QAbstractButton*> keyButtons_;
    QMetaObject::Connection stateConnection_;
    bool shown_ = false;
    bool closing_ = false;
    QList<QLabel*> panels_;
};

// The look shared by the program's windows: title band, command buttons.
void StyleTitleBand(QLabel* band);
void StyleCommandButton(QPushButton* button);
