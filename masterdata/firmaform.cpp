/*
 * Builds the modal window that edits the shop's own details, which ReadShopDetails and
 * WriteShopDetails keep in the database. The constructor lays out the fields, a logo box and the
 * command buttons and wires them together. The first show loads the stored details once, and
 * HandleKey sends F2, F4 and F8 to the same buttons a mouse click reaches. The logo is held as PNG
 * bytes in logo_: LogoSecBtnClick replaces it, LogoSilBtnClick clears it and ShowLogo draws it.
 * changed_ marks edits not yet kept; loading and saving clear it, and reject asks before closing
 * while it is set.
 */
#include "masterdata/firmaform.h"

#include "common/core/utils.h"
#include "common/ui/keyrules.h"
#include "common/ui/messages.h"
#include "common/ui/placement.h"
#include "common/ui/recordform.h"
#include "masterdata/shopdetails.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The default way to ask for a picture file is an open dialog limited to existing picture files.
// It returns an empty string when the user cancels or chooses nothing, and LogoSecBtnClick treats
// that as no change.
std::function<QString(QWidget*)> TFirmaForm::AskPictureFile = [](QWidget* parent) {
    QFileDialog dlg(parent, QStringLiteral("Logo Seçiniz"), QString(),
                    QStringLiteral("Resimler (*.png *.jpg *.jpeg *.bmp *.gif)"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
};

TFirmaForm::TFirmaForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FirmaForm"));
    setWindowTitle(QStringLiteral("Firma Bilgileri"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(12, 12, 12, 10);
    lay->setSpacing(10);
    auto* hint = new QLabel(QStringLiteral("Bu bilgiler bütün çıktıların başlığında yazılır."), this);
    hint->setStyleSheet(QStringLiteral("color: #183e70;"));
    lay->addWidget(hint);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    auto caption = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto edit = [this](const QString& name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(maxLength);
        e->setProperty("kovanetInput", true);
        return e;
    };
    AdiEdit = edit(QStringLiteral("AdiEdit"), 100);
    AdresMemo = new QPlainTextEdit(this);
    AdresMemo->setObjectName(QStringLiteral("AdresMemo"));
    AdresMemo->setTabChangesFocus(true);
    AdresMemo->setProperty("kovanetInput", true);
    // Three text lines plus 12 pixels for the frame; for example, a line spacing of 16 gives a
    // fixed height of 60.
    AdresMemo->setFixedHeight(AdresMemo->fontMetrics().lineSpacing() * 3 + 12);
    TelefonEdit = edit(QStringLiteral("TelefonEdit"), 50);
    VergiDairesiEdit = edit(QStringLiteral("VergiDairesiEdit"), 50);
    VergiNoEdit = edit(QStringLiteral("VergiNoEdit"), 20);
    int r = 0;
    grid->addWidget(caption(QStringLiteral("Firma Adı : ")), r, 0);
    grid->addWidget(AdiEdit, r++, 1);
    auto* adresCaption = caption(QStringLiteral("Adres : "));
    adresCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(adresCaption, r, 0);
    grid->addWidget(AdresMemo, r++, 1);
    grid->addWidget(caption(QStringLiteral("Telefon : ")), r, 0);
    grid->addWidget(TelefonEdit, r++, 1);
    grid->addWidget(caption(QStringLiteral("Vergi Dairesi : ")), r, 0);
    grid->addWidget(VergiDairesiEdit, r++, 1);
    grid->addWidget(caption(QStringLiteral("Vergi No : ")), r, 0);
    grid->addWidget(VergiNoEdit, r++, 1);
    auto* logoCaption = caption(QStringLiteral("Logo : "));
    logoCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    LogoLabel = new QLabel(this);
    LogoLabel->setObjectName(QStringLiteral("LogoLabel"));
    // As wide as the fields, and high enough for a kept logo (at most
    // 360 x 120) inside its border; a taller window gives it the room.
    LogoLabel->setMinimumSize(200, 124);
    LogoLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    LogoLabel->setAlignment(Qt::AlignCenter);
    LogoLabel->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid #9aa7b5; background: white; color: #777777; }"));
    grid->addWidget(logoCaption, r, 0);
    // Only the logo row stretches, so a taller window gives all its extra height to the logo box.
    grid->setRowStretch(r, 1);
    grid->addWidget(LogoLabel, r++, 1);
    grid->setColumnStretch(1, 1);
    lay->addLayout(grid, 1);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto button = [this, row](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        StyleCommandButton(b);
        row->addWidget(b);
        return b;
    };
    KaydetBtn = button(QStringLiteral("KaydetBtn"), QStringLiteral("F2 - Kaydet"));
    LogoSecBtn = button(QStringLiteral("LogoSecBtn"), QStringLiteral("F4 - Logo Seç"));
    LogoSilBtn = button(QStringLiteral("LogoSilBtn"), QStringLiteral("F8 - Logoyu Kaldır"));
    row->addStretch(1);
    KapatBtn = button(QStringLiteral("KapatBtn"), QStringLiteral("ESC - Kapat"));
    lay->addLayout(row);

    connect(KaydetBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { KaydetBtnClick(); }); });
    connect(LogoSecBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { LogoSecBtnClick(); }); });
    connect(LogoSilBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { LogoSilBtnClick(); }); });
    connect(KapatBtn, &QPushButton::clicked, this, &TFirmaForm::reject);
    for (QLineEdit* e : {AdiEdit, TelefonEdit, VergiDairesiEdit, VergiNoEdit})
        connect(e, &QLineEdit::textEdited, this, [this] { changed_ = true; });
    // textChanged also fires on setPlainText, so changes count only once loaded_ is set; that
    // keeps Load's own fill from marking the form changed.
    connect(AdresMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (loaded_)
            changed_ = true;
    });
    setTabOrder(AdiEdit, AdresMemo);
    setTabOrder(AdresMemo, TelefonEdit);
    setTabOrder(TelefonEdit, VergiDairesiEdit);
    setTabOrder(VergiDairesiEdit, VergiNoEdit);

    keys_ = new KeyRules(this);
    keys_->upperCase = false; // the shop's name is printed as typed
    keys_->enter = EnterMode::NextExceptMemo;
    // Key presses the rules object passes on reach HandleKey, which maps the F keys to the
    // buttons.
    keys_->keyHook = [this](QWidget* w, QKeyEvent* e) { return HandleKey(w, e); };

    KeepPlacement(this, QStringLiteral("Firma Bilgileri"));
    // The width is 560; the height is the smallest the layout asks for.
    resize(560, minimumSizeHint().height());
}

