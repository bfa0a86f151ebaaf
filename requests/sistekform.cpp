/*
 * Runs the workshop request window over DM->TeknikDS and its table DM->TeknikTB, with the print,
 * search and report commands and the customer, device, part-line and result inputs. The
 * constructor builds the command row, then the scrolled page of inputs, then the tab order through
 * them. BeforeOpen attaches a data-change handler and the new-row defaults and opens the employee
 * table. FormClose and the destructor detach the handlers again. A data change with no field name,
 * or a change to SONUC, shows or hides the hand-back inputs, and any other field goes to
 * FollowRequestAmounts. Leaving the customer-code input on a new row queues a look-up in CARI that
 * fills the customer's fields or offers the customer card.
 */
#include "requests/sistekform.h"

#include "common/core/codes.h"
#include "common/core/handover.h"
#include "common/core/utils.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/dbinputs.h"
#include "common/ui/formbuilder.h"
#include "common/ui/messages.h"
#include "common/ui/widgetutils.h"
#include "data/dm.h"
#include "masterdata/cariaraform.h"
#include "masterdata/cariform.h"
#include "requests/amounts.h"
#include "requests/istekaraform.h"
#include "requests/istekprint.h"
#include "requests/raporform.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The one section name serves as both the band caption and the placement section of the record
// form's texts.
const QString kSection = QStringLiteral("Teknik Servis İstek Formu");

// Builds the texts passed to TRecordForm's constructor: the confirmation question and caption for
// cancelling, deleting and closing with unsaved data.
RecordFormTexts istekTexts()
{
    RecordFormTexts t;
    t.band = kSection;
    t.placementSection = kSection;
    t.cancelQuestion = QStringLiteral("Yapılan Değişikliklerden Vazgeçmek İstediğinizden Emin misiniz ?");
    t.cancelCaption = Msg::kQuestionCaption;
    t.deleteQuestion = QStringLiteral("Bu İstek Formunu Silmek İstediğinizden Emin misiniz ?");
    t.deleteCaption = Msg::kQuestionCaption;
    t.closeQuestion = QStringLiteral("Kayıt Edilmemiş Bilgi Mevcut...Çıkmak İstediğinizden Eminmisiniz ?");
    t.closeCaption = Msg::kQuestionCaptionTight;
    return t;
}

// An invalid QVariant and a null one both count as empty. ShowHandBack relies on this so that an
// empty SONUC is not read as the 0 that toInt returns for it.
bool isEmptyValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// An amount input of this window: a typed amount beyond the largest one
// taken is refused like a text that is no number.
class TIstekAmountEdit : public TDBAmountEdit
{
public:
    using TDBAmountEdit::TDBAmountEdit;

protected:
    // Parses the text first, with Parse reporting whether it is empty. A non-empty amount whose
    // magnitude is not below kMaxRequestAmount throws before the base Store runs. The test is
    // written as !(|d| < max) so the limit itself is refused, and so is a NaN, because every
    // comparison with NaN is false. An empty text always passes to the base.
    void Store(TField* f) override
    {
        bool empty = false;
        const double d = Parse(text(), &empty);
        if (!empty && !(std::fabs(d) < kMaxRequestAmount))
            throw DataSetError(QStringLiteral("'%1' tutar olarak çok büyük").arg(text().trimmed()));
        TDBAmountEdit::Store(f);
    }
};

} // namespace

// ------------------------------------------------------------------- window

TSIstekForm::TSIstekForm(QWidget* parent) : TRecordForm(DM->TeknikDS, istekTexts(), parent)
{
    setObjectName(QStringLiteral("SIstekForm"));
    SetKeysInCaptions(true);
    // The keys stand in the captions; no status line repeats them.
    SetStatusPanels({});
    PagingKeys = true;
    Keys()->enter = EnterMode::Next;

    // The order matters: SetEntryOrder reads the inputs that BuildBody creates, so it runs last.
    BuildCommands();
    BuildBody();
    SetEntryOrder();

    // Set after BuildBody, because FormNoEdit only exists from then on.
    FirstInput = FormNoEdit;
    setWindowTitle(ApplicationCaption());
    // Maximised; the normal size fills the screen as well (also where no
    // window manager maximises).
    if (QScreen* sc = screen())
        setGeometry(sc->availableGeometry());
    else
        resize(1200, 900);
    // The geometry set above is the size the window has when it is not maximised. The maximised
    // flag is added to the existing state flags rather than replacing them.
    setWindowState(windowState() | Qt::WindowMaximized);
}

TSIstekForm::~TSIstekForm()
{
    // Also called by FormClose. A second call does nothing more: disconnecting a connection that
    // is already broken has no effect, and afterInsertAttached_ is false by then.
    DetachHandlers();
}

