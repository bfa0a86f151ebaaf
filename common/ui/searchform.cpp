/*
 * Runs a modal search over a shared query. The user picks a criterion and a manner, by radio
 * button or function key, types into one input that keeps the focus, and moves through the list
 * with the arrow keys. Enter, the Seç button or an activated row chooses the current record, and
 * its OTOMATIK field text goes into the caller's result string. Leave is the one way out: it
 * writes the result, closes the query and returns the query to whole reading, and the destructor
 * does the same cleanup when the dialog was shown but never left. BuildWindow must run before the
 * dialog is shown.
 */
#include "common/ui/searchform.h"

#include "common/ui/messages.h"
#include "common/ui/textguard.h"
#include "data/dataset.h"

#include "common/ui/dbcontrols.h"
#include "common/ui/formbuilder.h"
#include "common/ui/recordform.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

TSearchForm::TSearchForm(TIBQuery* query, QString* result, int criteria, int manners, QWidget* parent)
    : QDialog(parent), query_(query), result_(result), criteria_(criteria), manners_(manners)
{
    // Every key the rules see is first offered to HandleKey through keyHook. The rules are
    // installed in each showEvent and uninstalled by Leave and by the destructor.
    keys_ = new KeyRules(this);
    keys_->upperCase = true;
    keys_->highlight = false;
    keys_->enter = EnterMode::None;
    keys_->keyHook = [this](QWidget* w, QKeyEvent* e) { return HandleKey(w, e); };
}

