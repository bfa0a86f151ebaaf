/*
 * Builds the personnel reports on top of TStatForm's menu, summary and detail pages. The
 * constructor sets up the summary grid's columns and footer sums and the detail page's choice
 * line. OzetLinkClick counts through statrules while the base's gauge shows progress, then loads
 * one grid row per staff member. DetayLinkClick refills the staff list from DM->ElamanTB,
 * RaporlaBtnClick opens DM->ServisQR for one staff member and date range, and YazdirBtnClick
 * prints that list only while the query still holds the SQL that Raporla set. Both shared DM
 * datasets are closed again by FormClose, and the query also by DetayPageLeft.
 */
#include "reports/perrapform.h"

#include "common/core/utils.h"
#include "common/report/reportengine.h"
#include "common/report/reportpreview.h"
#include "common/ui/callcolors.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/dbinputs.h"
#include "common/ui/messages.h"
#include "common/ui/reportgrid.h"
#include "common/ui/widgetutils.h"
#include "data/dm.h"
#include "servicecalls/calllist.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

// Empty unless set from outside; YazdirBtnClick calls it after Prepare and before the preview
// opens, and skips it when unset.
std::function<void(const TReport&)> TPerRapForm::OnReportPrepared;

namespace {

// Right-aligned caption for one input of the choice line, with that input as its buddy.
QLabel* choiceLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setBuddy(buddy);
    return l;
}

} // namespace

TPerRapForm::TPerRapForm(QWidget* parent)
    : TStatForm(StatFormTexts{QStringLiteral("Personel Raporları"), QStringLiteral("Personellerin Servis Sayıları"),
                              QStringLiteral("Personellerin Servis Detayları"),
                              QStringLiteral("Personel Raporlarını Kapat"), QStringLiteral("perrapor"), true},
                parent)
{
    setObjectName(QStringLiteral("PerRapForm"));

    // The summary grid: one row per staff member, sums in the footer.
    QList<ReportColumn> columns = {
        ReportColumn::Make(QStringLiteral("ELEMAN"), QStringLiteral("Personel"), GridKind::Text, 156),
        CountColumn(QStringLiteral("BEKLEYEN"), QStringLiteral("Bekleyen"), 92),
        CountColumn(QStringLiteral("IPTAL"), QStringLiteral("İptal"), 72),
        CountColumn(QStringLiteral("TAMAM"), QStringLiteral("Tamam"), 72),
        CountColumn(QStringLiteral("OLUMSUZ"), QStringLiteral("Olumsuz"), 76),
        CountColumn(QStringLiteral("SERVISDE"), QStringLiteral("Servisde"), 76),
        CountColumn(QStringLiteral("TOPLAM"), QStringLiteral("Toplam Servis"), 118),
        PercentColumn(QStringLiteral("YUZDE"), QStringLiteral("Servis Yüzdesi"), 160),
        RatingColumn(QStringLiteral("PUAN"), QStringLiteral("Puan"), 96),
    };
    // Replaces the base's feature set, adding the footer to the sorting and column menu.
    GridView1->SetFeatures(TReportGrid::Sorting | TReportGrid::ColumnMenu | TReportGrid::Footer);
    GridView1->SetColumns(columns);
    // Relies on the enum matching the column order: Bekleyen (1) to Toplam (6) are summed, while
    // Yuzde and Puan lie outside the loop and get no footer sum.
    for (int c = Bekleyen; c <= Toplam; ++c)
        GridView1->SetSummary(c, GridSummary::Sum);
    GridView1->SetFooterVisible(true);
    GridView1->SortBy(Bekleyen, true);

    // The detail page's choice line.
    PersonelCB = new QComboBox(DetayChoice);
    PersonelCB->setObjectName(QStringLiteral("PersonelCB"));
    PersonelCB->setEditable(false);
    PersonelCB->setMinimumWidth(230);
    Tarih1Edit = new TDateEdit(DetayChoice);
    Tarih1Edit->setObjectName(QStringLiteral("Tarih1Edit"));
    Tarih2Edit = new TDateEdit(DetayChoice);
    Tarih2Edit->setObjectName(QStringLiteral("Tarih2Edit"));
    RaporlaBtn = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("&Raporla"),
                                 DetayChoice);
    RaporlaBtn->setObjectName(QStringLiteral("RaporlaBtn"));
    YazdirBtn = new QPushButton(
        QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_DialogSaveButton)),
        QStringLiteral("&Yazdır"), DetayChoice);
    YazdirBtn->setObjectName(QStringLiteral("YazdirBtn"));
    // With autoDefault off, focusing one of these buttons does not make it the dialog's default,
    // so Enter elsewhere in the choice line does not press it.
    for (QPushButton* b : {RaporlaBtn, YazdirBtn}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
        b->setMinimumHeight(30);
    }
    // The staff on one line, the range and the commands on the next.
    ChoiceLayout->addWidget(choiceLabel(QStringLiteral("Detaylı Raporu Alınacak Personel : "), PersonelCB, DetayChoice),
                            0, 0);
    ChoiceLayout->addWidget(PersonelCB, 0, 1, 1, 2);
    ChoiceLayout->addWidget(choiceLabel(QStringLiteral("Tarih Aralığı : "), Tarih1Edit, DetayChoice), 1, 0);
    ChoiceLayout->addWidget(Tarih1Edit, 1, 1);
    ChoiceLayout->addWidget(Tarih2Edit, 1, 2);
    ChoiceLayout->addWidget(RaporlaBtn, 1, 3);
    ChoiceLayout->addWidget(YazdirBtn, 1, 4);
    ChoiceLayout->setColumnStretch(5, 1);
    // Wrapped in Msg::Guard like the handlers the base connects, so an exception from the query or
    // the report ends in Guard rather than in Qt's event loop.
    connect(RaporlaBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { RaporlaBtnClick(); }); });
    connect(YazdirBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { YazdirBtnClick(); }); });

    // The detail list shows whatever DM->ServisQR holds, so each field named here has to be a
    // column of the SQL that RaporlaBtnClick sets.
    DetayGrid->Bind(DM->ServisQRDS, {GridColumn{QStringLiteral("TARIH"), QStringLiteral("Tarih"), 88,
                                                Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("dd.MM.yyyy")},
                                     GridColumn{QStringLiteral("CARI_KODU"), QStringLiteral("Cari Kodu"), 84},
                                     GridColumn{QStringLiteral("ADI"), QStringLiteral("Adı"), 150},
                                     GridColumn{QStringLiteral("SOYADI"), QStringLiteral("Soyadı"), 110},
                                     GridColumn{QStringLiteral("TELEFON"), QStringLiteral("Telefon"), 110},
                                     GridColumn{QStringLiteral("SORUN"), QStringLiteral("Sorun"), 170},
                                     GridColumn{QStringLiteral("SONUC"), QStringLiteral("Sonuç"), 200}});
    ColourRowsByCallState(DetayGrid);
    // The hint is parented to the grid's viewport and shown only while the list is empty; a closed
    // query means nothing was asked yet, an open one that the choice found no calls.
    new EmptyListHint(DetayGrid, [] {
        return DM->ServisQR->Active()
                   ? QStringLiteral("Bu personelin seçilen tarih aralığında servisi yok.")
                   : QStringLiteral("Personeli ve tarih aralığını seçip Raporla'ya basınız (Alt+R).");
    });
}