void TSIstekForm::BuildCommands()
{
    // The record navigator stands after "ESC - Kapat": the row reads
    // F1 .. F12 - Rapor, ESC - Kapat, then the navigator at the right.
    YazdirBtn = new QToolButton(CommandRow->parentWidget());
    YazdirBtn->setObjectName(QStringLiteral("YazdirBtn"));
    YazdirBtn->setText(QStringLiteral("F7 - Yazdır"));
    YazdirBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    YazdirBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // With MenuButtonPopup, clicking the main part of the button emits clicked, which prints,
    // while the arrow opens the menu with Önizleme and Düzenle.
    YazdirBtn->setPopupMode(QToolButton::MenuButtonPopup);
    // NoFocus keeps a click on the button from taking the focus away from the input being edited.
    YazdirBtn->setFocusPolicy(Qt::NoFocus);
    YazdirBtn->setMinimumHeight(34);
    YazdirBtn->setMinimumWidth(104);
    YazdirBtn->setIconSize(QSize(18, 18));
    YazdirBtn->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    YazdirMenu = new QMenu(YazdirBtn);
    YazdirMenu->setObjectName(QStringLiteral("YazdirMenu"));
    OnizlemeItem = YazdirMenu->addAction(QStringLiteral("Önizleme"));
    OnizlemeItem->setObjectName(QStringLiteral("OnizlemeItem"));
    DuzenleItem = YazdirMenu->addAction(QStringLiteral("Düzenle"));
    DuzenleItem->setObjectName(QStringLiteral("DuzenleItem"));
    YazdirBtn->setMenu(YazdirMenu);
    // At count() - 2 the button goes before the last two items already in the row.
    CommandRow->insertWidget(CommandRow->count() - 2, YazdirBtn);

    AraBtn = AddCommand(QStringLiteral("AraBtn"), QStringLiteral("F11 - Ara"));
    AraBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    RaporBtn = AddCommand(QStringLiteral("RaporBtn"), QStringLiteral("F12 - Rapor"));
    RaporBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));

    AddNavigator();
    // Both widgets are taken out of the row first so they can be placed again in the order shown
    // below.
    CommandRow->removeWidget(Navigator);
    CommandRow->removeWidget(KapatBtn);
    // [commands][stretch] -> [commands][Kapat][stretch][navigator]
    CommandRow->insertWidget(CommandRow->count() - 1, KapatBtn);
    CommandRow->addWidget(Navigator);

    // Only F7 and F11 are bound here. F12 and F9 are bound to the customer buttons in BuildBody,
    // and RaporBtn has no key binding: F12 reaches it through HandleKey, and only while browsing.
    BindKey(Qt::Key_F7, YazdirBtn);
    BindKey(Qt::Key_F11, AraBtn);
    connect(YazdirBtn, &QToolButton::clicked, this, [this] { Msg::Guard([this] { YazdirBtnClick(); }); });
    connect(OnizlemeItem, &QAction::triggered, this, [this] { Msg::Guard([this] { OnizlemeItemClick(); }); });
    connect(DuzenleItem, &QAction::triggered, this, [this] { Msg::Guard([this] { DuzenleItemClick(); }); });
    connect(AraBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { AraBtnClick(); }); });
    connect(RaporBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { RaporBtnClick(); }); });
}

