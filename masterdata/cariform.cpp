#include "masterdata/cariform.h"

#include "common/core/handover.h"
#include "common/ui/counter.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/formbuilder.h"
#include "common/ui/messages.h"
#include "data/dm.h"
#include "data/fb.h"
#include "masterdata/cariaraform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

RecordFormTexts cariTexts()
{
    RecordFormTexts t;
    t.band = QStringLiteral("Cari Kartı");
    t.placementSection = QStringLiteral("Cari Kartı");
    t.cancelQuestion = QStringLiteral("Yapılan Değişklikleri İptal Etmek İstediğinizden Emin misiniz?");
    t.deleteQuestion = QStringLiteral("Bu Cari Kartını Silmek İstediğinizden Emin misiniz ?");
    return t;
}

// The request that asks for a new customer without a preset code.
const QString kNoCodeRequest = QStringLiteral("SERVİS");

} // namespace

TCariForm::TCariForm(QWidget* parent) : TRecordForm(DM->CariDS, cariTexts(), parent)
{
    setObjectName(QStringLiteral("CariForm"));

    QGridLayout* grid = TFormBuilder::Grid(Body, FormSpacing{QMargins(16, 14, 16, 10), 8, 9});
    TFormBuilder fb(Body, DM->CariDS);

    KodLabel = fb.Caption(QStringLiteral("Cari Kodu  : "), QStringLiteral("KodLabel"));
    KodEdit = fb.Edit(QStringLiteral("KodEdit"), QStringLiteral("CARI_KODU"), 10);
    KodEdit->setFixedWidth(KodEdit->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWW")) / 10 * 13 + 16);
    TavsiyeLabel = new QLabel(QStringLiteral("Tavsiye edilen kod Telefon Numarasıdır."), Body);
    TavsiyeLabel->setObjectName(QStringLiteral("TavsiyeLabel"));
    TavsiyeLabel->setStyleSheet(QStringLiteral("QLabel { color: #a03020; font-style: italic; }"));
    AdiLabel = fb.Caption(QStringLiteral("Adı / Firma : "), QStringLiteral("AdiLabel"));
    AdiEdit = fb.Edit(QStringLiteral("AdiEdit"), QStringLiteral("ADI"), 50);
    SoyadiLabel = fb.Caption(QStringLiteral("Soyadı : "), QStringLiteral("SoyadiLabel"));
    SoyadiEdit = fb.Edit(QStringLiteral("SoyadiEdit"), QStringLiteral("SOYADI"), 30);
    TelefonLabel = fb.Caption(QStringLiteral("Telefon : "), QStringLiteral("TelefonLabel"));
    TelefonEdit = fb.Edit(QStringLiteral("TelefonEdit"), QStringLiteral("TELEFON"), 15);
    TelefonEdit->setFixedWidth(KodEdit->width() + 60);
    AdresLabel = fb.Caption(QStringLiteral("Adres : "), QStringLiteral("AdresLabel"), Qt::AlignRight | Qt::AlignTop);
    AdresMemo = fb.Memo(QStringLiteral("AdresMemo"), QStringLiteral("ADRES"));
    AdresMemo->setMinimumHeight(90);
    KodLabel->setBuddy(KodEdit);
    AdiLabel->setBuddy(AdiEdit);
    SoyadiLabel->setBuddy(SoyadiEdit);
    TelefonLabel->setBuddy(TelefonEdit);
    AdresLabel->setBuddy(AdresMemo);

    ServisSayisiLabel = fb.Caption(QStringLiteral("Gidilen Servis Sayısı : "), QStringLiteral("ServisSayisiLabel"));
    ServisSayisiLcd = new QLCDNumber(6, Body);
    ServisSayisiLcd->setObjectName(QStringLiteral("ServisSayisiLcd"));
    ServisSayisiLcd->setFocusPolicy(Qt::NoFocus);
    StyleCounter(ServisSayisiLcd);

    auto* kodRow = new QHBoxLayout;
    kodRow->setSpacing(10);
    kodRow->addWidget(KodEdit);
    kodRow->addWidget(TavsiyeLabel);
    kodRow->addStretch(1);

    auto* telRow = new QHBoxLayout;
    telRow->addWidget(TelefonEdit);
    telRow->addStretch(1);

    auto* countRow = new QHBoxLayout;
    countRow->addStretch(1);
    countRow->addWidget(ServisSayisiLabel);
    countRow->addWidget(ServisSayisiLcd);

    TFormBuilder::Row(grid, 0, KodLabel, kodRow);
    TFormBuilder::Row(grid, 1, AdiLabel, AdiEdit);
    TFormBuilder::Row(grid, 2, SoyadiLabel, SoyadiEdit);
    TFormBuilder::Row(grid, 3, TelefonLabel, telRow);
    TFormBuilder::Row(grid, 4, AdresLabel, AdresMemo);
    grid->addLayout(countRow, 5, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);

    AraBtn = AddCommand(QStringLiteral("AraBtn"), QStringLiteral("Ara"));
    AraBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(AraBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { AraBtnClick(); }); });
    BindKey(Qt::Key_F11, AraBtn);
    AddNavigator();
    SetStatusPanels({QStringLiteral("F1 - Yeni"), QStringLiteral("F2 - Kaydet"), QStringLiteral("F3 - Sil"),
                     QStringLiteral("F5 - Yenile"), QStringLiteral("F6 - Vazgeç"), QStringLiteral("F11 - Ara"),
                     QStringLiteral("ESC - Kapat")});

    // The code of a saved customer stays as stored: typing into it drops the
    // edit at once.
    connect(KodEdit, &QLineEdit::textEdited, this, [this] { Msg::Guard([this] { KodEditChange(); }); });

    FirstInput = KodEdit;
    PagingKeys = true;
    Keys()->enter = EnterMode::NextExceptMemo;
    resize(820, 470);
}

