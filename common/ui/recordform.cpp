/*
 * Builds the shared modal record window and drives it from the table's state. The constructor lays
 * out a title band, a command row (five buttons, a stretch, then KapatBtn), the Body for the
 * window's own controls and a status line of key hints. KeyRules' keyHook sends keys to HandleKey.
 * HandleKey clicks a bound button when its key is released, and runs KapatBtnClick on Esc. On the
 * first show FormShow attaches the data source's StateChange to DataSourceStateChange, which
 * enables each button from Browsing(). It then opens the table between BeforeOpen and AfterOpen.
 * Closing goes through reject, which asks the close question, runs FormClose, cancels any edit and
 * closes the table.
 */
#include "common/ui/recordform.h"

#include "common/core/utils.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/messages.h"
#include "common/ui/placement.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

void StyleTitleBand(QLabel* band)
{
    // A name the caller already gave the band is kept, so style sheets or lookups by that name
    // still match; only an unnamed band becomes "TitleBand".
    band->setObjectName(band->objectName().isEmpty() ? QStringLiteral("TitleBand") : band->objectName());
    band->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // 42 pixels leaves room for the 15pt bold caption with some padding.
    band->setMinimumHeight(42);
    band->setStyleSheet(
        QStringLiteral("QLabel { color: white; font-size: 15pt; font-weight: bold; padding-left: 14px;"
                       " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #183e70, stop:1 #2c78aa); }"));
}

void StyleCommandButton(QPushButton* b)
{
    // The buttons are never default and take no focus. A click leaves the focus on the input being
    // edited, and Enter in an input never presses one of them.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(34);
    b->setMinimumWidth(80);
    b->setIconSize(QSize(18, 18));
}

TRecordForm::TRecordForm(TDataSource* source, const RecordFormTexts& texts, QWidget* parent)
    : QDialog(parent), source_(source), texts_(texts)
{
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The maximise button stays available because the stored placement may bring the window back
    // maximised.
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    MainLayout = new QVBoxLayout(this);
    // No margins and no spacing, so the band, the command row and the status line run to the
    // window's edges and touch each other.
    MainLayout->setContentsMargins(0, 0, 0, 0);
    MainLayout->setSpacing(0);

    TitleBand = new QLabel(texts.band, this);
    StyleTitleBand(TitleBand);
    MainLayout->addWidget(TitleBand);

    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("CommandRow"));
    row->setStyleSheet(QStringLiteral("#CommandRow { background: #e8eef5; border-bottom: 1px solid #c5d0dc; }"));
    CommandRow = new QHBoxLayout(row);
    CommandRow->setContentsMargins(8, 6, 8, 6);
    CommandRow->setSpacing(4);
    // MakeButton appends in call order, so the row reads Yeni, Kaydet, Sil, Yenile, Vazgeç,
    // stretch, Kapat. AddCommand and AddNavigator depend on the stretch and KapatBtn being the
    // last two items.
    YeniBtn = MakeButton(QStringLiteral("YeniBtn"), QStringLiteral("Yeni"), QStyle::SP_FileIcon);
    KaydetBtn = MakeButton(QStringLiteral("KaydetBtn"), QStringLiteral("Kaydet"), QStyle::SP_DialogSaveButton);
    SilBtn = MakeButton(QStringLiteral("SilBtn"), QStringLiteral("Sil"), QStyle::SP_TrashIcon);
    YenileBtn = MakeButton(QStringLiteral("YenileBtn"), QStringLiteral("Yenile"), QStyle::SP_BrowserReload);
    VazgecBtn = MakeButton(QStringLiteral("VazgecBtn"), QStringLiteral("Vazgeç"), QStyle::SP_DialogCancelButton);
    CommandRow->addStretch(1);
    KapatBtn = MakeButton(QStringLiteral("KapatBtn"), QStringLiteral("Kapat"), QStyle::SP_DialogCloseButton);
    MainLayout->addWidget(row);

    // The lambda calls the virtual handler inside Msg::Guard, so a subclass override runs for both
    // the click and its key.
    connect(YeniBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { YeniBtnClick(); }); });
    connect(KaydetBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { KaydetBtnClick(); }); });
    connect(SilBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { SilBtnClick(); }); });
    connect(YenileBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { YenileBtnClick(); }); });
    connect(VazgecBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { VazgecBtnClick(); }); });
    connect(KapatBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { KapatBtnClick(); }); });
    // F4 is not bound, and KapatBtn has no entry: Esc is handled directly in HandleKey.
    BindKey(Qt::Key_F1, YeniBtn);
    BindKey(Qt::Key_F2, KaydetBtn);
    BindKey(Qt::Key_F3, SilBtn);
    BindKey(Qt::Key_F5, YenileBtn);
    BindKey(Qt::Key_F6, VazgecBtn);

    Body = new QWidget(this);
    Body->setObjectName(QStringLiteral("Body"));
    // The stretch factor 1 gives all extra height to the Body, so the band, the row and the status
    // line keep their own heights.
    MainLayout->addWidget(Body, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    MainLayout->addWidget(StatusBar1);
    // These panels carry the key hints while the button captions stay bare;
    // SetKeysInCaptions(true) puts the keys into the captions instead.
    SetStatusPanels({QStringLiteral("F1 - Yeni"), QStringLiteral("F2 - Kaydet"), QStringLiteral("F3 - Sil"),
                     QStringLiteral("F5 - Yenile"), QStringLiteral("F6 - Vazgeç"), QStringLiteral("ESC - Kapat")});

    keys_ = new KeyRules(this);
    // The hook routes the window's keys to HandleKey; the rules are installed on each show and
    // removed on hide.
    keys_->keyHook = [this](QWidget* w, QKeyEvent* e) { return HandleKey(w, e); };

    // An empty section creates no keeper: the window keeps its designed placement and nothing is
    // written to the ini.
    if (!texts.placementSection.isEmpty())
        KeepPlacement(this, texts.placementSection);

    setWindowTitle(ApplicationCaption());
}