void TSearchForm::BuildWindow(const SearchLayout& layout)
{
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    TitleBand = new QLabel(layout.band, this);
    StyleTitleBand(TitleBand);
    mainLayout->addWidget(TitleBand);

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("Body"));
    QGridLayout* grid = TFormBuilder::Grid(body, FormSpacing{QMargins(12, 10, 12, 8), 10, 8});
    TFormBuilder fb(body);

    // The items take no focus: typing always lands in the search input.
    KistasGroup = fb.Group(QStringLiteral("Aranacak Kıstas"), QStringLiteral("KistasGroup"));
    KistasRG = new QButtonGroup(KistasGroup);
    QGridLayout* kistasLayout = TFormBuilder::Grid(KistasGroup, FormSpacing{QMargins(10, 6, 10, 6), -1, -1});
    // columns is at least 1, so the divisions are defined, and rows is a ceiling: 7 criteria in 3
    // columns give 3 rows. When filling down, item 5 goes to row 5 % 3 = 2, column 1; filling
    // across, it goes to row 1, column 2.
    const int columns = std::max(1, layout.criterionColumns);
    const int rows = (static_cast<int>(layout.criteria.size()) + columns - 1) / columns;
    for (int i = 0; i < layout.criteria.size(); ++i) {
        auto* b = new QRadioButton(layout.criteria[i], KistasGroup);
        b->setObjectName(QStringLiteral("Kistas%1").arg(i));
        b->setFocusPolicy(Qt::NoFocus);
        // Each button's id is its index, so idClicked passes CriterionKey the same number that F1,
        // F2 and so on would.
        KistasRG->addButton(b, i);
        if (layout.fillDown)
            kistasLayout->addWidget(b, i % rows, i / rows);
        else
            kistasLayout->addWidget(b, i / columns, i % columns);
    }
    // Checking button 0 here and in the manner group means the layout needs at least one criterion
    // and at least one manner.
    KistasRG->button(0)->setChecked(true);

    SekilGroup = fb.Group(QStringLiteral("Arama Şekli"), QStringLiteral("SekilGroup"));
    SekilRG = new QButtonGroup(SekilGroup);
    auto* sekilLayout = new QVBoxLayout(SekilGroup);
    sekilLayout->setContentsMargins(10, 6, 10, 6);
    for (int i = 0; i < layout.manners.size(); ++i) {
        auto* b = new QRadioButton(layout.manners[i], SekilGroup);
        b->setObjectName(QStringLiteral("Sekil%1").arg(i));
        b->setFocusPolicy(Qt::NoFocus);
        SekilRG->addButton(b, i);
        sekilLayout->addWidget(b);
    }
    sekilLayout->addStretch(1);
    SekilRG->button(0)->setChecked(true);
    grid->addWidget(KistasGroup, 0, 0, 1, 2);
    grid->addWidget(SekilGroup, 0, 2);

    AranLabel = fb.Caption(QStringLiteral("Aranan"), QStringLiteral("AranLabel"), Qt::AlignLeft | Qt::AlignVCenter);
    AramaEdit = new QLineEdit(body);
    AramaEdit->setObjectName(QStringLiteral("AramaEdit"));
    GuardTextInput(AramaEdit);
    AramaEdit->setMinimumHeight(28);
    QFont f = AramaEdit->font();
    f.setPointSizeF(f.pointSizeF() * 1.15);
    AramaEdit->setFont(f);
    AranLabel->setBuddy(AramaEdit);
    TFormBuilder::Row(grid, 1, AranLabel, AramaEdit, 0, 2);
    // searchInput_ is set only here. showEvent and HandleKey check it for null, so without
    // BuildWindow they skip focusing and let the arrows act from any widget.
    searchInput_ = AramaEdit;

    DBGrid1 = new TDBGrid(body);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The focus stays in the search input; the list follows the mouse and
    // the arrow keys.
    DBGrid1->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(DBGrid1, 2, 0, 1, 3);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    mainLayout->addWidget(body, 1);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("CommandRow"));
    buttons->setStyleSheet(QStringLiteral("#CommandRow { background: #e8eef5; border-top: 1px solid #c5d0dc; }"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(10, 6, 10, 6);
    row->addStretch(1);
    SecBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("ENTER - Seç"), buttons);
    SecBtn->setObjectName(QStringLiteral("SecBtn"));
    VazgecBtn =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("ESC - Vazgec"), buttons);
    VazgecBtn->setObjectName(QStringLiteral("VazgecBtn"));
    for (QPushButton* b : {VazgecBtn, SecBtn}) {
        StyleCommandButton(b);
        b->setMinimumWidth(130);
        row->addWidget(b);
    }
    mainLayout->addWidget(buttons);

    connect(KistasRG, &QButtonGroup::idClicked, this, [this](int id) { Msg::Guard([this, id] { CriterionKey(id); }); });
    connect(SekilRG, &QButtonGroup::idClicked, this, [this](int id) { Msg::Guard([this, id] { MannerKey(id); }); });
    connect(AramaEdit, &QLineEdit::textChanged, this,
            [this](const QString& t) { Msg::Guard([this, t] { SearchTextChanged(t); }); });
    connect(DBGrid1, &TDBGrid::RowActivated, this, [this] { Msg::Guard([this] { SecBtnClick(); }); });
    connect(SecBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { SecBtnClick(); }); });
    connect(VazgecBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { VazgecBtnClick(); }); });
    // A search read in the background that the database stopped: the list
    // stays closed and empty until the text changes again.
    // Enter typed before the row typed for was found: chosen when it is.
    auto chooseNow = [this] {
        // SecBtnClick sets the flag while a seek is under way. The flag is cleared before the
        // choice is made, so a second answer does not choose again, and a failed seek drops the
        // pending choice.
        if (chooseWhenFound_) {
            chooseWhenFound_ = false;
            Msg::Guard([this] { SecBtnClick(); });
        }
    };
    connect(query_, &TDataSet::SeekAnswered, this, chooseNow);
    connect(query_, &TDataSet::SeekFailed, this, [this] { chooseWhenFound_ = false; });
    // A failed background fetch closes the query first and then reports the message.
    connect(query_, &TDataSet::FetchFailed, this, [this](const QString& message) {
        Msg::Guard([this] { query_->Close(); });
        Msg::ErrorReport(message);
    });
}