void TCariForm::showEvent(QShowEvent* e)
{
    TRecordForm::showEvent(e);
    if (requestHandled_)
        return;
    requestHandled_ = true;
    // A new customer asked for by the opener, with its code unless the
    // request is "SERVİS". The request serves this one showing.
    const QString request = NewCustomerRequest;
    NewCustomerRequest.clear();
    if (request.isEmpty())
        return;
    Msg::Guard([this, &request] {
        YeniBtnClick();
        if (request != kNoCodeRequest && Table()->State() == DSState::Insert)
            Table()->FieldByName(QStringLiteral("CARI_KODU"))->SetAsString(request.left(10));
        KodEdit->setFocus();
    });
}

void TCariForm::BeforeOpen()
{
    dataConnection_ = connect(DM->CariDS, &TDataSource::DataChange, this, [this](const QString& field) {
        if (field.isEmpty() || field == QLatin1String("SERVIS_SAYISI"))
            ShowServisSayisi();
    });
}

void TCariForm::FormClose()
{
    QObject::disconnect(dataConnection_);
}

void TCariForm::UpdateEnabling(bool browsing)
{
    AraBtn->setEnabled(browsing);
    ShowServisSayisi();
}

void TCariForm::ShowServisSayisi()
{
    TDataSet* t = Table();
    int count = 0;
    if (t && t->Active() && t->State() != DSState::Insert && t->RecordCount() > 0)
        if (TField* f = t->FindField(QStringLiteral("SERVIS_SAYISI")))
            count = f->IsNull() ? 0 : f->AsInteger();
    // Six digits, as a counter shows them.
    ServisSayisiLcd->display(QStringLiteral("%1").arg(count, 6, 10, QLatin1Char('0')));
}

void TCariForm::KodEditChange()
{
    // A saved customer being edited: every unsaved change is dropped and the
    // stored code shows again. A new customer's code is typed freely.
    TDataSet* t = Table();
    if (t->State() == DSState::Edit)
        t->Cancel();
}

void TCariForm::KaydetBtnClick()
{
    TDataSet* t = Table();
    if (!t->Editing())
        return;
    t->UpdateRecord();
    if (KodEdit->text().trimmed().isEmpty()) {
        Msg::Warning(QStringLiteral("Cari Kodunu Boş Bırakamazsınız.."), Msg::kBangCaptionTight);
        return;
    }
    if (AdresMemo->toPlainText().isEmpty())
        t->FieldByName(QStringLiteral("ADRES"))->SetAsString(QStringLiteral(" "));
    bool failed = false;
    try {
        t->Post();
    } catch (const RowChangedError& e) {
        // Saved elsewhere meanwhile: said as it is, the edit kept.
        Msg::ErrorReport(QString::fromUtf8(e.what()));
        return;
    } catch (const fb::Error& e) {
        // Only a value in use is told as a code in use; a row being changed
        // elsewhere, a lost connection ... are said as they are.
        if (e.kind() != fb::ErrorKind::Duplicate) {
            Msg::ErrorReport(QString::fromUtf8(e.what()));
            return;
        }
        failed = true;
    } catch (...) {
        failed = true;
    }
    // Whatever the database refused (a code in use above all), the customer
    // stays in editing with everything typed, to be corrected or cancelled.
    if (failed)
        Msg::Warning(QStringLiteral("Kayıt Hatası..\r\nBu Cari Kodu Daha Önce Tanımlanmış olabilir.."),
                     Msg::kBangCaptionTight);
}

void TCariForm::AraBtnClick()
{
    TDataSet* t = Table();
    if (t->Editing())
        return;
    // Customers saved meanwhile at other workstations can be found too.
    t->Refresh();
    {
        TCariAraForm search(this);
        search.exec();
    }
    // The card takes the keyboard back at once, whatever the window manager
    // does.
    activateWindow();
    KodEdit->setFocus();
    if (!ChosenCustomerId.isEmpty())
        t->Locate(QStringLiteral("OTOMATIK"), ChosenCustomerId);
}
