/*
 * Builds the customer report window on TStatForm, with two pages. The summary page lists every
 * customer's service counts and rating; the detail page lists one customer's services, chosen
 * through the customer search dialog. RunCustomerSummary fills summaryRows_, which GridView1 reads
 * through SummaryRows::Value. The detail rows come from DM->ServisQR, which is bound to DetayGrid.
 * reportCustomerCode_ holds the chosen customer, and ForgetCustomer resets it together with the
 * edit, the query and the counts.
 */
#include "reports/musrapform.h"

#include "common/core/handover.h"
#include "common/ui/callcolors.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/messages.h"
#include "common/ui/reportgrid.h"
#include "data/dm.h"
#include "masterdata/cariaraform.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

// Shown when the customer chosen in the search is no longer in CARI.
QString CustomerGoneText()
{
    return QStringLiteral("Seçilen cari kartı bulunamadı; başka bir iş istasyonunda silinmiş olabilir..");
}

TMusRapForm::TMusRapForm(QWidget* parent)
    : TStatForm(StatFormTexts{QStringLiteral("Müşteri Raporları"), QStringLiteral("Müşterilerin Servis İstek Sayıları"),
                              QStringLiteral("Müşterilerin Servis Detayları"),
                              QStringLiteral("Müşteri Raporlarını Kapat"), QStringLiteral("musrapor"), false},
                parent)
{
    setObjectName(QStringLiteral("MusRapForm"));

    GridView1->SetColumns({
        ReportColumn::Make(QStringLiteral("MUSTERI"), QStringLiteral("Müşteriler"), GridKind::Text, 280),
        CountColumn(QStringLiteral("TAMAM"), QStringLiteral("Tamam"), 85),
        CountColumn(QStringLiteral("BEKLEYEN"), QStringLiteral("Bekleyen"), 85),
        CountColumn(QStringLiteral("IPTAL"), QStringLiteral("İptal"), 85),
        CountColumn(QStringLiteral("OLUMSUZ"), QStringLiteral("Olumsuz"), 85),
        CountColumn(QStringLiteral("SERVISDE"), QStringLiteral("Servisde"), 85),
        CountColumn(QStringLiteral("TOPLAM"), QStringLiteral("Servis Sayısı"), 105),
        RatingColumn(QStringLiteral("PUAN"), QStringLiteral("Puan"), 100),
    });

    auto* label = new QLabel(QStringLiteral("Detaylı Raporu Alınacak Müşteri : "), DetayChoice);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CariEdit = new QLineEdit(DetayChoice);
    CariEdit->setObjectName(QStringLiteral("CariEdit"));
    CariEdit->setReadOnly(true);
    CariEdit->setMinimumWidth(420);
    label->setBuddy(CariEdit);
    // The button's parent is the read-only edit, so it sits inside the edit; PlaceSearchButton
    // keeps it at the right end.
    CariAraBtn = new QPushButton(QStringLiteral("F11-Cari Ara"), CariEdit);
    CariAraBtn->setObjectName(QStringLiteral("CariAraBtn"));
    CariAraBtn->setFocusPolicy(Qt::NoFocus);
    CariAraBtn->setAutoDefault(false);
    CariAraBtn->setCursor(Qt::ArrowCursor);
    CariAraBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    RaporlaBtn = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("&Raporla"),
                                 DetayChoice);
    RaporlaBtn->setObjectName(QStringLiteral("RaporlaBtn"));
    RaporlaBtn->setAutoDefault(false);
    RaporlaBtn->setMinimumWidth(100);
    RaporlaBtn->setMinimumHeight(30);
    ChoiceLayout->addWidget(label, 0, 0);
    ChoiceLayout->addWidget(CariEdit, 0, 1);
    ChoiceLayout->addWidget(RaporlaBtn, 0, 2);
    ChoiceLayout->setColumnStretch(3, 1);
    // The filter places the search button again each time the edit is resized or shown.
    CariEdit->installEventFilter(this);
    connect(CariAraBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { CariAraBtnClick(); }); });
    connect(RaporlaBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { RaporlaBtnClick(); }); });

    // The grid stays empty until RaporlaBtnClick opens ServisQR for a customer.
    DetayGrid->Bind(DM->ServisQRDS,
                    {GridColumn{QStringLiteral("TARIH"), QStringLiteral("Tarih"), 88, Qt::AlignLeft | Qt::AlignVCenter,
                                QStringLiteral("dd.MM.yyyy")},
                     GridColumn{QStringLiteral("KAYIT_ZAMANI"), QStringLiteral("Kayıt Zamanı"), 120,
                                Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("dd.MM.yyyy hh:mm")},
                     GridColumn{QStringLiteral("SORUN"), QStringLiteral("Sorun"), 180},
                     GridColumn{QStringLiteral("SONUC"), QStringLiteral("Sonuç"), 250},
                     GridColumn{QStringLiteral("SERVIS_ELAMANI"), QStringLiteral("Servis Elemanları"), 220}});
    ColourRowsByCallState(DetayGrid);
    // An open query with no rows means the customer has no services; a closed query means no
    // customer has been chosen yet.
    new EmptyListHint(DetayGrid, [] {
        return DM->ServisQR->Active() ? QStringLiteral("Bu müşterinin servisi yok.")
                                      : QStringLiteral("Müşteriyi F11 ile (F11-Cari Ara) seçiniz; müşterinin "
                                                       "servisleri burada listelenir.");
    });
}

TMusRapForm::~TMusRapForm()
{
    // The grid outlives the rows it reads: it lets go of them first.
    GridView1->SetSource(nullptr);
}

void TMusRapForm::FormClose()
{
    if (DM->CariTb->Active())
        DM->CariTb->Close();
    if (DM->ServisQR->Active())
        DM->ServisQR->Close();
}