TRecordForm::~TRecordForm()
{
    // The keys are uninstalled here as well as on hide, for a window destroyed while still shown.
    keys_->uninstall();
    // Without this, a data source that outlives the window could still call DataSourceStateChange
    // on it.
    QObject::disconnect(stateConnection_);
}

QPushButton* TRecordForm::MakeButton(const QString& name, const QString& caption, int icon)
{
    // Buttons are children of the row widget that holds CommandRow, not of the dialog itself.
    auto* b = new QPushButton(caption, CommandRow->parentWidget());
    b->setObjectName(name);
    // A negative icon means no icon; the constructor always passes a QStyle standard pixmap.
    if (icon >= 0)
        b->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
    StyleCommandButton(b);
    CommandRow->addWidget(b);
    return b;
}

QPushButton* TRecordForm::AddCommand(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, CommandRow->parentWidget());
    b->setObjectName(name);
    StyleCommandButton(b);
    // Before the stretch that keeps "Kapat" at the right.
    CommandRow->insertWidget(CommandRow->count() - 2, b);
    return b;
}

void TRecordForm::BindKey(int key, QAbstractButton* button)
{
    // Binding a key again replaces its earlier button. The map does not own the buttons.
    keyButtons_[key] = button;
}

void TRecordForm::SetKeysInCaptions(bool on)
{
    // Only the captions change; the status panels are left as they are, for the caller to set with
    // SetStatusPanels.
    if (on) {
        YeniBtn->setText(QStringLiteral("F1 - Yeni"));
        KaydetBtn->setText(QStringLiteral("F2 - Kaydet"));
        SilBtn->setText(QStringLiteral("F3 - Sil"));
        YenileBtn->setText(QStringLiteral("F5 - Yenile"));
        VazgecBtn->setText(QStringLiteral("F6 - Vazgeç"));
        KapatBtn->setText(QStringLiteral("ESC - Kapat"));
    } else {
        YeniBtn->setText(QStringLiteral("Yeni"));
        KaydetBtn->setText(QStringLiteral("Kaydet"));
        SilBtn->setText(QStringLiteral("Sil"));
        YenileBtn->setText(QStringLiteral("Yenile"));
        VazgecBtn->setText(QStringLiteral("Vazgeç"));
        KapatBtn->setText(QStringLiteral("Kapat"));
    }
}