TSearchForm::~TSearchForm()
{
    keys_->uninstall();
    // Shown but not left means the dialog is being destroyed without Leave, so the result is
    // cleared and the query closed, as for a cancel. ForgetQuery runs in every case, even when the
    // dialog was never shown.
    if (shown_ && !left_) {
        result_->clear();
        Msg::Guard([this] { query_->Close(); });
    }
    ForgetQuery();
}

void TSearchForm::ForgetQuery()
{
    // The shared query reads whole again for its other users, and the
    // connection of the background searches goes.
    query_->FetchOnDemand = false;
    query_->ReleaseBackground();
}

void TSearchForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The key rules go back on at every show, but shown_ lets FormShow run only once. The search
    // input takes the focus each time.
    keys_->install();
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    if (searchInput_)
        searchInput_->setFocus();
}

void TSearchForm::SecBtnClick()
{
    // While the query is seeking, choosing waits: the flag makes chooseNow call this again when
    // the seek is answered. A closed or empty query gives an empty id, and the dialog is still
    // accepted.
    if (query_->Seeking()) {
        chooseWhenFound_ = true;
        return;
    }
    QString id;
    if (query_->Active() && query_->RecordCount() > 0)
        id = query_->FieldByName(QStringLiteral("OTOMATIK"))->AsString();
    Leave(id, true);
}

void TSearchForm::VazgecBtnClick()
{
    Leave(QString(), false);
}

// Closing the window, or the dialog's own Escape handling, goes through Leave, so the query is
// closed and the result written just as with the buttons.
void TSearchForm::reject()
{
    Leave(QString(), false);
}

void TSearchForm::Leave(const QString& chosenId, bool accepted)
{
    if (left_)
        return;
    // left_ makes Leave act only once, so a second Enter, or a reject arriving after an accept,
    // changes nothing. The result is written before the query closes and the dialog ends.
    left_ = true;
    *result_ = chosenId;
    Msg::Guard([this] { query_->Close(); });
    ForgetQuery();
    keys_->uninstall();
    if (accepted)
        QDialog::accept();
    else
        QDialog::reject();
}

bool TSearchForm::HandleKey(QWidget* receiver, QKeyEvent* e)
{
    const int key = e->key();
    // The function keys cover F1 up to F(criteria + manners). With 3 criteria and 2 manners, F1 to
    // F3 pick criteria 0 to 2, and F4 and F5 pick manners 0 and 1 (n - criteria_).
    const int lastKey = Qt::Key_F1 + criteria_ + manners_ - 1;
    const bool fkey = key >= Qt::Key_F1 && key <= lastKey;
    if (e->type() == QEvent::KeyPress) {
        if (key == Qt::Key_Escape) {
            Msg::Guard([this] { VazgecBtnClick(); });
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Msg::Guard([this] { SecBtnClick(); });
            return true;
        }
        if (fkey)
            return true; // acts when released
        // The arrows move the query's current record only for keys sent to the search input, or
        // for any widget when there is no input. They are ignored while the query is closed, but
        // the key is consumed either way.
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && (!searchInput_ || receiver == searchInput_)) {
            Msg::Guard([this, key] {
                if (!query_->Active())
                    return;
                key == Qt::Key_Down ? query_->Next() : query_->Prior();
            });
            return true;
        }
        return false;
    }
    if (e->type() == QEvent::KeyRelease && fkey) {
        // Auto-repeated releases are skipped, so holding a function key acts once; each of its
        // releases is still consumed.
        if (!e->isAutoRepeat()) {
            const int n = key - Qt::Key_F1;
            if (n < criteria_)
                Msg::Guard([this, n] { CriterionKey(n); });
            else
                Msg::Guard([this, n] { MannerKey(n - criteria_); });
        }
        return true;
    }
    return false;
}