// Nothing needs undoing when the detail page is left.
void TMusRapForm::DetayPageLeft() {}

void TMusRapForm::PlaceSearchButton()
{
    // The button is 4 pixels shorter than the edit and set 2 pixels in from the right. The right
    // text margin keeps typed text out from under it. For example, an edit 300 x 26 and a button
    // 90 wide give the button at (208, 2), 90 x 22, with a right margin of 92.
    const int h = CariEdit->height() - 4;
    const int w = CariAraBtn->sizeHint().width();
    CariAraBtn->setGeometry(CariEdit->width() - w - 2, 2, w, h);
    CariEdit->setTextMargins(0, 0, w + 2, 0);
}

bool TMusRapForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CariEdit && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        PlaceSearchButton();
    return TStatForm::eventFilter(watched, event);
}

bool TMusRapForm::HandleKey(QWidget* receiver, QKeyEvent* e)
{
    // F11 in the customer edit is consumed on both press and release. The search opens only on a
    // release that is not an auto-repeat, so holding the key opens it once.
    if (e->key() == Qt::Key_F11 && receiver == CariEdit) {
        if (e->type() == QEvent::KeyRelease && !e->isAutoRepeat())
            Msg::Guard([this] { CariAraBtnClick(); });
        return true;
    }
    return false;
}

QVariant TMusRapForm::SummaryRows::Value(int row, int column) const
{
    // Each column reads one field of the row; Toplam is the total of the counts rather than a
    // single slot.
    const statrules::CustomerRow& r = summary.rows[row];
    switch (column) {
    case Musteri:
        return r.name;
    case Tamam:
        return r.counts.at(3);
    case Bekleyen:
        return r.counts.at(1);
    case Iptal:
        return r.counts.at(2);
    case Olumsuz:
        return r.counts.at(4);
    case Servisde:
        return r.counts.at(5);
    case Toplam:
        return r.counts.total();
    case Puan:
        return r.rating;
    default:
        return {};
    }
}

void TMusRapForm::OzetLinkClick()
{
    // The grid lets go of the old rows before they are replaced, so it never reads rows that are
    // being cleared.
    GridView1->SetSource(nullptr);
    summaryRows_.summary = {};
    BeginProgress();
    try {
        // The first callback sets the progress gauge's maximum and the second moves its share
        // done.
        summaryRows_.summary = statrules::RunCustomerSummary([this](int rows) { SetGaugeMax(rows); },
                                                             [this](double done) { SetGaugeShare(done); });
    } catch (...) {
        // On failure the progress display is ended and the exception is passed on, while the grid
        // stays detached with an empty summary.
        EndProgress();
        throw;
    }
    // The grid is attached again only once the summary is complete.
    GridView1->SetSource(&summaryRows_);
    ShowPage(OzetPage);
    EndProgress();
}

void TMusRapForm::ForgetCustomer()
{
    reportCustomerCode_.clear();
    CariEdit->clear();
    if (DM->ServisQR->Active())
        DM->ServisQR->Close();
    ShowCounts({});
}

void TMusRapForm::DetayLinkClick()
{
    ShowPage(DetayPage);
    if (DM->CariTb->Active())
        DM->CariTb->Close();
    // A new visit starts without a customer: nothing of the former one stays
    // on the page.
    ForgetCustomer();
    CariEdit->setFocus();
}

void TMusRapForm::CariAraBtnClick()
{
    {
        // The search dialog is destroyed at the end of this block, before the report window is
        // activated again.
        TCariAraForm search(this);
        search.exec();
    }
    activateWindow();
    // An empty ChosenCustomerId means no customer was chosen, and the current one stays.
    if (ChosenCustomerId.isEmpty())
        return;
    CariEdit->setFocus();
    bool ok = false;
    // An id that does not parse as a number takes the same path as a deleted customer: the
    // customer is forgotten and a warning is shown.
    const int id = ChosenCustomerId.toInt(&ok);
    // The customer as it is now: another workstation may have deleted it
    // since the search listed it.
    TIBQuery* q = DM->CariQR;
    if (q->Active())
        q->Close();
    bool found = false;
    QString code, text;
    if (ok) {
        q->SetSQL(QStringLiteral("SELECT * FROM CARI WHERE OTOMATIK=") + QString::number(id));
        q->Open();
        found = q->RecordCount() > 0;
        if (found) {
            code = q->FieldByName(QStringLiteral("CARI_KODU"))->AsString();
            // For example, code M12 with ADI X and SOYADI Y shows as "M12, X ,Y".
            text = code + QStringLiteral(", ") + q->FieldByName(QStringLiteral("ADI"))->AsString() +
                   QStringLiteral(" ,") + q->FieldByName(QStringLiteral("SOYADI"))->AsString();
        }
        q->Close();
    }
    if (!found) {
        ForgetCustomer();
        Msg::Warning(CustomerGoneText(), QStringLiteral(".:: ! ::."));
        return;
    }
    reportCustomerCode_ = code;
    CariEdit->setText(text);
    CariEdit->setCursorPosition(0);
    if (DM->ServisQR->Active())
        DM->ServisQR->Close();
    // Choosing a customer runs the detail report at once.
    RaporlaBtnClick();
}

void TMusRapForm::RaporlaBtnClick()
{
    // Without a chosen customer the button does nothing.
    if (reportCustomerCode_.isEmpty())
        return;
    TIBQuery* q = DM->ServisQR;
    if (q->Active())
        q->Close();
    q->SetSQL(statrules::CustomerDetailSql(reportCustomerCode_));
    q->Open();
    // The counts are taken from the rows of the query just opened.
    ShowCounts(statrules::CountStates(q));
}
