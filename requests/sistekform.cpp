#include "requests/sistekform.h"

#include "common/core/codes.h"
#include "common/core/handover.h"
#include "common/core/utils.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/dbinputs.h"
#include "common/ui/messages.h"
#include "common/ui/widgetutils.h"
#include "data/dm.h"
#include "masterdata/cariaraform.h"
#include "masterdata/cariform.h"
#include "requests/amounts.h"
#include "requests/istekaraform.h"
#include "requests/istekprint.h"
#include "requests/raporform.h"

#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kSection = QStringLiteral("Teknik Servis İstek Formu");

RecordFormTexts istekTexts()
{
    RecordFormTexts t;
    t.band = kSection;
    t.placementSection = kSection;
    t.cancelQuestion = QStringLiteral("Yapılan Değişikliklerden Vazgeçmek İstediğinizden Emin misiniz ?");
    t.cancelCaption = QStringLiteral(".:: ? ::.");
    t.deleteQuestion = QStringLiteral("Bu İstek Formunu Silmek İstediğinizden Emin misiniz ?");
    t.deleteCaption = QStringLiteral(".:: ? ::.");
    t.closeQuestion = QStringLiteral("Kayıt Edilmemiş Bilgi Mevcut...Çıkmak İstediğinizden Eminmisiniz ?");
    t.closeCaption = QStringLiteral(".::?::.");
    return t;
}

bool isEmptyValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// The stored values 0, 1, ... of an option list.
QVariantList optionValues(const QStringList& captions)
{
    QVariantList values;
    for (int i = 0; i < captions.size(); ++i)
        values << i;
    return values;
}

// An amount input of this window: a typed amount beyond the largest one
// taken is refused like a text that is no number.
class TIstekAmountEdit : public TDBAmountEdit
{
public:
    using TDBAmountEdit::TDBAmountEdit;

protected:
    void Store(TField* f) override
    {
        bool empty = false;
        const double d = Parse(text(), &empty);
        if (!empty && !(std::fabs(d) < kMaxRequestAmount))
            throw DataSetError(QStringLiteral("'%1' tutar olarak çok büyük").arg(text().trimmed()));
        TDBAmountEdit::Store(f);
    }
};

QLabel* makeLabel(const QString& text, const QString& name, QWidget* parent,
                  Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(align);
    return l;
}

QFrame* makePanel(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    return f;
}

QGridLayout* panelGrid(QFrame* panel)
{
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(10, 8, 10, 8);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(5);
    return g;
}

void markReadOnly(TDBEdit* e)
{
    e->setReadOnly(true);
    // Computed values: never visited by Enter or Tab, never coloured.
    e->setFocusPolicy(Qt::NoFocus);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, QColor(236, 240, 245));
    p.setColor(QPalette::Text, Qt::black);
    e->setPalette(p);
}

void setMemoLines(TDBMemo* m, int lines)
{
    const int h = m->fontMetrics().lineSpacing() * lines + 2 * m->frameWidth() + 8;
    m->setMinimumHeight(h);
}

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

    BuildCommands();
    BuildBody();
    SetEntryOrder();

    FirstInput = FormNoEdit;
    setWindowTitle(ApplicationCaption());
    // Maximised; the normal size fills the screen as well (also where no
    // window manager maximises).
    if (QScreen* sc = screen())
        setGeometry(sc->availableGeometry());
    else
        resize(1200, 900);
    setWindowState(windowState() | Qt::WindowMaximized);
}

