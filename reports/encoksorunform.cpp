/*
 * Shows a modal report that lists, for each problem type, how many service calls named it, how
 * they ended and a success rate. The list fills only when Hesapla is pressed: HesaplaBtnClick runs
 * statrules::RunProblemSummary, maps each summary row to the grid's columns and writes the overall
 * rate into GenelLb. Closing goes through done, which closes DM's SorunTB and ServisQR once. The
 * empty-list hint reads BekleLb and GenelLb to tell whether a calculation is running or has
 * already been made.
 */
#include "reports/encoksorunform.h"

#include "common/core/utils.h"
#include "common/ui/keyrules.h"
#include "common/ui/messages.h"
#include "common/ui/placement.h"
#include "common/ui/recordform.h"
#include "common/ui/reportgrid.h"
#include "data/dm.h"
#include "reports/statform.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

TEncokSorunForm::TEncokSorunForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EncokSorunForm"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    TitleBand = new QLabel(QStringLiteral("En Çok Çıkan Sorunlar"), this);
    StyleTitleBand(TitleBand);
    main->addWidget(TitleBand);

    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("CommandRow"));
    row->setStyleSheet(QStringLiteral("#CommandRow { background: #e8eef5; border-bottom: 1px solid #c5d0dc; }"));
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->setSpacing(6);
    // The & marks the Alt shortcut letters, Alt+K for Kapat and Alt+H for Hesapla.
    KapatBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("&Kapat"), row);
    KapatBtn->setObjectName(QStringLiteral("KapatBtn"));
    HesaplaBtn = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("&Hesapla"), row);
    HesaplaBtn->setObjectName(QStringLiteral("HesaplaBtn"));
    for (QPushButton* b : {KapatBtn, HesaplaBtn}) {
        StyleCommandButton(b);
        b->setMinimumWidth(110);
    }
    BekleLb = new QLabel(QStringLiteral("Lütfen Bekleyiniz..."), row);
    BekleLb->setObjectName(QStringLiteral("BekleLb"));
    BekleLb->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; font-size: 12pt; }"));
    BekleLb->hide();
    buttons->addWidget(KapatBtn);
    buttons->addWidget(HesaplaBtn);
    buttons->addSpacing(16);
    buttons->addWidget(BekleLb);
    buttons->addStretch(1);
    main->addWidget(row);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(10, 8, 10, 8);
    bodyLayout->setSpacing(8);
    GridView1 = new TReportGrid(body);
    GridView1->setObjectName(QStringLiteral("GridView1"));
    GridView1->SetFeatures(TReportGrid::Sorting | TReportGrid::ColumnMenu);
    GridView1->SetColumns({
        ReportColumn::Make(QStringLiteral("SORUN"), QStringLiteral("Sorun"), GridKind::Text, 240),
        CountColumn(QStringLiteral("SAYI"), QStringLiteral("Sorun Sayısı"), 100),
        CountColumn(QStringLiteral("TAMAM"), QStringLiteral("Tamam"), 85),
        CountColumn(QStringLiteral("IPTAL"), QStringLiteral("İptal"), 85),
        CountColumn(QStringLiteral("OLUMSUZ"), QStringLiteral("Olumsuz"), 85),
        CountColumn(QStringLiteral("BEKLEYEN"), QStringLiteral("Bekleyen"), 85),
        // A problem without counted calls shows "0".
        PercentColumn(QStringLiteral("BASARI"), QStringLiteral("Başarı"), 170),
    });
    bodyLayout->addWidget(GridView1, 1);
    auto* overall = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Genel Başarı Yüzdesi : "), body);
    caption->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; font-size: 11pt; }"));
    GenelLb = new QLabel(body);
    GenelLb->setObjectName(QStringLiteral("GenelLb"));
    GenelLb->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; font-size: 11pt; }"));
    overall->addStretch(1);
    overall->addWidget(caption);
    overall->addWidget(GenelLb);
    overall->addSpacing(8);
    bodyLayout->addLayout(overall);
    main->addWidget(body, 1);

    connect(KapatBtn, &QPushButton::clicked, this, &QDialog::close);
    connect(HesaplaBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { HesaplaBtnClick(); }); });

    keys_ = new KeyRules(this);
    keys_->upperCase = false;
    keys_->highlight = true;
    keys_->enter = EnterMode::None;

    // Until the first calculation the list tells how it is filled.
    listHint_ = new EmptyListHint(GridView1->View(), [this] {
        // While a calculation is running, the hint stays blank so it does not show over the wait.
        if (!BekleLb->isHidden())
            return QString(); // being calculated
        // GenelLb is empty until a calculation has written the overall text, so the first message
        // invites the user to calculate and the second reports an empty result.
        return GenelLb->text().isEmpty()
                   ? QStringLiteral("Sorunların servis sayıları ve başarı yüzdeleri için Hesapla'ya basınız (Alt+H).")
                   : QStringLiteral("Sorun listesinde kayıt yok.");
    });
    KeepPlacement(this, QStringLiteral("En Çok Çıkan Sorunlar"));
    resize(900, 600);
}

TEncokSorunForm::~TEncokSorunForm()
{
    keys_->uninstall();
}

void TEncokSorunForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    keys_->install();
    // The title is reset to the application caption on every show.
    setWindowTitle(ApplicationCaption());
}

void TEncokSorunForm::done(int result)
{
    // closing_ makes the cleanup run only once even if done is called again; the base done still
    // runs on every call.
    if (!closing_) {
        closing_ = true;
        keys_->uninstall();
        Msg::Guard([] {
            if (DM->SorunTB->Active())
                DM->SorunTB->Close();
            if (DM->ServisQR->Active())
                DM->ServisQR->Close();
        });
    }
    QDialog::done(result);
}

void TEncokSorunForm::HesaplaBtnClick()
{
    BekleLb->show();
    // repaint paints the wait label at once, because the calculation that follows holds the event
    // loop.
    BekleLb->repaint();
    // The previous result is cleared before the new one is computed.
    GridView1->SetRows({});
    QApplication::setOverrideCursor(Qt::WaitCursor);
    statrules::ProblemSummary sum;
    try {
        sum = statrules::RunProblemSummary();
    } catch (...) {
        // The wait cursor is restored before the exception is passed on, so a failed calculation
        // does not leave it stuck.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QList<QVariantList> rows;
    rows.reserve(sum.rows.size());
    for (const statrules::ProblemRow& r : sum.rows)
        rows.push_back(
            {r.problem, r.counted, r.counts.at(3), r.counts.at(2), r.counts.at(4), r.counts.at(1), r.success});
    GridView1->SetRows(rows);
    GenelLb->setText(sum.overallText);
    BekleLb->hide();
    // The hint is refreshed after BekleLb is hidden and GenelLb is filled, so it picks up the new
    // state.
    listHint_->Refresh();
    QApplication::restoreOverrideCursor();
}
