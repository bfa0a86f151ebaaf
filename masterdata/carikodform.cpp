/*
 * A modal dialog that gives one customer a new code. The user names the customer by typing its
 * current code or picking it with the customer search (F12). Leaving the code input runs
 * KodEditExit, which opens DM->CariQR on that code and keeps the SQL in lookupSql_, so the
 * read-only fields bound to CariQRDS show the customer. DegistirBtnClick checks CustomerFound, the
 * new code and a confirmation, then runs RewriteCustomerCode inside DM->RunAsUnit. The flags
 * shown_, closing_ and quietExit_ decide when a look-up may run and when CariQR gets closed:
 * done() closes it once, and the destructor covers a shown dialog that never reached done().
 */
#include "masterdata/carikodform.h"

#include "common/core/handover.h"
#include "common/core/utils.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/formbuilder.h"
#include "common/ui/keyrules.h"
#include "common/ui/messages.h"
#include "common/ui/placement.h"
#include "common/ui/recordform.h"
#include "common/ui/textguard.h"
#include "common/ui/widgetutils.h"
#include "data/dm.h"
#include "masterdata/cariaraform.h"
#include "masterdata/customercode.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

TCariKodForm::TCariKodForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CariKodForm"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(ApplicationCaption());

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    TitleBand = new QLabel(QStringLiteral("Cari Kodu Değiştirme"), this);
    StyleTitleBand(TitleBand);
    mainLayout->addWidget(TitleBand);

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("Body"));
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(14, 12, 14, 8);
    bodyLayout->setSpacing(10);

    TFormBuilder groups(body);
    EskiGroup = groups.Group(QStringLiteral("Değiştrilecek"), QStringLiteral("EskiGroup"));
    QGridLayout* eski = TFormBuilder::Grid(EskiGroup, FormSpacing::InGroup(8, 8));
    // The found customer's card, read from CariQR.
    TFormBuilder fb(EskiGroup, DM->CariQRDS);
    KodLabel = fb.Caption(QStringLiteral("Cari Kodu : "), QStringLiteral("KodLabel"));
    KodEdit = new QLineEdit(EskiGroup);
    KodEdit->setObjectName(QStringLiteral("KodEdit"));
    KodEdit->setMaxLength(10);
    GuardTextInput(KodEdit);
    KodEdit->setMinimumWidth(260);
    // Parented to KodEdit, so the button is drawn inside the input; PlaceSearchButton sets its
    // place and size.
    CariAraBtn = new QPushButton(QStringLiteral("F12 - Cari Ara"), KodEdit);
    CariAraBtn->setObjectName(QStringLiteral("CariAraBtn"));
    // Clicking it leaves the focus in KodEdit, so no FocusOut look-up is queued just before the
    // search opens.
    CariAraBtn->setFocusPolicy(Qt::NoFocus);
    // Never the dialog's default button, so Enter cannot press it.
    CariAraBtn->setAutoDefault(false);
    CariAraBtn->setCursor(Qt::ArrowCursor);
    CariAraBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    KodLabel->setBuddy(KodEdit);

    AdiLabel = fb.Caption(QStringLiteral("Adı / Firma : "), QStringLiteral("AdiLabel"));
    AdiEdit = fb.Edit(QStringLiteral("AdiEdit"), QStringLiteral("ADI"));
    SoyadiLabel = fb.Caption(QStringLiteral("Soyadı : "), QStringLiteral("SoyadiLabel"));
    SoyadiEdit = fb.Edit(QStringLiteral("SoyadiEdit"), QStringLiteral("SOYADI"));
    TelefonLabel = fb.Caption(QStringLiteral("Telefon : "), QStringLiteral("TelefonLabel"));
    TelefonEdit = fb.Edit(QStringLiteral("TelefonEdit"), QStringLiteral("TELEFON"));
    // These three only show the found customer's columns from CariQRDS; nothing is typed into
    // them.
    for (TDBEdit* e : {AdiEdit, SoyadiEdit, TelefonEdit}) {
        TFormBuilder::ReadOnlyInput(e);
        e->setStyleSheet(QStringLiteral("QLineEdit { background: #eef1f4; color: black; }"));
    }
    TFormBuilder::Row(eski, 0, KodLabel, KodEdit);
    TFormBuilder::Row(eski, 1, AdiLabel, AdiEdit, 0, 2);
    TFormBuilder::Row(eski, 2, SoyadiLabel, SoyadiEdit, 0, 2);
    TFormBuilder::Row(eski, 3, TelefonLabel, TelefonEdit);
    eski->setColumnStretch(2, 1);
    bodyLayout->addWidget(EskiGroup);

    YeniGroup = groups.Group(QStringLiteral("Yeni"), QStringLiteral("YeniGroup"));
    QGridLayout* yeni = TFormBuilder::Grid(YeniGroup, FormSpacing::InGroup());
    YeniKodLabel = fb.Caption(QStringLiteral("Cari Kodu : "), QStringLiteral("YeniKodLabel"));
    YeniKodEdit = new QLineEdit(YeniGroup);
    YeniKodEdit->setObjectName(QStringLiteral("YeniKodEdit"));
    YeniKodEdit->setMaxLength(10);
    GuardTextInput(YeniKodEdit);
    YeniKodEdit->setMinimumWidth(160);
    YeniKodLabel->setBuddy(YeniKodEdit);
    TFormBuilder::Row(yeni, 0, YeniKodLabel, YeniKodEdit);
    yeni->setColumnStretch(2, 1);
    // The labels of both groups line up.
    const int labelWidth = AdiLabel->sizeHint().width();
    for (QLabel* l : {KodLabel, AdiLabel, SoyadiLabel, TelefonLabel, YeniKodLabel})
        l->setMinimumWidth(labelWidth);
    bodyLayout->addWidget(YeniGroup);

    BekleLabel = new QLabel(QStringLiteral("Lütfen Bekleyiniz..."), body);
    BekleLabel->setObjectName(QStringLiteral("BekleLabel"));
    BekleLabel->setAlignment(Qt::AlignCenter);
    BekleLabel->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; font-size: 12pt; }"));
    // Shown only while DegistirBtnClick rewrites the code.
    BekleLabel->hide();
    bodyLayout->addWidget(BekleLabel);
    bodyLayout->addStretch(1);
    mainLayout->addWidget(body, 1);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("CommandRow"));
    buttons->setStyleSheet(QStringLiteral("#CommandRow { background: #e8eef5; border-top: 1px solid #c5d0dc; }"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(10, 6, 10, 6);
    row->addStretch(1);
    // The buttons take no focus, so pressing one never runs the look-up of
    // the input being left; Alt with the underlined letter presses them.
    DegistirBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                  QStringLiteral("Kodu &Değiştir.."), buttons);
    DegistirBtn->setObjectName(QStringLiteral("DegistirBtn"));
    KapatBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("&Kapat"), buttons);
    KapatBtn->setObjectName(QStringLiteral("KapatBtn"));
    for (QPushButton* b : {DegistirBtn, KapatBtn}) {
        StyleCommandButton(b);
        b->setMinimumWidth(130);
        row->addWidget(b);
    }
    mainLayout->addWidget(buttons);

    connect(CariAraBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { CariAraBtnClick(); }); });
    connect(DegistirBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { DegistirBtnClick(); }); });
    connect(KapatBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { KapatBtnClick(); }); });
    // eventFilter watches KodEdit for resizes, which move the search button, and for focus loss,
    // which starts the look-up.
    KodEdit->installEventFilter(this);

    keys_ = new KeyRules(this);
    keys_->upperCase = false; // codes are kept as typed
    keys_->highlight = true;
    // Enter is handled by HandleKey, which moves between the two code inputs.
    keys_->enter = EnterMode::None;
    keys_->keyHook = [this](QWidget* w, QKeyEvent* e) { return HandleKey(w, e); };

    KeepPlacement(this, QStringLiteral("Cari Kodu Değiştirme"));
    resize(560, 380);
}

