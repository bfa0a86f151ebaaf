#pragma once
// What the search windows share: the list's query and the hand-over value of
// the choice, the keys (Esc gives up, Enter chooses, the arrows move the list,
// F-keys pick the criterion and then the manner, acting on release), and
// leaving the window, whichever way, exactly once.
#include <QDialog>

#include "common/ui/keyrules.h"

class QButtonGroup;
class QGroupBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBGrid;
class TIBQuery;

// How a search window looks: its band, its criterion and manner items, and
// the criterion items' arrangement.
struct SearchLayout
{
    QString band;
    QStringList criteria;
    // Columns of the criterion items; fillDown: each column filled top to
    // bottom (otherwise row by row).
    int criterionColumns = 2;
    bool fillDown = false;
    QStringList manners;
};

class TSearchForm : public QDialog
{
    Q_OBJECT
public:
    // criteria: how many criterion items F1.. select; manners: how many manner
    // items follow them. result: the hand-over value written when leaving
    // (the chosen row's OTOMATIK, empty for none).
    TSearchForm(TIBQuery* query, QString* result, int criteria, int manners, QWidget* parent = nullptr);
    // Destroyed while still open: nothing was chosen.
    ~TSearchForm() override;

    QLabel* TitleBand = nullptr;
    QGroupBox* KistasGroup = nullptr; // "Aranacak Kıstas"
    QButtonGroup* KistasRG = nullptr; // criterion items, ids from 0
    QGroupBox* SekilGroup = nullptr;  // "Arama Şekli"
    QButtonGroup* SekilRG = nullptr;  // manner items, ids from 0
    QLabel* AranLabel = nullptr;      // "Aranan"
    QLineEdit* AramaEdit = nullptr;
    TDBGrid* DBGrid1 = nullptr;       // the list; the subclass binds its columns
    QPushButton* SecBtn = nullptr;    // "ENTER - Seç"
    QPushButton* VazgecBtn = nullptr; // "ESC - Vazgec"

    // Hands back the current row (nothing on an empty result) and closes;
    // while a row typed for is still being looked for, once it is found.
    void SecBtnClick();
    // Hands back nothing and closes.
    void VazgecBtnClick();

public slots:
    // Esc, the give-up button and the title-bar close box.
    void reject() override;

protected:
    // Runs once, when the window is first shown.
    virtual void FormShow() = 0;
    // A criterion or manner picked (by click or F-key), the search text
    // changed.
    virtual void CriterionKey(int item) = 0;
    virtual void MannerKey(int item) = 0;
    virtual void SearchTextChanged(const QString& text) = 0;
    // Builds the window's controls and connects them to the handlers.
    void BuildWindow(const SearchLayout& layout);
    void showEvent(QShowEvent* e) override;
    bool HandleKey(QWidget* receiver, QKeyEvent* e);
    void Leave(const QString& chosenId, bool accepted);
    void ForgetQuery();

    KeyRules* keys_;
    // The search input: it has the focus whenever the window is shown, and
    // the arrows move the list only when typed there.
    QWidget* searchInput_ = nullptr;
    bool shown_ = false;
    bool left_ = false;
    bool chooseWhenFound_ = false;

private:
    TIBQuery* query_;
    QString* result_;
    int criteria_;
    int manners_;
};