void TRecordForm::SetStatusPanels(const QStringList& panels)
{
    // The old panels are taken out of the status bar and deleted before the new ones are built, so
    // repeated calls never pile up labels.
    for (QLabel* l : panels_) {
        StatusBar1->removeWidget(l);
        delete l;
    }
    panels_.clear();
    for (const QString& p : panels) {
        auto* l = new QLabel(p, StatusBar1);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setContentsMargins(6, 1, 6, 1);
        StatusBar1->addWidget(l);
        panels_ << l;
    }
    // An empty list hides the whole status line, size grip included.
    StatusBar1->setVisible(!panels.isEmpty());
}

QStringList TRecordForm::StatusPanels() const
{
    QStringList out;
    for (QLabel* l : panels_)
        out << l->text();
    return out;
}

TDBNavigator* TRecordForm::AddNavigator()
{
    // The navigator is created only once; later calls return the same one. It is bound to the
    // window's source and placed before the stretch, after any commands added so far.
    if (!Navigator) {
        Navigator = new TDBNavigator(CommandRow->parentWidget());
        Navigator->setObjectName(QStringLiteral("DBNavigator1"));
        Navigator->Bind(source_);
        CommandRow->insertWidget(CommandRow->count() - 2, Navigator);
    }
    return Navigator;
}

TDataSet* TRecordForm::Table() const
{
    return source_->DataSet();
}

bool TRecordForm::Browsing() const
{
    TDataSet* t = Table();
    // A missing table counts as browsing, so the browse-time buttons stay enabled.
    return !t || !t->Editing();
}

void TRecordForm::DataSourceStateChange()
{
    // Yeni, Sil and Yenile are enabled only while browsing; Kaydet and Vazgeç only while a row is
    // being edited. UpdateEnabling lets a subclass make its own controls follow.
    const bool browsing = Browsing();
    YeniBtn->setEnabled(browsing);
    SilBtn->setEnabled(browsing);
    YenileBtn->setEnabled(browsing);
    KaydetBtn->setEnabled(!browsing);
    VazgecBtn->setEnabled(!browsing);
    UpdateEnabling(browsing);
}