TSIstekForm::~TSIstekForm()
{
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
    YazdirBtn->setPopupMode(QToolButton::MenuButtonPopup);
    YazdirBtn->setFocusPolicy(Qt::NoFocus);
    YazdirBtn->setMinimumHeight(34);
    YazdirBtn->setMinimumWidth(120);
    YazdirBtn->setIconSize(QSize(18, 18));
    YazdirBtn->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    YazdirMenu = new QMenu(YazdirBtn);
    YazdirMenu->setObjectName(QStringLiteral("YazdirMenu"));
    OnizlemeItem = YazdirMenu->addAction(QStringLiteral("Önizleme"));
    OnizlemeItem->setObjectName(QStringLiteral("OnizlemeItem"));
    DuzenleItem = YazdirMenu->addAction(QStringLiteral("Düzenle"));
    DuzenleItem->setObjectName(QStringLiteral("DuzenleItem"));
    YazdirBtn->setMenu(YazdirMenu);
    CommandRow->insertWidget(CommandRow->count() - 2, YazdirBtn);

    AraBtn = AddCommand(QStringLiteral("AraBtn"), QStringLiteral("F11 - Ara"));
    AraBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    RaporBtn = AddCommand(QStringLiteral("RaporBtn"), QStringLiteral("F12 - Rapor"));
    RaporBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));

    AddNavigator();
    CommandRow->removeWidget(Navigator);
    CommandRow->removeWidget(KapatBtn);
    // [commands][stretch] -> [commands][Kapat][stretch][navigator]
    CommandRow->insertWidget(CommandRow->count() - 1, KapatBtn);
    CommandRow->addWidget(Navigator);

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
    auto* body = new QVBoxLayout(Body);
    body->setContentsMargins(10, 8, 10, 8);
    body->setSpacing(8);

    auto edit = [&](const QString& name, const QString& field, int maxLength = -1) {
        auto* e = new TDBEdit(Body);
        e->setObjectName(name);
        e->Bind(ds, field, maxLength);
        return e;
    };
    auto memo = [&](const QString& name, const QString& field, int lines) {
        auto* m = new TDBMemo(Body);
        m->setObjectName(name);
        m->Bind(ds, field);
        setMemoLines(m, lines);
        return m;
    };
    auto date = [&](const QString& name, const QString& field) {
        auto* d = new TDBDateEdit(Body);
        d->setObjectName(name);
        d->Bind(ds, field);
        d->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return d;
    };
    auto amount = [&](const QString& name, const QString& field) {
        auto* a = new TIstekAmountEdit(Body);
        a->setObjectName(name);
        a->Bind(ds, field);
        return static_cast<TDBAmountEdit*>(a);
    };
    auto staff = [&](const QString& name, const QString& field) {
        auto* c = new TDBLookupCombo(Body);
        c->setObjectName(name);
        c->Bind(ds, field, DM->ElamanTB, QStringLiteral("ELEMAN"));
        c->setMinimumWidth(200);
        return c;
    };
    const int digitWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));

    // ---- the customer, the intake and the devices
    auto* top = new QHBoxLayout;
    top->setSpacing(8);

    QFrame* customer = makePanel(Body);
    customer->setObjectName(QStringLiteral("MusteriPanel"));
    QGridLayout* cg = panelGrid(customer);
    FormNoLabel = makeLabel(QStringLiteral("Form No : "), QStringLiteral("FormNoLabel"), customer);
    FormNoEdit = edit(QStringLiteral("FormNoEdit"), QStringLiteral("FORM_NO"));
    FormNoEdit->setFixedWidth(digitWidth * 12 + 16);
    QFont big = FormNoEdit->font();
    big.setBold(true);
    FormNoEdit->setFont(big);
    KodLabel = makeLabel(QStringLiteral("Müşteri Kodu : "), QStringLiteral("KodLabel"), customer);
    LMDDBEdit1 = edit(QStringLiteral("LMDDBEdit1"), QStringLiteral("CARI_KODU"), 10);
    LMDDBEdit1->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWW")) + 16);
    LMDDBEdit1->installEventFilter(this);
    CariAraBtn = new QPushButton(QStringLiteral("F12-Cari Ara"), customer);
    CariAraBtn->setObjectName(QStringLiteral("CariAraBtn"));
    YeniCariBtn = new QPushButton(QStringLiteral("F9-Yeni Cari"), customer);
    YeniCariBtn->setObjectName(QStringLiteral("YeniCariBtn"));
    for (QPushButton* b : {CariAraBtn, YeniCariBtn}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
    }
    auto* kodRow = new QHBoxLayout;
    kodRow->setSpacing(4);
    kodRow->addWidget(LMDDBEdit1);
    kodRow->addWidget(CariAraBtn);
    kodRow->addWidget(YeniCariBtn);
    kodRow->addStretch(1);
    AdiLabel = makeLabel(QStringLiteral("Adı / Firma : "), QStringLiteral("AdiLabel"), customer);
    AdiEdit = edit(QStringLiteral("AdiEdit"), QStringLiteral("ADI"));
    SoyadiLabel = makeLabel(QStringLiteral("Soyadı : "), QStringLiteral("SoyadiLabel"), customer);
    SoyadiEdit = edit(QStringLiteral("SoyadiEdit"), QStringLiteral("SOYADI"));
    TelefonLabel = makeLabel(QStringLiteral("Telefon : "), QStringLiteral("TelefonLabel"), customer);
    TelefonEdit = edit(QStringLiteral("TelefonEdit"), QStringLiteral("TELEFON"));
    TelefonEdit->setFixedWidth(digitWidth * 17 + 16);
    AdresLabel =
        makeLabel(QStringLiteral("Adres : "), QStringLiteral("AdresLabel"), customer, Qt::AlignRight | Qt::AlignTop);
    AdresMemo = memo(QStringLiteral("AdresMemo"), QStringLiteral("ADRES"), 3);
    AdresMemo->setFixedHeight(AdresMemo->minimumHeight());
    VergiLabel = makeLabel(QStringLiteral("Vergi Daire / No : "), QStringLiteral("VergiLabel"), customer);
    VergiEdit = edit(QStringLiteral("VergiEdit"), QStringLiteral("VARGI_DAIRESI_NO"));
    cg->addWidget(FormNoLabel, 0, 0);
    cg->addWidget(FormNoEdit, 0, 1, Qt::AlignLeft);
    cg->addWidget(KodLabel, 1, 0);
    cg->addLayout(kodRow, 1, 1);
    cg->addWidget(AdiLabel, 2, 0);
    cg->addWidget(AdiEdit, 2, 1);
    cg->addWidget(SoyadiLabel, 3, 0);
    cg->addWidget(SoyadiEdit, 3, 1);
    cg->addWidget(TelefonLabel, 4, 0);
    cg->addWidget(TelefonEdit, 4, 1, Qt::AlignLeft);
    cg->addWidget(AdresLabel, 5, 0);
    cg->addWidget(AdresMemo, 5, 1);
    cg->addWidget(VergiLabel, 6, 0);
    cg->addWidget(VergiEdit, 6, 1);
    cg->setColumnStretch(1, 1);
    cg->setRowStretch(7, 1);
    top->addWidget(customer, 4);

    QFrame* intake = makePanel(Body);
    intake->setObjectName(QStringLiteral("KabulPanel"));
    QGridLayout* ig = panelGrid(intake);
    TarihLabel = makeLabel(QStringLiteral("Tarih : "), QStringLiteral("TarihLabel"), intake);
    TarihEdit = date(QStringLiteral("TarihEdit"), QStringLiteral("TARIH"));
    SaatLabel = makeLabel(QStringLiteral("Saat : "), QStringLiteral("SaatLabel"), intake);
    SaatEdit = edit(QStringLiteral("SaatEdit"), QStringLiteral("SAAT"), 5);
    SaatEdit->setFixedWidth(digitWidth * 7 + 16);
    auto* when = new QHBoxLayout;
    when->setSpacing(4);
    when->addWidget(TarihLabel);
    when->addWidget(TarihEdit);
    when->addSpacing(10);
    when->addWidget(SaatLabel);
    when->addWidget(SaatEdit);
    when->addStretch(1);
    DurumuRG = new TDBRadioGroup(QStringLiteral("DURUMU"), codes::CoverageCaptions(),
                                 optionValues(codes::CoverageCaptions()), 2, intake);
    DurumuRG->setObjectName(QStringLiteral("DurumuRG"));
    DurumuRG->Bind(ds, QStringLiteral("DURUMU"));
    UrunCG = new TDBCheckGroup(QStringLiteral("ÜRÜN"), codes::ProductCaptions(), 2, intake);
    UrunCG->setObjectName(QStringLiteral("UrunCG"));
    UrunCG->Bind(ds, QStringLiteral("URUN"));
    DigerUrunLabel = makeLabel(QStringLiteral("Diğer Ürünler"), QStringLiteral("DigerUrunLabel"), intake,
                               Qt::AlignLeft | Qt::AlignBottom);
    DigerUrunMemo = memo(QStringLiteral("DigerUrunMemo"), QStringLiteral("DIGER_URUN"), 3);
    DigerUrunMemo->setFixedHeight(DigerUrunMemo->minimumHeight());
    ig->addLayout(when, 0, 0);
    ig->addWidget(DurumuRG, 1, 0);
    ig->addWidget(UrunCG, 2, 0);
    ig->addWidget(DigerUrunLabel, 3, 0);
    ig->addWidget(DigerUrunMemo, 4, 0);
    ig->setRowStretch(5, 1);
    top->addWidget(intake, 3);

    // ---- who brought and took the device, how it is serviced and shipped
    QFrame* device = makePanel(Body);
    device->setObjectName(QStringLiteral("CihazPanel"));
    QGridLayout* dg = panelGrid(device);
    GetirenLabel = makeLabel(QStringLiteral("Getiren Kişi : "), QStringLiteral("GetirenLabel"), device);
    GetirenEdit = edit(QStringLiteral("GetirenEdit"), QStringLiteral("GETIREN"));
    TeslimAlanLabel = makeLabel(QStringLiteral("Teslim Alan Eleman : "), QStringLiteral("TeslimAlanLabel"), device);
    TeslimAlanCombo = staff(QStringLiteral("TeslimAlanCombo"), QStringLiteral("TESLIM_ALAN"));
    ServisTanimiCG = new TDBCheckGroup(QStringLiteral("Servis Tanımı"), codes::ServiceTypeCaptions(), 1, device);
    ServisTanimiCG->setObjectName(QStringLiteral("ServisTanimiCG"));
    ServisTanimiCG->Bind(ds, QStringLiteral("SERVIS_TANIMI"));
    KargoLabel = makeLabel(QStringLiteral("Kargo : "), QStringLiteral("KargoLabel"), device);
    KargoEdit = edit(QStringLiteral("KargoEdit"), QStringLiteral("KARGO"));
    KargoFaturaLabel = makeLabel(QStringLiteral("Fat.No/Tarih : "), QStringLiteral("KargoFaturaLabel"), device);
    KargoFaturaEdit = edit(QStringLiteral("KargoFaturaEdit"), QStringLiteral("KARGO_FATURA_NO"));
    KargoTarihiEdit = date(QStringLiteral("KargoTarihiEdit"), QStringLiteral("KARGO_TARIHI"));
    auto* invoice = new QHBoxLayout;
    invoice->setSpacing(4);
    invoice->addWidget(KargoFaturaEdit, 1);
    invoice->addWidget(KargoTarihiEdit);
    dg->addWidget(GetirenLabel, 0, 0);
    dg->addWidget(GetirenEdit, 0, 1);
    dg->addWidget(TeslimAlanLabel, 1, 0);
    dg->addWidget(TeslimAlanCombo, 1, 1);
    dg->addWidget(ServisTanimiCG, 2, 0, 1, 2);
    dg->addWidget(KargoLabel, 3, 0);
    dg->addWidget(KargoEdit, 3, 1);
    dg->addWidget(KargoFaturaLabel, 4, 0);
    dg->addLayout(invoice, 4, 1);
    dg->setColumnStretch(1, 1);
    dg->setRowStretch(6, 1);
    top->addWidget(device, 5);
    body->addLayout(top);

    // ---- the fault and the work done
    auto* texts = new QGridLayout;
    texts->setHorizontalSpacing(8);
    texts->setVerticalSpacing(2);
    ArizaLabel = makeLabel(QStringLiteral("Arızanın Tanımı"), QStringLiteral("ArizaLabel"), Body,
                           Qt::AlignLeft | Qt::AlignBottom);
    ArizaMemo = memo(QStringLiteral("ArizaMemo"), QStringLiteral("ARIZANIN_TANIMI"), 4);
    YapilanLabel = makeLabel(QStringLiteral("Yapılan İşin Tanımı : "), QStringLiteral("YapilanLabel"), Body,
                             Qt::AlignLeft | Qt::AlignBottom);
    YapilanMemo = memo(QStringLiteral("YapilanMemo"), QStringLiteral("YAPILAN_ISIN_TANIMI"), 4);
    texts->addWidget(ArizaLabel, 0, 0);
    texts->addWidget(ArizaMemo, 1, 0);
    texts->addWidget(YapilanLabel, 0, 1);
    texts->addWidget(YapilanMemo, 1, 1);
    texts->setRowStretch(1, 1);
    body->addLayout(texts, 1);

    // ---- the spare parts, the fee and the grand total
    QFrame* parts = makePanel(Body);
    parts->setObjectName(QStringLiteral("YedekParcaPanel"));
    QGridLayout* pg = panelGrid(parts);
    pg->setVerticalSpacing(3);
    YedekParcaLabel = makeLabel(QStringLiteral("Kullanılan Yedek Parçalar"), QStringLiteral("YedekParcaLabel"), parts,
                                Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = YedekParcaLabel->font();
    bold.setBold(true);
    YedekParcaLabel->setFont(bold);
    pg->addWidget(YedekParcaLabel, 0, 0, 1, 6);
    const QStringList headings = {QStringLiteral("ÜRÜN TANIMI"), QStringLiteral("MARKA"), QStringLiteral("ADETİ"),
                                  QStringLiteral("TUTARI"), QStringLiteral("TOPLAM TUTARI")};
    for (int c = 0; c < headings.size(); ++c) {
        QLabel* h = makeLabel(headings[c], QStringLiteral("Baslik%1").arg(c + 1), parts, Qt::AlignCenter);
        h->setFont(bold);
        h->setAutoFillBackground(true);
        QPalette p = h->palette();
        p.setColor(QPalette::Window, QColor(214, 225, 238));
        h->setPalette(p);
        h->setMinimumHeight(h->fontMetrics().height() + 6);
        pg->addWidget(h, 1, c + 1);
    }
    for (int n = 0; n < kPartLines; ++n) {
        const QString k = QString::number(n + 1);
        QLabel* no = makeLabel(k + QStringLiteral(" -"), QStringLiteral("SatirNo") + k, parts);
        YUrunEdit[n] = edit(QStringLiteral("YUrunEdit") + k, QStringLiteral("YURUN") + k);
        YMarkaEdit[n] = edit(QStringLiteral("YMarkaEdit") + k, QStringLiteral("YMARKA") + k);
        YAdetEdit[n] = edit(QStringLiteral("YAdetEdit") + k, QStringLiteral("YADET") + k);
        YAdetEdit[n]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        YBirimEdit[n] = amount(QStringLiteral("YBirimEdit") + k, QStringLiteral("YBIRIM") + k);
        YTutarEdit[n] = amount(QStringLiteral("YTutarEdit") + k, QStringLiteral("YTUTAR") + k);
        markReadOnly(YTutarEdit[n]);
        pg->addWidget(no, n + 2, 0);
        pg->addWidget(YUrunEdit[n], n + 2, 1);
        pg->addWidget(YMarkaEdit[n], n + 2, 2);
        pg->addWidget(YAdetEdit[n], n + 2, 3);
        pg->addWidget(YBirimEdit[n], n + 2, 4);
        pg->addWidget(YTutarEdit[n], n + 2, 5);
    }
    ServisUcretiLabel = makeLabel(QStringLiteral("Teknik Servis :"), QStringLiteral("ServisUcretiLabel"), parts);
    ServisUcretiEdit = amount(QStringLiteral("ServisUcretiEdit"), QStringLiteral("SERVIS_UCRETI"));
    GenelToplamLabel = makeLabel(QStringLiteral("Genel Toplam : "), QStringLiteral("GenelToplamLabel"), parts);
    GenelToplamLabel->setFont(bold);
    GenelToplamEdit = amount(QStringLiteral("GenelToplamEdit"), QStringLiteral("GENEL_TOPLAM"));
    markReadOnly(GenelToplamEdit);
    GenelToplamEdit->setFont(bold);
    KdvLabel = makeLabel(QStringLiteral("+ KDV"), QStringLiteral("KdvLabel"), parts, Qt::AlignLeft | Qt::AlignVCenter);
    KdvLabel->setFont(bold);
    const int feeRow = kPartLines + 2;
    pg->addWidget(ServisUcretiLabel, feeRow, 4);
    pg->addWidget(ServisUcretiEdit, feeRow, 5);
    pg->addWidget(GenelToplamLabel, feeRow + 1, 4);
    pg->addWidget(GenelToplamEdit, feeRow + 1, 5);
    pg->addWidget(KdvLabel, feeRow + 1, 6);

    // The hand-back, beside the totals, shown only for "Teslim Edildi".
    TeslimEdenLabel = makeLabel(QStringLiteral("Teslim Eden : "), QStringLiteral("TeslimEdenLabel"), parts);
    TeslimEdenCombo = staff(QStringLiteral("TeslimEdenCombo"), QStringLiteral("TESLIM_EDEN"));
    TeslimTarihiLabel = makeLabel(QStringLiteral("Tarih : "), QStringLiteral("TeslimTarihiLabel"), parts);
    TeslimTarihiEdit = date(QStringLiteral("TeslimTarihiEdit"), QStringLiteral("TESLIM_TARIHI"));
    auto* handBack = new QGridLayout;
    handBack->setHorizontalSpacing(6);
    handBack->setVerticalSpacing(3);
    handBack->addWidget(TeslimEdenLabel, 0, 0);
    handBack->addWidget(TeslimEdenCombo, 0, 1);
    handBack->addWidget(TeslimTarihiLabel, 1, 0);
    handBack->addWidget(TeslimTarihiEdit, 1, 1, Qt::AlignLeft);
    handBack->setColumnStretch(2, 1);
    pg->addLayout(handBack, feeRow, 1, 2, 2);
    for (QWidget* w :
         std::initializer_list<QWidget*>{TeslimEdenLabel, TeslimEdenCombo, TeslimTarihiLabel, TeslimTarihiEdit}) {
        QSizePolicy sp = w->sizePolicy();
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
    SonucRG = new TDBRadioGroup(QStringLiteral("SONUÇ"), codes::RequestResultCaptions(),
                                optionValues(codes::RequestResultCaptions()), 7, Body);
    SonucRG->setObjectName(QStringLiteral("SonucRG"));
    SonucRG->Bind(ds, QStringLiteral("SONUC"));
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
    t->AfterInsert = [this](TDataSet* ds) { TeknikTBAfterInsert(ds); };
    afterInsertAttached_ = true;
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
    if (afterInsertAttached_ && DM) {
        DM->TeknikTB->AfterInsert = nullptr;
        afterInsertAttached_ = false;
    }
}

// ------------------------------------------------------------------ handlers

void TSIstekForm::TeknikTBAfterInsert(TDataSet* t)
{
    t->FieldByName(QStringLiteral("TARIH"))->SetValue(QDate::currentDate());
    t->FieldByName(QStringLiteral("SAAT"))->SetAsString(QTime::currentTime().toString(QStringLiteral("hh:mm")));
    t->FieldByName(QStringLiteral("SONUC"))->SetAsInteger(0);
    t->FieldByName(QStringLiteral("SERVIS_TANIMI"))->SetAsString(QStringLiteral("6"));
}

void TSIstekForm::TeknikDSDataChange(const QString& fieldName)
{
    if (fieldName.isEmpty()) {
        // Moved, opened, refreshed or cancelled: stored totals stay as stored.
        ShowHandBack();
        return;
    }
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
    if (t && t->Active() && (t->Editing() || t->RecordCount() > 0)) {
        const QVariant v = t->FieldByName(QStringLiteral("SONUC"))->Value();
        delivered = !isEmptyValue(v) && v.toInt() == codes::kRequestHandedBack;
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{TeslimEdenLabel, TeslimEdenCombo, TeslimTarihiLabel, TeslimTarihiEdit})
        w->setVisible(delivered);
}

void TSIstekForm::UpdateEnabling(bool browsing)
{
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
    if (LMDDBEdit1->text().isEmpty()) {
        Msg::Warning(QStringLiteral("Kayıt Etmeden Önce Bir Müşteri Seçiniz.."), QStringLiteral(".:: ! ::."));
        return false;
    }
    return true;
}

bool TSIstekForm::IsAmountInput(const QWidget* w) const
{
    if (w == ServisUcretiEdit || w == GenelToplamEdit)
        return true;
    for (int n = 0; n < kPartLines; ++n)
        if (w == YBirimEdit[n] || w == YTutarEdit[n])
            return true;
    return false;
}

bool TSIstekForm::HandleKey(QWidget* receiver, QKeyEvent* e)
{
    // In the amount inputs the space bar types thousands.
    if (e->key() == Qt::Key_Space && IsAmountInput(receiver)) {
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
    return TRecordForm::eventFilter(watched, event);
}

void TSIstekForm::LMDDBEdit1Exit()
{
    TDataSet* t = DM->TeknikTB;
    if (!isVisible() || !t->Active() || t->State() != DSState::Insert)
        return;
    TIBQuery* q = DM->CariQR;
    if (q->Active())
        q->Close();
    q->SetSQL(QStringLiteral("SELECT * FROM CARI WHERE CARI_KODU=") + QuotedStr(LMDDBEdit1->text()));
    q->Open();
    if (q->RecordCount() > 0) {
        q->First();
        t->FieldByName(QStringLiteral("CARI_ID"))
            ->SetAsInteger(q->FieldByName(QStringLiteral("OTOMATIK"))->AsInteger());
        for (const char* name : {"ADI", "SOYADI", "TELEFON", "ADRES"})
            t->FieldByName(QLatin1String(name))->SetAsString(q->FieldByName(QLatin1String(name))->AsString());
        return;
    }
    if (Msg::Question(QStringLiteral("Aranan Kodda Cari Bulunamadı.. Cari Kartı Açılsın mı?"),
                      QStringLiteral(".::?::.")))
        OpenCustomerCard();
    LMDDBEdit1->setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------------ commands

void TSIstekForm::YeniBtnClick()
{
    TRecordForm::YeniBtnClick();
    FormNoEdit->setFocus(Qt::OtherFocusReason);
}

void TSIstekForm::OpenCustomerCard()
{
    const QString code = LMDDBEdit1->text();
    NewCustomerRequest = code.isEmpty() ? QStringLiteral("SERVİS") : code;
    {
        TCariForm card(this);
        card.exec();
    }
    activateWindow();
}

void TSIstekForm::YeniCariBtnClick()
{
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
    if (ChosenCustomerId.isEmpty())
        return;
    LMDDBEdit1->setFocus(Qt::OtherFocusReason);
    TIBTable* cari = DM->CariTb;
    if (cari->Active())
        cari->Close();
    cari->Open();
    bool found = false;
    QString code;
    try {
        found = cari->Locate(QStringLiteral("OTOMATIK"), ChosenCustomerId.toInt());
        if (found)
            code = cari->FieldByName(QStringLiteral("CARI_KODU"))->AsString();
    } catch (...) {
        cari->Close();
        throw;
    }
    cari->Close();
    if (!found)
        return;
    TDataSet* t = DM->TeknikTB;
    if (t->Editing())
        t->FieldByName(QStringLiteral("CARI_KODU"))->SetAsString(code);
    // Leaving the code input runs the look-up, which fills a new request.
    // While the window is not yet active again no focus event comes: the
    // look-up runs here then.
    AdiEdit->setFocus(Qt::OtherFocusReason);
    if (!lookupPending_)
        LMDDBEdit1Exit();
}

void TSIstekForm::AraBtnClick()
{
    TDataSet* t = DM->TeknikTB;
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
    if (!ChosenRequestId.isEmpty()) {
        bool ok = false;
        const int id = ChosenRequestId.toInt(&ok);
        if (ok)
            t->Locate(QStringLiteral("OTOMATIK"), id);
    }
}

void TSIstekForm::RaporBtnClick()
{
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
    PreviewIstek(this, UrunCG->Bits(), ServisTanimiCG->Bits());
    activateWindow();
}

void TSIstekForm::OnizlemeItemClick()
{
    YazdirBtnClick();
}

void TSIstekForm::DuzenleItemClick()
{
    if (!Browsing())
        return;
    DesignIstek(this, UrunCG->Bits(), ServisTanimiCG->Bits());
    activateWindow();
}