// The base calls this only on the first show, so the range starts at today once and keeps later
// edits when the dialog is shown again.
void TPerRapForm::FormShow()
{
    Tarih1Edit->SetDate(QDate::currentDate());
    Tarih2Edit->SetDate(QDate::currentDate());
}

// Runs once, from the base's done; closing the shared DM datasets leaves them closed for the next
// user of DM.
void TPerRapForm::FormClose()
{
    if (DM->ElamanTB->Active())
        DM->ElamanTB->Close();
    if (DM->ServisQR->Active())
        DM->ServisQR->Close();
}

// Closing the query empties the list, so the hint asks for a choice again and YazdirBtnClick
// refuses to print until Raporla runs anew.
void TPerRapForm::DetayPageLeft()
{
    if (DM->ServisQR->Active())
        DM->ServisQR->Close();
}

void TPerRapForm::OzetLinkClick()
{
    // The old rows go first, so the grid is already empty if the counting fails.
    GridView1->SetRows({});
    BeginProgress();
    statrules::PersonnelSummary sum;
    // EndProgress must run on failure too, or the wait cursor and gauge stay; the exception is
    // then passed on to Msg::Guard.
    try {
        // The first callback gets the number of rows to count and the second the share done as a
        // fraction; with 200 rows and 0.5 done the gauge stands at 100.
        sum = statrules::RunPersonnelSummary([this](int rows) { SetGaugeMax(rows); },
                                             [this](double done) { SetGaugeShare(done); });
    } catch (...) {
        EndProgress();
        throw;
    }
    QList<QVariantList> rows;
    rows.reserve(sum.rows.size());
    // counts.at(1) to at(5) go to Bekleyen, Iptal, Tamam, Olumsuz and Servisde, the same state
    // codes ShowCounts uses, and the values are pushed in the enum's column order.
    for (const statrules::PersonnelRow& r : sum.rows)
        rows.push_back({r.name, r.counts.at(1), r.counts.at(2), r.counts.at(3), r.counts.at(4), r.counts.at(5),
                        r.counts.total(), r.percent, r.rating});
    // The footer sums the rows shown: the same as the summary's sums.
    GridView1->SetRows(rows);
    // The page is switched before EndProgress clears the menu page's status line.
    ShowPage(OzetPage);
    EndProgress();
}