void TRecordForm::showEvent(QShowEvent* e)
{
    // The base show runs first. The key rules are installed on every show, but FormShow runs only
    // on the first, guarded by shown_.
    QDialog::showEvent(e);
    keys_->install();
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TRecordForm::hideEvent(QHideEvent* e)
{
    // The keys are uninstalled before the base hide, so no key reaches HandleKey while the window
    // goes away.
    keys_->uninstall();
    QDialog::hideEvent(e);
}

void TRecordForm::FormShow()
{
    setWindowTitle(ApplicationCaption());
    // The handler is attached before the table opens, so that the opening
    // itself sets the buttons; it is detached when the window closes.
    stateConnection_ = connect(source_, &TDataSource::StateChange, this, &TRecordForm::DataSourceStateChange);
    // The buttons are set once before opening, so they are right even if the opening fails and
    // sends no state change.
    DataSourceStateChange();
    // BeforeOpen, Open and AfterOpen run in one guard, so a failure in BeforeOpen skips the
    // opening and AfterOpen.
    Msg::Guard([this] {
        BeforeOpen();
        Table()->Open();
        AfterOpen();
    });
    // A second pass picks up the state the opened table is left in, even if opening sent no
    // StateChange.
    DataSourceStateChange();
    if (FirstInput)
        FirstInput->setFocus();
    // The hand-over value is cleared before Yeni runs, so the request is used once and the caller
    // sees it as consumed.
    if (StartNewRequest && !StartNewRequest->isEmpty()) {
        StartNewRequest->clear();
        Msg::Guard([this] { YeniBtnClick(); });
    }
}

void TRecordForm::YeniBtnClick()
{
    if (FirstInput)
        FirstInput->setFocus();
    // Append runs between two focus moves, so the new row starts with the cursor in FirstInput.
    Table()->Append();
    if (FirstInput)
        FirstInput->setFocus();
}

void TRecordForm::KaydetBtnClick()
{
    TDataSet* t = Table();
    // While browsing there is nothing to save, and the key does nothing.
    if (!t->Editing())
        return;
    // What is typed but not yet written goes into the row first, so the check
    // sees it.
    t->UpdateRecord();
    // A refused check leaves the row in edit, with its typed values in place.
    if (!SaveCheck())
        return;
    t->Post();
}

void TRecordForm::SilBtnClick()
{
    TDataSet* t = Table();
    // An inactive or empty table asks nothing and deletes nothing.
    if (!t->Active() || t->RecordCount() == 0)
        return;
    if (!Msg::Question(texts_.deleteQuestion, texts_.deleteCaption))
        return;
    t->Delete();
}

void TRecordForm::YenileBtnClick()
{
    Table()->Refresh();
}

void TRecordForm::VazgecBtnClick()
{
    // Outside an edit there is nothing to cancel, so no question is asked.
    if (!Table()->Editing())
        return;
    if (!Msg::Question(texts_.cancelQuestion, texts_.cancelCaption))
        return;
    Table()->Cancel();
}

void TRecordForm::KapatBtnClick()
{
    // QDialog's close handling calls reject(), which runs the close question and the table's
    // closing.
    close();
}

void TRecordForm::reject()
{
    // closing_ is set once the close has begun, so a second reject (for example a close reached
    // again while closing) returns at once.
    if (closing_)
        return;
    TDataSet* t = Table();
    // The question is asked only while editing and only when a close question text is set. An
    // answer of No keeps the window open with the edit untouched.
    if (t && t->Editing() && !texts_.closeQuestion.isEmpty()) {
        if (!Msg::Question(texts_.closeQuestion, texts_.closeCaption))
            return;
    }
    closing_ = true;
    // The state handler is cut before the cancel and close below, so they no longer drive the
    // buttons of a closing window.
    QObject::disconnect(stateConnection_);
    // FormClose has its own guard, so a failure there still lets the table be cancelled and
    // closed.
    Msg::Guard([this] { FormClose(); });
    if (t)
        Msg::Guard([t] {
            if (t->Editing())
                t->Cancel();
            t->Close();
        });
    // Only now is the dialog hidden and its result set to Rejected, which fires hideEvent and the
    // placement keeper's save.
    QDialog::reject();
}

bool TRecordForm::HandleKey(QWidget* receiver, QKeyEvent* e)
{
    const int key = e->key();
    if (e->type() == QEvent::KeyPress) {
        // Esc acts on press, through KapatBtnClick and so through close() and reject().
        if (key == Qt::Key_Escape) {
            Msg::Guard([this] { KapatBtnClick(); });
            return true;
        }
        // A bound key's press is swallowed so that held auto-repeat presses do not reach inputs;
        // the click comes on release.
        if (keyButtons_.contains(key))
            return true; // acts on release
        if (PagingKeys && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
            // The keypad flag is stripped, so the keypad's PgUp and PgDn count the same as the
            // main keys.
            const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
            // While editing, or with modifiers other than none or Ctrl, the paging key is
            // swallowed without moving the row.
            if (!Browsing() || (mods != Qt::NoModifier && mods != Qt::ControlModifier))
                return true;
            TDataSet* t = Table();
            // PgDn moves to the next row and Ctrl+PgDn to the last; PgUp moves to the previous row
            // and Ctrl+PgUp to the first.
            Msg::Guard([&] {
                if (key == Qt::Key_PageDown)
                    mods == Qt::ControlModifier ? t->Last() : t->Next();
                else
                    mods == Qt::ControlModifier ? t->First() : t->Prior();
            });
            return true;
        }
        return false;
    }
    // Auto-repeat releases are skipped, so holding F2 saves once per real release.
    if (e->type() == QEvent::KeyRelease && !e->isAutoRepeat() && keyButtons_.contains(key)) {
        QAbstractButton* b = keyButtons_.value(key);
        // Written values of the focused input reach the row before the command.
        if (b && b->isEnabled() && b->isVisible())
            b->click();
        // A bound release is consumed even when its button is disabled or hidden, so it does
        // nothing else either.
        return true;
    }
    return false;
}