void TSIstekForm::BuildBody()
{
    TDataSource* ds = DM->TeknikDS;
    // The form's page scrolls where the screen is too small for it; the
    // input with the focus is always brought into view.
    auto* outer = new QVBoxLayout(Body);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(Body);
    scroll->setObjectName(QStringLiteral("FormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("FormPage"));
    scroll->setWidget(page);
    outer->addWidget(scroll);
    // The connection has the scroll area as its context, so it ends when the scroll area is
    // destroyed. isAncestorOf restricts the scrolling to widgets on this page, and it keeps an
    // 8-pixel margin around the focused widget.
    connect(qApp, &QApplication::focusChanged, scroll, [scroll, page](QWidget*, QWidget* now) {
        if (now && page->isAncestorOf(now))
            scroll->ensureWidgetVisible(now, 8, 8);
    });
    auto* body = new QVBoxLayout(page);
    body->setContentsMargins(10, 8, 10, 8);
    body->setSpacing(8);

    // The builder is given Body and the data source. Adding its widgets to the page's layouts
    // reparents them into the scrolled page.
    TFormBuilder fb(Body, ds);
    // Field widths are counted in digit widths plus 16 pixels. For example, the form number gets
    // room for 12 digits.
    const int digitWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));

    // ---- the customer, the intake and the devices
    auto* top = new QHBoxLayout;
    top->setSpacing(8);

    QFrame* customer = fb.Panel(QStringLiteral("MusteriPanel"));
    QGridLayout* cg = TFormBuilder::Grid(customer);
    FormNoLabel = fb.Caption(QStringLiteral("Form No : "), QStringLiteral("FormNoLabel"));
    FormNoEdit = fb.Edit(QStringLiteral("FormNoEdit"), QStringLiteral("FORM_NO"));
    FormNoEdit->setFixedWidth(digitWidth * 12 + 16);
    QFont big = FormNoEdit->font();
    big.setBold(true);
    FormNoEdit->setFont(big);
    KodLabel = fb.Caption(QStringLiteral("Müşteri Kodu : "), QStringLiteral("KodLabel"));
    LMDDBEdit1 = fb.Edit(QStringLiteral("LMDDBEdit1"), QStringLiteral("CARI_KODU"), 10);
    // Ten W's, the widest letter, matching the 10 given to the builder for this input.
    LMDDBEdit1->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWW")) + 16);
    // The filter lets eventFilter see this input's FocusOut, which starts the customer look-up.
    LMDDBEdit1->installEventFilter(this);
    CariAraBtn = fb.SideButton(QStringLiteral("CariAraBtn"), QStringLiteral("F12-Cari Ara"));
    YeniCariBtn = fb.SideButton(QStringLiteral("YeniCariBtn"), QStringLiteral("F9-Yeni Cari"));
    QHBoxLayout* kodRow = TFormBuilder::Line({LMDDBEdit1, CariAraBtn, YeniCariBtn}, false);
    kodRow->addStretch(1);
    AdiLabel = fb.Caption(QStringLiteral("Adı / Firma : "), QStringLiteral("AdiLabel"));
    AdiEdit = fb.Edit(QStringLiteral("AdiEdit"), QStringLiteral("ADI"));
    SoyadiLabel = fb.Caption(QStringLiteral("Soyadı : "), QStringLiteral("SoyadiLabel"));
    SoyadiEdit = fb.Edit(QStringLiteral("SoyadiEdit"), QStringLiteral("SOYADI"));
    TelefonLabel = fb.Caption(QStringLiteral("Telefon : "), QStringLiteral("TelefonLabel"));
    TelefonEdit = fb.Edit(QStringLiteral("TelefonEdit"), QStringLiteral("TELEFON"));
    TelefonEdit->setFixedWidth(digitWidth * 17 + 16);
    AdresLabel = fb.Caption(QStringLiteral("Adres : "), QStringLiteral("AdresLabel"), Qt::AlignRight | Qt::AlignTop);
    AdresMemo = fb.Memo(QStringLiteral("AdresMemo"), QStringLiteral("ADRES"), -1, 3);
    // The memo is pinned at the minimum height the builder gave it for its lines, so it neither
    // grows nor shrinks with the panel.
    AdresMemo->setFixedHeight(AdresMemo->minimumHeight());
    VergiLabel = fb.Caption(QStringLiteral("Vergi Daire / No : "), QStringLiteral("VergiLabel"));
    VergiEdit = fb.Edit(QStringLiteral("VergiEdit"), QStringLiteral("VARGI_DAIRESI_NO"));
    TFormBuilder::Row(cg, 0, FormNoLabel, FormNoEdit, 0, 1, Qt::AlignLeft);
    TFormBuilder::Row(cg, 1, KodLabel, kodRow);
    TFormBuilder::Row(cg, 2, AdiLabel, AdiEdit);
    TFormBuilder::Row(cg, 3, SoyadiLabel, SoyadiEdit);
    TFormBuilder::Row(cg, 4, TelefonLabel, TelefonEdit, 0, 1, Qt::AlignLeft);
    TFormBuilder::Row(cg, 5, AdresLabel, AdresMemo);
    TFormBuilder::Row(cg, 6, VergiLabel, VergiEdit);
    // Who brought the device and who took it in, under the customer.
    GetirenLabel = fb.Caption(QStringLiteral("Getiren Kişi : "), QStringLiteral("GetirenLabel"));
    GetirenEdit = fb.Edit(QStringLiteral("GetirenEdit"), QStringLiteral("GETIREN"));
    TeslimAlanLabel = fb.Caption(QStringLiteral("Teslim Alan Eleman : "), QStringLiteral("TeslimAlanLabel"));
    TeslimAlanCombo = fb.Combo(QStringLiteral("TeslimAlanCombo"), QStringLiteral("TESLIM_ALAN"), DM->ElamanTB,
                               QStringLiteral("ELEMAN"));
    TeslimAlanCombo->setMinimumWidth(200);
    TFormBuilder::Row(cg, 7, GetirenLabel, GetirenEdit);
    TFormBuilder::Row(cg, 8, TeslimAlanLabel, TeslimAlanCombo, 0, 1, Qt::AlignLeft);
    // Column 1, the inputs, takes the spare width. The empty row after the last used row takes the
    // spare height, so the rows stay at the top.
    cg->setColumnStretch(1, 1);
    cg->setRowStretch(9, 1);
    // The customer panel and the intake panel share the width 4 to 3.
    top->addWidget(customer, 4);

    QFrame* intake = fb.Panel(QStringLiteral("KabulPanel"));
    QGridLayout* ig = TFormBuilder::Grid(intake);
    TarihLabel = fb.Caption(QStringLiteral("Tarih : "), QStringLiteral("TarihLabel"));
    TarihEdit = fb.Date(QStringLiteral("TarihEdit"), QStringLiteral("TARIH"));
    SaatLabel = fb.Caption(QStringLiteral("Saat : "), QStringLiteral("SaatLabel"));
    SaatEdit = fb.Edit(QStringLiteral("SaatEdit"), QStringLiteral("SAAT"), 5);
    SaatEdit->setFixedWidth(digitWidth * 7 + 16);
    auto* when = new QHBoxLayout;
    when->setSpacing(4);
    when->addWidget(TarihLabel);
    when->addWidget(TarihEdit);
    when->addSpacing(10);
    when->addWidget(SaatLabel);
    when->addWidget(SaatEdit);
    when->addStretch(1);
    DurumuRG = fb.Options(QStringLiteral("DurumuRG"), QStringLiteral("DURUMU"), QStringLiteral("DURUMU"),
                          codes::CoverageCaptions(), 2);
    UrunCG = fb.Checks(QStringLiteral("UrunCG"), QStringLiteral("ÜRÜN"), QStringLiteral("URUN"),
                       codes::ProductCaptions(), 2);
    DigerUrunLabel =
        fb.Caption(QStringLiteral("Diğer Ürünler"), QStringLiteral("DigerUrunLabel"), Qt::AlignLeft | Qt::AlignBottom);
    DigerUrunMemo = fb.Memo(QStringLiteral("DigerUrunMemo"), QStringLiteral("DIGER_URUN"), -1, 3);
    DigerUrunMemo->setFixedHeight(DigerUrunMemo->minimumHeight());
    ig->addLayout(when, 0, 0);
    ig->addWidget(DurumuRG, 1, 0);
    ig->addWidget(UrunCG, 2, 0);
    ig->addWidget(DigerUrunLabel, 3, 0);
    ig->addWidget(DigerUrunMemo, 4, 0);
    ig->setRowStretch(5, 1);
    top->addWidget(intake, 3);

    // ---- how the device is serviced and shipped
    QFrame* device = fb.Panel(QStringLiteral("CihazPanel"));
    QGridLayout* dg = TFormBuilder::Grid(device);
    ServisTanimiCG = fb.Checks(QStringLiteral("ServisTanimiCG"), QStringLiteral("Servis Tanımı"),
                               QStringLiteral("SERVIS_TANIMI"), codes::ServiceTypeCaptions(), 1);
    KargoLabel = fb.Caption(QStringLiteral("Kargo : "), QStringLiteral("KargoLabel"));
    KargoEdit = fb.Edit(QStringLiteral("KargoEdit"), QStringLiteral("KARGO"));
    KargoFaturaLabel = fb.Caption(QStringLiteral("Fat.No/Tarih : "), QStringLiteral("KargoFaturaLabel"));
    KargoFaturaEdit = fb.Edit(QStringLiteral("KargoFaturaEdit"), QStringLiteral("KARGO_FATURA_NO"));
    KargoTarihiEdit = fb.Date(QStringLiteral("KargoTarihiEdit"), QStringLiteral("KARGO_TARIHI"));
    QHBoxLayout* invoice = TFormBuilder::Line({KargoFaturaEdit, KargoTarihiEdit});
    // The service-type group spans both grid columns above the shipping rows.
    dg->addWidget(ServisTanimiCG, 0, 0, 1, 2);
    TFormBuilder::Row(dg, 1, KargoLabel, KargoEdit);
    TFormBuilder::Row(dg, 2, KargoFaturaLabel, invoice);
    dg->setColumnStretch(1, 1);
    dg->setRowStretch(3, 1);
    // Only the customer and intake panels go into the top row. The device panel is placed in the
    // middle row beside the two texts.
    body->addLayout(top);

    // ---- the fault and the work done
    auto* texts = new QGridLayout;
    texts->setHorizontalSpacing(8);
    texts->setVerticalSpacing(2);
    ArizaLabel =
        fb.Caption(QStringLiteral("Arızanın Tanımı"), QStringLiteral("ArizaLabel"), Qt::AlignLeft | Qt::AlignBottom);
    ArizaMemo = fb.Memo(QStringLiteral("ArizaMemo"), QStringLiteral("ARIZANIN_TANIMI"), -1, 4);
    YapilanLabel = fb.Caption(QStringLiteral("Yapılan İşin Tanımı : "), QStringLiteral("YapilanLabel"),
                              Qt::AlignLeft | Qt::AlignBottom);
    YapilanMemo = fb.Memo(QStringLiteral("YapilanMemo"), QStringLiteral("YAPILAN_ISIN_TANIMI"), -1, 4);
    // The two texts one under the other, wide and a few lines high each,
    // beside the device's way: together as high as the device's group.
    texts->addWidget(ArizaLabel, 0, 0);
    texts->addWidget(ArizaMemo, 1, 0);
    texts->addWidget(YapilanLabel, 2, 0);
    texts->addWidget(YapilanMemo, 3, 0);
    // The two memo rows share the extra height equally, while the label rows keep their natural
    // height.
    texts->setRowStretch(1, 1);
    texts->setRowStretch(3, 1);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(8);
    // The device panel and the texts share the width 2 to 3.
    middle->addWidget(device, 2);
    middle->addLayout(texts, 3);
    body->addLayout(middle);

    // ---- the spare parts, the fee and the grand total
    QFrame* parts = fb.Panel(QStringLiteral("YedekParcaPanel"));
    QGridLayout* pg = TFormBuilder::Grid(parts);
    pg->setVerticalSpacing(3);
    YedekParcaLabel = fb.Caption(QStringLiteral("Kullanılan Yedek Parçalar"), QStringLiteral("YedekParcaLabel"),
                                 Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = YedekParcaLabel->font();
    bold.setBold(true);
    YedekParcaLabel->setFont(bold);
    pg->addWidget(YedekParcaLabel, 0, 0, 1, 6);
    const QStringList headings = {QStringLiteral("ÜRÜN TANIMI"), QStringLiteral("MARKA"), QStringLiteral("ADETİ"),
                                  QStringLiteral("TUTARI"), QStringLiteral("TOPLAM TUTARI")};
    // Heading c goes in column c + 1, above the input of the same kind. Column 0 holds the line
    // numbers. For example, c = 0 puts "ÜRÜN TANIMI", named Baslik1, over the product-name inputs.
    for (int c = 0; c < headings.size(); ++c) {
        QLabel* h = fb.Caption(headings[c], QStringLiteral("Baslik%1").arg(c + 1), Qt::AlignCenter);
        h->setFont(bold);
        h->setAutoFillBackground(true);
        QPalette p = h->palette();
        p.setColor(QPalette::Window, QColor(214, 225, 238));
        h->setPalette(p);
        h->setMinimumHeight(h->fontMetrics().height() + 6);
        pg->addWidget(h, 1, c + 1);
    }
    // For line n the fields carry the suffix n + 1 and the grid row is n + 2, after the title and
    // heading rows. For example, n = 0 binds YURUN1 through YTUTAR1 on row 2.
    for (int n = 0; n < kPartLines; ++n) {
        const QString k = QString::number(n + 1);
        QLabel* no = fb.Caption(k + QStringLiteral(" -"), QStringLiteral("SatirNo") + k);
        YUrunEdit[n] = fb.Edit(QStringLiteral("YUrunEdit") + k, QStringLiteral("YURUN") + k);
        YMarkaEdit[n] = fb.Edit(QStringLiteral("YMarkaEdit") + k, QStringLiteral("YMARKA") + k);
        YAdetEdit[n] = fb.Edit(QStringLiteral("YAdetEdit") + k, QStringLiteral("YADET") + k);
        YAdetEdit[n]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        YBirimEdit[n] = fb.Bound<TIstekAmountEdit>(QStringLiteral("YBirimEdit") + k, QStringLiteral("YBIRIM") + k);
        YTutarEdit[n] = fb.Bound<TIstekAmountEdit>(QStringLiteral("YTutarEdit") + k, QStringLiteral("YTUTAR") + k);
        // The line total is marked as computed. SetEntryOrder also leaves it out of the tab order.
        TFormBuilder::ComputedInput(YTutarEdit[n]);
        pg->addWidget(no, n + 2, 0);
        pg->addWidget(YUrunEdit[n], n + 2, 1);
        pg->addWidget(YMarkaEdit[n], n + 2, 2);
        pg->addWidget(YAdetEdit[n], n + 2, 3);
        pg->addWidget(YBirimEdit[n], n + 2, 4);
        pg->addWidget(YTutarEdit[n], n + 2, 5);
    }
    ServisUcretiLabel = fb.Caption(QStringLiteral("Teknik Servis :"), QStringLiteral("ServisUcretiLabel"));
    ServisUcretiEdit = fb.Bound<TIstekAmountEdit>(QStringLiteral("ServisUcretiEdit"), QStringLiteral("SERVIS_UCRETI"));
    GenelToplamLabel = fb.Caption(QStringLiteral("Genel Toplam : "), QStringLiteral("GenelToplamLabel"));
    GenelToplamLabel->setFont(bold);
    GenelToplamEdit = fb.Bound<TIstekAmountEdit>(QStringLiteral("GenelToplamEdit"), QStringLiteral("GENEL_TOPLAM"));
    TFormBuilder::ComputedInput(GenelToplamEdit);
    GenelToplamEdit->setFont(bold);
    KdvLabel = fb.Caption(QStringLiteral("+ KDV"), QStringLiteral("KdvLabel"), Qt::AlignLeft | Qt::AlignVCenter);
    KdvLabel->setFont(bold);
    // The first row after the part lines. With five lines on rows 2 to 6, the fee goes on row 7
    // and the grand total on row 8.
    const int feeRow = kPartLines + 2;
    pg->addWidget(ServisUcretiLabel, feeRow, 4);
    pg->addWidget(ServisUcretiEdit, feeRow, 5);
    pg->addWidget(GenelToplamLabel, feeRow + 1, 4);
    pg->addWidget(GenelToplamEdit, feeRow + 1, 5);
    pg->addWidget(KdvLabel, feeRow + 1, 6);

    // The hand-back, beside the totals, shown only for "Teslim Edildi".
    TeslimEdenLabel = fb.Caption(QStringLiteral("Teslim Eden : "), QStringLiteral("TeslimEdenLabel"));
    TeslimEdenCombo = fb.Combo(QStringLiteral("TeslimEdenCombo"), QStringLiteral("TESLIM_EDEN"), DM->ElamanTB,
                               QStringLiteral("ELEMAN"));
    TeslimEdenCombo->setMinimumWidth(200);
    TeslimTarihiLabel = fb.Caption(QStringLiteral("Tarih : "), QStringLiteral("TeslimTarihiLabel"));
    TeslimTarihiEdit = fb.Date(QStringLiteral("TeslimTarihiEdit"), QStringLiteral("TESLIM_TARIHI"));
    QGridLayout* handBack = TFormBuilder::Grid(nullptr, FormSpacing::InGroup(6, 3));
    TFormBuilder::Row(handBack, 0, TeslimEdenLabel, TeslimEdenCombo);
    TFormBuilder::Row(handBack, 1, TeslimTarihiLabel, TeslimTarihiEdit, 0, 1, Qt::AlignLeft);
    handBack->setColumnStretch(2, 1);
    // The hand-back grid spans the fee and total rows in columns 1 and 2, beside the totals.
    pg->addLayout(handBack, feeRow, 1, 2, 2);
    for (QWidget* w :
         std::initializer_list<QWidget*>{TeslimEdenLabel, TeslimEdenCombo, TeslimTarihiLabel, TeslimTarihiEdit}) {
        QSizePolicy sp = w->sizePolicy();
        // A hidden widget keeps its space, so showing or hiding the hand-back inputs as SONUC
        // changes does not move the rest of the grid. All four start hidden, and ShowHandBack
        // decides from then on.
        sp.setRetainSizeWhenHidden(true);
        w->setSizePolicy(sp);
        w->hide();
    }

    pg->setColumnStretch(1, 5);
    pg->setColumnStretch(2, 3);
    pg->setColumnMinimumWidth(3, digitWidth * 8 + 16);
    pg->setColumnMinimumWidth(4, digitWidth * 18 + 16);
    pg->setColumnMinimumWidth(5, digitWidth * 20 + 16);
    pg->setColumnMinimumWidth(6, KdvLabel->sizeHint().width() + 4);
    body->addWidget(parts);

    // ---- the result
    SonucRG = fb.Options(QStringLiteral("SonucRG"), QStringLiteral("SONUÇ"), QStringLiteral("SONUC"),
                         codes::RequestResultCaptions(), 7);
    // The seven options side by side at their natural widths.
    if (auto* sg = qobject_cast<QGridLayout*>(SonucRG->layout())) {
        sg->setHorizontalSpacing(28);
        sg->setColumnStretch(7, 1);
    }
    body->addWidget(SonucRG);

    connect(CariAraBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { CariAraBtnClick(); }); });
    connect(YeniCariBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { YeniCariBtnClick(); }); });
    BindKey(Qt::Key_F12, CariAraBtn);
    BindKey(Qt::Key_F9, YeniCariBtn);
}