TFirmaForm::~TFirmaForm()
{
    // Undoes the install that showEvent makes.
    keys_->uninstall();
}

void TFirmaForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The key rules are installed on every show, but the details load only on the first one, so
    // showing the window again keeps what was typed.
    keys_->install();
    if (!loaded_) {
        Msg::Guard([this] { Load(); });
        // loaded_ is set only after Load, so the address memo's textChanged during the load leaves
        // changed_ false.
        loaded_ = true;
        AdiEdit->setFocus();
    }
}

void TFirmaForm::Load()
{
    const ShopDetails d = ReadShopDetails();
    AdiEdit->setText(d.name);
    AdresMemo->setPlainText(d.address);
    TelefonEdit->setText(d.phone);
    VergiDairesiEdit->setText(d.taxOffice);
    VergiNoEdit->setText(d.taxNumber);
    logo_ = d.logo;
    ShowLogo();
    changed_ = false;
}

// Shows the logo when the bytes decode as a picture. Empty or undecodable bytes leave an empty
// pixmap and the "(logo yok)" text instead.
void TFirmaForm::ShowLogo()
{
    QPixmap picture;
    if (!logo_.isEmpty() && picture.loadFromData(logo_)) {
        LogoLabel->setPixmap(picture);
        return;
    }
    LogoLabel->setPixmap(QPixmap());
    LogoLabel->setText(QStringLiteral("(logo yok)"));
}

void TFirmaForm::KaydetBtnClick()
{
    // Fields are taken as typed; WriteShopDetails trims them before storing.
    ShopDetails d;
    d.name = AdiEdit->text();
    d.address = AdresMemo->toPlainText();
    d.phone = TelefonEdit->text();
    d.taxOffice = VergiDairesiEdit->text();
    d.taxNumber = VergiNoEdit->text();
    d.logo = logo_;
    WriteShopDetails(d);
    changed_ = false;
    Msg::Information(QStringLiteral("Firma bilgileri kaydedildi."), QStringLiteral(".:: :) ::."));
}

void TFirmaForm::LogoSecBtnClick()
{
    // A null AskPictureFile is treated the same as a cancelled dialog.
    const QString path = AskPictureFile ? AskPictureFile(this) : QString();
    if (path.isEmpty())
        return;
    const QImage picture(path);
    // A file that does not read as a picture brings a warning and leaves the kept logo unchanged.
    if (picture.isNull()) {
        Msg::Warning(QStringLiteral("\"%1\" bir resim olarak okunamadı.").arg(path), QStringLiteral(".:: ! ::."));
        return;
    }
    // The picture is shrunk to fit within 360 x 120 and stored as PNG; for example, a 1200 x 300
    // picture is kept as 360 x 90.
    logo_ = LogoForKeeping(picture);
    changed_ = true;
    ShowLogo();
}

void TFirmaForm::LogoSilBtnClick()
{
    // With no logo there is nothing to remove, so changed_ stays as it was.
    if (logo_.isEmpty())
        return;
    logo_.clear();
    changed_ = true;
    ShowLogo();
}

void TFirmaForm::reject()
{
    // Both Esc and the Kapat button arrive here. The question is asked only when something is not
    // yet kept, and answering no keeps the window open.
    if (changed_ &&
        !Msg::Question(QStringLiteral("Kaydedilmeyen değişiklikler var.. Çıkmak İstediğinizden Emin misiniz?"),
                       QStringLiteral(".::?::.")))
        return;
    QDialog::reject();
}

bool TFirmaForm::HandleKey(QWidget*, QKeyEvent* e)
{
    // Only plain key presses are handled. Releases and keys with modifiers return false so that
    // other handling still runs.
    if (e->type() != QEvent::KeyPress || e->modifiers() != Qt::NoModifier)
        return false;
    QPushButton* b = nullptr;
    switch (e->key()) {
    case Qt::Key_F2:
        b = KaydetBtn;
        break;
    case Qt::Key_F4:
        b = LogoSecBtn;
        break;
    case Qt::Key_F8:
        b = LogoSilBtn;
        break;
    default:
        return false;
    }
    // click() emits clicked, so a key press takes the same path as a mouse click.
    b->click();
    return true;
}