void TPerRapForm::DetayLinkClick()
{
    ShowPage(DetayPage);
    // The staff list, names only.
    TIBTable* t = DM->ElamanTB;
    // Reopening on each visit reads the staff table as it is now.
    if (t->Active())
        t->Close();
    t->Open();
    // The earlier choice is looked up again in the new list; a name no longer there gives -1, no
    // selection, and an empty one is mapped to -1 directly instead of through findText.
    const QString chosen = PersonelCB->currentText();
    PersonelCB->clear();
    // The column index is looked up once and then used for every row.
    const int eleman = t->FieldByName(QStringLiteral("ELEMAN"))->Index();
    for (int r = 0; r < t->RecordCount(); ++r)
        PersonelCB->addItem(t->CellValue(r, eleman).toString());
    PersonelCB->setCurrentIndex(chosen.isEmpty() ? -1 : PersonelCB->findText(chosen));
    PersonelCB->setFocus();
}

void TPerRapForm::RaporlaBtnClick()
{
    const QString name = PersonelCB->currentText();
    const QString d1 = Tarih1Edit->Text();
    const QString d2 = Tarih2Edit->Text();
    // A missing name or either date that IsValidDateTime rejects stops here, leaving the query and
    // the shown list untouched.
    if (name.isEmpty() || !IsValidDateTime(d1) || !IsValidDateTime(d2)) {
        Msg::Information(QStringLiteral("Lütfen Personeli Seçip Tarih Aralığını Giriniz.."),
                         QStringLiteral(".:: ! ::."));
        return;
    }
    TIBQuery* q = DM->ServisQR;
    if (q->Active())
        q->Close();
    // Cleared before the query opens, so if SetSQL or Open throws, YazdirBtnClick finds no name
    // and prints nothing.
    reportedName_.clear();
    // Kept so YazdirBtnClick can check that the open query still holds this SQL.
    detailSql_ = statrules::PersonnelDetailSql(name, d1, d2);
    q->SetSQL(detailSql_);
    q->Open();
    // The counts are those of the listed calls: they always agree with the list.
    ShowCounts(statrules::CountStates(q));
    // Set only after the query opened and the counts were shown, so the printed variables describe
    // the list on screen.
    reportedName_ = name;
    reportedRange_ = d1 + QStringLiteral(" - ") + d2;
}

QVariant TPerRapForm::ReportVariable(const QString& name) const
{
    // Trimmed and upper-cased, so " personel " matches PERSONEL; any name not listed gives a null
    // QVariant.
    const QString n = name.trimmed().toUpper();
    if (n == QLatin1String("PERSONEL"))
        return reportedName_;
    if (n == QLatin1String("TARARA"))
        return reportedRange_;
    // The counts are read from the detail page's labels, so the report gets the formatted text
    // shown there.
    if (n == QLatin1String("TAMSER"))
        return TamamLb->text();
    if (n == QLatin1String("IPTSER"))
        return IptalLb->text();
    if (n == QLatin1String("OLMSER"))
        return OlumsuzLb->text();
    if (n == QLatin1String("BEKSER"))
        return BekleyenLb->text();
    return QVariant();
}

void TPerRapForm::YazdirBtnClick()
{
    // Only a list made by "Raporla" is printed.
    if (!DM->ServisQR->Active() || DM->ServisQR->SQL() != detailSql_ || reportedName_.isEmpty())
        return;
    const QString path = ReportFilePath(QStringLiteral("perrapor"));
    // An empty path ends the print without a message.
    if (path.isEmpty())
        return;
    TReport report;
    report.LoadFromFile(path);
    // The layout finds the call list under this dataset name.
    report.SetDataSets({CallListData(QStringLiteral("frxDBDataset1"), DM->ServisQR)});
    ReportVariables vars;
    // These six names are exactly the ones ReportVariable answers; the callback fetches each value
    // when the report asks for it.
    vars.names = {QStringLiteral("PERSONEL"), QStringLiteral("TARARA"), QStringLiteral("TAMSER"),
                  QStringLiteral("IPTSER"),   QStringLiteral("OLMSER"), QStringLiteral("BEKSER")};
    vars.callback = [this](const QString& name) { return ReportVariable(name); };
    report.SetVariables(vars);
    report.SetTitle(QStringLiteral("Personel Servis Detayları - ") + reportedName_);
    report.Prepare();
    if (OnReportPrepared)
        OnReportPrepared(report);
    // Modal: the report on the stack lives until exec returns.
    TReportPreviewForm preview(&report, this);
    preview.exec();
}