// Chains setTabOrder over the list pair by pair. Date inputs contribute their inner Edit, and each
// option-group button is its own stop. The line totals and the grand total are not in the list,
// and each part line's stops run name, brand, count, unit price.
void TSIstekForm::SetEntryOrder()
{
    QList<QWidget*> order = {FormNoEdit, LMDDBEdit1, AdiEdit,         SoyadiEdit, TelefonEdit,
                             AdresMemo,  VergiEdit,  TarihEdit->Edit, SaatEdit};
    for (QAbstractButton* b : DurumuRG->Buttons())
        order << b;
    for (QAbstractButton* b : UrunCG->Boxes())
        order << b;
    order << DigerUrunMemo << GetirenEdit << TeslimAlanCombo;
    for (QAbstractButton* b : ServisTanimiCG->Boxes())
        order << b;
    order << KargoEdit << KargoFaturaEdit << KargoTarihiEdit->Edit << ArizaMemo << YapilanMemo;
    for (int n = 0; n < kPartLines; ++n)
        order << YUrunEdit[n] << YMarkaEdit[n] << YAdetEdit[n] << YBirimEdit[n];
    order << ServisUcretiEdit << TeslimEdenCombo << TeslimTarihiEdit->Edit;
    for (QAbstractButton* b : SonucRG->Buttons())
        order << b;
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// ------------------------------------------------------------ show and close

void TSIstekForm::BeforeOpen()
{
    TDataSet* t = DM->TeknikTB;
    // Attached while the window is shown; the data module outlives it.
    dataConnection_ = connect(DM->TeknikDS, &TDataSource::DataChange, this,
                              [this](const QString& field) { TeknikDSDataChange(field); });
    // AfterInsert holds a single callable. Assigning it replaces whatever was there, and the flag
    // records that this window set it.
    t->AfterInsert = [this](TDataSet* ds) { TeknikTBAfterInsert(ds); };
    afterInsertAttached_ = true;
    // The employee table supplies both employee combos, and FormClose closes it again.
    DM->ElamanTB->Open();
}

void TSIstekForm::FormClose()
{
    DetachHandlers();
    DM->ElamanTB->Close();
}

void TSIstekForm::DetachHandlers()
{
    QObject::disconnect(dataConnection_);
    // DM is checked because the destructor calls this as well.
    if (afterInsertAttached_ && DM) {
        DM->TeknikTB->AfterInsert = nullptr;
        afterInsertAttached_ = false;
    }
}

// ------------------------------------------------------------------ handlers

void TSIstekForm::TeknikTBAfterInsert(TDataSet* t)
{
    // The defaults for a new request: today's date and the current time as zero-padded 24-hour
    // "hh:mm" (9:05 pm becomes "21:05"). SONUC is set to 0 and SERVIS_TANIMI to the string "6".
    t->FieldByName(QStringLiteral("TARIH"))->SetValue(QDate::currentDate());
    t->FieldByName(QStringLiteral("SAAT"))->SetAsString(QTime::currentTime().toString(QStringLiteral("hh:mm")));
    t->FieldByName(QStringLiteral("SONUC"))->SetAsInteger(0);
    t->FieldByName(QStringLiteral("SERVIS_TANIMI"))->SetAsString(QStringLiteral("6"));
}

void TSIstekForm::TeknikDSDataChange(const QString& fieldName)
{
    // An empty field name means a whole-record change.
    if (fieldName.isEmpty()) {
        // Moved, opened, refreshed or cancelled: stored totals stay as stored.
        ShowHandBack();
        return;
    }
    // Upper-cased so a field name in any case matches. For example, "ybirim2" becomes "YBIRIM2"
    // before it reaches FollowRequestAmounts or the SONUC test.
    const QString f = fieldName.toUpper();
    if (f == QLatin1String("SONUC")) {
        ShowHandBack();
        return;
    }
    Msg::Guard([&] { FollowRequestAmounts(DM->TeknikTB, f); });
}

void TSIstekForm::ShowHandBack()
{
    TDataSet* t = DM ? DM->TeknikTB : nullptr;
    bool delivered = false;
    // SONUC is read only when there is a current row: the table is open and either editing or not
    // empty. Otherwise the hand-back inputs stay hidden.
    if (t && t->Active() && (t->Editing() || t->RecordCount() > 0)) {
        const QVariant v = t->FieldByName(QStringLiteral("SONUC"))->Value();
        // Visible only when SONUC holds a value equal to codes::kRequestHandedBack.
        delivered = !isEmptyValue(v) && v.toInt() == codes::kRequestHandedBack;
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{TeslimEdenLabel, TeslimEdenCombo, TeslimTarihiLabel, TeslimTarihiEdit})
        w->setVisible(delivered);
}

void TSIstekForm::UpdateEnabling(bool browsing)
{
    // Print, search, report and the navigator work only while browsing, and the two customer
    // buttons only while a row is edited. HandleKey reads this split to decide what F12 does.
    YazdirBtn->setEnabled(browsing);
    AraBtn->setEnabled(browsing);
    RaporBtn->setEnabled(browsing);
    if (Navigator)
        Navigator->setEnabled(browsing);
    CariAraBtn->setEnabled(!browsing);
    YeniCariBtn->setEnabled(!browsing);
}

bool TSIstekForm::SaveCheck()
{
    // The check reads the input's text, not the field. An empty code refuses the save with a
    // warning.
    if (LMDDBEdit1->text().isEmpty()) {
        Msg::Warning(QStringLiteral("Kayıt Etmeden Önce Bir Müşteri Seçiniz.."), Msg::kBangCaption);
        return false;
    }
    return true;
}

bool TSIstekForm::IsAmountInput(const QWidget* w) const
{
    // Matches the widget pointer against every amount input, including the computed totals.
    if (w == ServisUcretiEdit || w == GenelToplamEdit)
        return true;
    for (int n = 0; n < kPartLines; ++n)
        if (w == YBirimEdit[n] || w == YTutarEdit[n])
            return true;
    return false;
}

bool TSIstekForm::HandleKey(QWidget* receiver, QKeyEvent* e)
{
    // F12 is the customer search's while a request is entered or edited; while
    // browsing it is the free report that its button names.
    if (e->key() == Qt::Key_F12 && e->type() == QEvent::KeyRelease && !e->isAutoRepeat() && !CariAraBtn->isEnabled() &&
        RaporBtn->isEnabled() && RaporBtn->isVisible()) {
        RaporBtn->click();
        return true;
    }
    // In the amount inputs the space bar types thousands.
    if (e->key() == Qt::Key_Space && IsAmountInput(receiver)) {
        // Space is consumed on both press and release, so no space is ever typed into an amount.
        // Only a press in an input that is not read-only runs TypeTripleZero, so the computed
        // totals ignore it.
        if (e->type() == QEvent::KeyPress && !static_cast<QLineEdit*>(receiver)->isReadOnly())
            TypeTripleZero();
        return true;
    }
    return TRecordForm::HandleKey(receiver, e);
}

bool TSIstekForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LMDDBEdit1 && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window coming up (a message, a search) is no leaving.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !lookupPending_) {
            lookupPending_ = true;
            // After the input has written its text into the row.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    lookupPending_ = false;
                    Msg::Guard([this] { LMDDBEdit1Exit(); });
                },
                Qt::QueuedConnection);
        }
    }
    // The filter never consumes the event: the base class always sees it.
    return TRecordForm::eventFilter(watched, event);
}