TCariKodForm::~TCariKodForm()
{
    keys_->uninstall();
    // Only a dialog that was shown but never passed through done() still needs CariQR closed here.
    if (shown_ && !closing_ && DM)
        Msg::Guard([] { DM->CariQR->Close(); });
}

void TCariKodForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Installed on every showing; done() uninstalls it.
    keys_->install();
    // Runs only on the first showing, once KodEdit has its laid-out size for placing the button.
    if (!shown_) {
        shown_ = true;
        PlaceSearchButton();
        KodEdit->setFocus();
    }
}

void TCariKodForm::PlaceSearchButton()
{
    // The button sits 2 px inside the input's top, bottom and right edges. For a 24 px high input
    // it is 20 px high at y 2. The right text margin keeps typed text from running under it.
    const int h = KodEdit->height() - 4;
    const int w = CariAraBtn->sizeHint().width();
    CariAraBtn->setGeometry(KodEdit->width() - w - 2, 2, w, h);
    KodEdit->setTextMargins(0, 0, w + 2, 0);
}

bool TCariKodForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == KodEdit) {
        if (event->type() == QEvent::Resize) {
            PlaceSearchButton();
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the input within the window; another window coming to
            // the front (a message, the search) is no leaving.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // closing_ blocks look-ups while the dialog shuts, and quietExit_ blocks them while
            // CariAraBtnClick moves the focus itself and then looks up directly.
            if (!closing_ && !quietExit_ && isVisible() && reason != Qt::ActiveWindowFocusReason &&
                reason != Qt::PopupFocusReason) {
                // Deferred to the event loop so the focus change finishes before a warning can pop
                // up and put the focus back. closing_ is checked again because the dialog may have
                // closed in between.
                QTimer::singleShot(0, this, [this] {
                    if (!closing_)
                        Msg::Guard([this] { KodEditExit(); });
                });
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TCariKodForm::HandleKey(QWidget* receiver, QKeyEvent* e)
{
    const int key = e->key();
    // Esc closes nothing here.
    if (key == Qt::Key_Escape)
        return true;
    // Acting only on the release that is not an auto-repeat means holding F12 opens the search
    // once. The press is swallowed too.
    if (key == Qt::Key_F12) {
        if (e->type() == QEvent::KeyRelease && !e->isAutoRepeat())
            Msg::Guard([this] { CariAraBtnClick(); });
        return true;
    }
    if (e->type() == QEvent::KeyPress && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // Enter moves on as Tab would: from the code to the new code and back.
        if (receiver == YeniKodEdit)
            KodEdit->setFocus(Qt::TabFocusReason);
        else
            YeniKodEdit->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Every other key goes on as usual.
    return false;
}

bool TCariKodForm::CustomerFound() const
{
    TIBQuery* q = DM->CariQR;
    // Matching the query's SQL to lookupSql_ keeps a CariQR reopened for another purpose from
    // counting as this look-up. A look-up that found nothing has closed the query, and done()
    // closes it as well, so both give false.
    return !lookupSql_.isEmpty() && q->Active() && q->SQL() == lookupSql_ && q->RecordCount() > 0;
}

void TCariKodForm::KodEditExit()
{
    TIBQuery* q = DM->CariQR;
    if (q->Active())
        q->Close();
    // Kept so CustomerFound can tell that CariQR still holds this look-up. An empty input looks up
    // the empty code.
    lookupSql_ = QStringLiteral("SELECT * FROM CARI WHERE CARI_KODU=") + QuotedStr(KodEdit->text());
    q->SetSQL(lookupSql_);
    q->Open();
    if (q->RecordCount() > 0) {
        FocusHighlight(Qt::white, Qt::black, KodEdit);
        return;
    }
    // The query is closed so CustomerFound stays false, and the focus goes back to the code for
    // another try.
    Msg::Warning(QStringLiteral("Aranan Kodda Cari Bulunamadı..!"), Msg::kBangCaptionTight);
    q->Close();
    KodEdit->setFocus();
}

void TCariKodForm::CariAraBtnClick()
{
    {
        // The search window is destroyed at the end of this block. ChosenCustomerId, read
        // afterwards, names the picked customer by OTOMATIK; an empty or non-numeric value means
        // there is nothing to do.
        TCariAraForm search(this);
        search.exec();
    }
    // The window takes the keyboard back at once, whatever the window
    // manager does.
    activateWindow();
    if (ChosenCustomerId.isEmpty())
        return;
    bool ok = false;
    const int id = ChosenCustomerId.toInt(&ok);
    if (!ok)
        return;
    // The focus is back in KodEdit first, so the move to YeniKodEdit below is a real leaving of
    // the code input.
    KodEdit->setFocus();
    TIBQuery* q = DM->CariKodQR;
    q->Close();
    // The id passed toInt above, so it goes into the statement as a plain number.
    q->SetSQL(QStringLiteral("SELECT CARI_KODU FROM CARI WHERE OTOMATIK=") + QString::number(id));
    q->Open();
    const bool found = q->RecordCount() > 0;
    if (found)
        KodEdit->setText(q->FieldByName(QStringLiteral("CARI_KODU"))->AsString());
    // CariKodQR is closed after each use because CustomerCodeInUse and RewriteCustomerCode run on
    // it too.
    q->Close();
    if (!found)
        return;
    // On to the new code; the code just written is looked up as on leaving.
    quietExit_ = true;
    // The FocusOut comes during this setFocus call while quietExit_ is set, so no deferred look-up
    // is queued and the direct call below is the only one.
    YeniKodEdit->setFocus(Qt::TabFocusReason);
    quietExit_ = false;
    KodEditExit();
}

void TCariKodForm::DegistirBtnClick()
{
    // The checks run in order: a found customer, a non-blank new code, a code that differs from
    // the old one, a code no card holds yet, then the user's confirmation.
    if (!CustomerFound()) {
        Msg::Warning(QStringLiteral("Lütfen önce kodu değiştirilecek cariyi bulunuz.."), Msg::kBangCaption);
        KodEdit->setFocus();
        return;
    }
    const QString newCode = YeniKodEdit->text();
    if (newCode.trimmed().isEmpty()) {
        Msg::Warning(QStringLiteral("Yeni Cari kodunu boş geçemezsiniz.."), Msg::kBangCaption);
        return;
    }
    // The old code is the stored value in CariQR, not the input's text. The comparison with the
    // new code is exact, since case is kept as typed.
    const QString oldCode = DM->CariQR->FieldByName(QStringLiteral("CARI_KODU"))->AsString();
    if (oldCode == newCode) {
        Msg::Warning(QStringLiteral("Eski cari kodu zaten değiştirmeye çalıştığınız kodla aynı.."), Msg::kBangCaption);
        return;
    }
    if (CustomerCodeInUse(DM->CariKodQR, newCode)) {
        Msg::Warning(
            QStringLiteral("Bu Cari Kodu Başka Bir Cari Kartında Mevcut..\r\nLütfen değiştirip tekrar deneyiniz.."),
            Msg::kBangCaption);
        return;
    }
    if (!Msg::Question(oldCode + QStringLiteral(" olan cari kodunu ") + newCode +
                           QStringLiteral(" olarak değiştirmek istediğinizden emin misiniz ?"),
                       Msg::kQuestionCaption))
        return;

    BekleLabel->show();
    // Painted at once, because the rewrite runs without returning to the event loop.
    BekleLabel->repaint();
    try {
        // The requests, the calls and the card change together and are
        // committed before the user is told; any failure undoes all three.
        DM->RunAsUnit([&] { RewriteCustomerCode(DM->CariKodQR, oldCode, newCode); });
    } catch (...) {
        // The label is hidden and the error passed on to the Msg::Guard that the button's
        // connection wraps around this call; the dialog stays open.
        BekleLabel->hide();
        throw;
    }
    BekleLabel->hide();
    Msg::Information(QStringLiteral("Cari kodu başarı ile değiştirildi.."), Msg::kSmileCaption);
    // Ends the dialog through done(), which closes CariQR.
    accept();
}

void TCariKodForm::KapatBtnClick()
{
    // For a visible QDialog, closing rejects it, which also reaches done().
    close();
}

void TCariKodForm::done(int result)
{
    // done() can be reached more than once, through accept, reject or close. closing_ makes the
    // cleanup run once and stops any pending look-up.
    if (!closing_) {
        closing_ = true;
        keys_->uninstall();
        Msg::Guard([] { DM->CariQR->Close(); });
    }
    QDialog::done(result);
}