void TSIstekForm::LMDDBEdit1Exit()
{
    TDataSet* t = DM->TeknikTB;
    // Acts only on a new row in a visible window. A row being edited keeps its customer fields.
    if (!isVisible() || !t->Active() || t->State() != DSState::Insert)
        return;
    TIBQuery* q = DM->CariQR;
    // Closed before the statement is replaced, so the query that opens is the new one.
    if (q->Active())
        q->Close();
    q->SetSQL(QStringLiteral("SELECT * FROM CARI WHERE CARI_KODU=") + QuotedStr(LMDDBEdit1->text()));
    q->Open();
    if (q->RecordCount() > 0) {
        // With several matches, the first row is used.
        q->First();
        t->FieldByName(QStringLiteral("CARI_ID"))
            ->SetAsInteger(q->FieldByName(QStringLiteral("OTOMATIK"))->AsInteger());
        // Each of these four fields has the same name in both tables. VARGI_DAIRESI_NO is not
        // copied.
        for (const char* name : {"ADI", "SOYADI", "TELEFON", "ADRES"})
            t->FieldByName(QLatin1String(name))->SetAsString(q->FieldByName(QLatin1String(name))->AsString());
        return;
    }
    if (Msg::Question(QStringLiteral("Aranan Kodda Cari Bulunamadı.. Cari Kartı Açılsın mı?"),
                      Msg::kQuestionCaptionTight))
        OpenCustomerCard();
    // The focus goes back to the code input whatever the answer is. Leaving it again queues a new
    // look-up.
    LMDDBEdit1->setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------------ commands

void TSIstekForm::YeniBtnClick()
{
    TRecordForm::YeniBtnClick();
    // After the base class starts the new record, the form number gets the focus.
    FormNoEdit->setFocus(Qt::OtherFocusReason);
}

void TSIstekForm::OpenCustomerCard()
{
    const QString code = LMDDBEdit1->text();
    // The typed code, or "SERVİS" when the input is empty, is left in NewCustomerRequest before
    // the card opens.
    NewCustomerRequest = code.isEmpty() ? QStringLiteral("SERVİS") : code;
    {
        TCariForm card(this);
        card.exec();
    }
    // The inner block destroys the card before the window is made active again.
    activateWindow();
}

void TSIstekForm::YeniCariBtnClick()
{
    // Only while a row is edited. UpdateEnabling also disables the button while browsing.
    if (Browsing())
        return;
    OpenCustomerCard();
}

void TSIstekForm::CariAraBtnClick()
{
    if (Browsing())
        return;
    {
        TCariAraForm search(this);
        search.exec();
    }
    // The form takes the keyboard back at once, whatever the window manager
    // does.
    activateWindow();
    // An empty ChosenCustomerId after the search means nothing was chosen.
    if (ChosenCustomerId.isEmpty())
        return;
    LMDDBEdit1->setFocus(Qt::OtherFocusReason);
    // The chosen customer's code, by its key.
    TIBQuery* q = DM->CariQR;
    if (q->Active())
        q->Close();
    // A ChosenCustomerId that is not a number reads as 0 through toInt.
    q->SetSQL(QStringLiteral("SELECT CARI_KODU FROM CARI WHERE OTOMATIK=") + QString::number(ChosenCustomerId.toInt()));
    q->Open();
    const bool found = q->RecordCount() > 0;
    const QString code = found ? q->FieldByName(QStringLiteral("CARI_KODU"))->AsString() : QString();
    q->Close();
    if (!found)
        return;
    TDataSet* t = DM->TeknikTB;
    // The code is written only while a row is edited. The look-up that follows fills the other
    // fields only for a new row.
    if (t->Editing())
        t->FieldByName(QStringLiteral("CARI_KODU"))->SetAsString(code);
    // Leaving the code input runs the look-up, which fills a new request.
    // While the window is not yet active again no focus event comes: the
    // look-up runs here then.
    AdiEdit->setFocus(Qt::OtherFocusReason);
    // Moving the focus from the code input to AdiEdit queues the look-up through eventFilter. When
    // no focus event came, the flag is still false and the look-up runs here.
    if (!lookupPending_)
        LMDDBEdit1Exit();
}

void TSIstekForm::AraBtnClick()
{
    TDataSet* t = DM->TeknikTB;
    // The search is not opened while a row is edited.
    if (t->Editing())
        return;
    t->Refresh();
    {
        TIstekAraForm search(this);
        search.exec();
    }
    // The form takes the keyboard back at once, whatever the window manager
    // does.
    activateWindow();
    SoyadiEdit->setFocus(Qt::OtherFocusReason);
    // Nothing chosen, or an id that is not a number, leaves the current row as it is. Otherwise
    // the table moves to the request whose OTOMATIK matches.
    if (!ChosenRequestId.isEmpty()) {
        bool ok = false;
        const int id = ChosenRequestId.toInt(&ok);
        if (ok)
            t->Locate(QStringLiteral("OTOMATIK"), id);
    }
}

void TSIstekForm::RaporBtnClick()
{
    // Only while browsing, because F12 means the customer search while editing.
    if (!Browsing())
        return;
    TRaporForm f(this);
    f.exec();
    activateWindow();
}

void TSIstekForm::YazdirBtnClick()
{
    if (!Browsing())
        return;
    // The product and service-type check groups pass their selections as bit sets.
    PreviewIstek(this, UrunCG->Bits(), ServisTanimiCG->Bits());
    activateWindow();
}

void TSIstekForm::OnizlemeItemClick()
{
    // Önizleme does the same as a click on the main part of the print button.
    YazdirBtnClick();
}

void TSIstekForm::DuzenleItemClick()
{
    if (!Browsing())
        return;
    // Gets the same two bit sets as printing, and likewise only while browsing.
    DesignIstek(this, UrunCG->Bits(), ServisTanimiCG->Bits());
    activateWindow();
}
