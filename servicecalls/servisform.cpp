/*
 * Runs the service-call entry window for one work date. The constructor builds a date row, a
 * two-column field grid bound to DM->ServisDS, and a list of the filtered ServisTB rows coloured
 * by their DURUM code. BeforeOpen hooks AfterInsert and BeforePost on the shared table, and
 * FormClose and the destructor take them off again. Every date change (typed, picked, stepped with
 * - or +, or through SetWorkDate) reopens ServisTB filtered on TARIH, so the list, counter,
 * carry-over menu and reports all act on that day's rows. Saving posts the call inside
 * DM->RunAsUnit and retries on lock conflicts, and output goes through the static AskSaveFile and
 * OpenDocument hooks.
 */
#include "servicecalls/servisform.h"

#include "common/core/codes.h"
#include "common/core/handover.h"
#include "common/core/utils.h"
#include "common/core/xlswriter.h"
#include "common/report/reportengine.h"
#include "common/ui/counter.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/dbinputs.h"
#include "common/ui/formbuilder.h"
#include "common/ui/messages.h"
#include "data/dm.h"
#include "masterdata/cariaraform.h"
#include "masterdata/cariform.h"
#include "masterdata/tanimform.h"
#include "servicecalls/calllist.h"
#include "servicecalls/callrules.h"
#include "servicecalls/devir.h"
#include "servicecalls/elemansecform.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Converts a codes::Rgb triple to a QColor, passing the three channels through unchanged.
QColor colour(const codes::Rgb& rgb)
{
    return QColor(rgb.r, rgb.g, rgb.b);
}

} // namespace

QColor StateBackground(const QString& durum)
{
    const auto rgb = codes::CallStateBackgroundOf(durum);
    // A state code with no background defined gives a default-constructed, invalid QColor rather
    // than a real colour such as black.
    return rgb ? colour(*rgb) : QColor();
}

// Both out-parameters are assigned on every call, so colours from a previous row never carry over.
// An unselected row always gets an invalid text colour, and only a selected row gets the state's
// own text colour.
void StateRowColors(const QString& durum, bool selected, QColor& background, QColor& text)
{
    // A waiting call keeps the list's own colours; selected, its text is white.
    background = StateBackground(durum);
    text = selected ? colour(codes::SelectedCallText(durum)) : QColor();
}

TServisForm::TServisForm(QWidget* parent)
    : TRecordForm(DM->ServisDS,
                  RecordFormTexts{QStringLiteral("Servis İşlemleri"), QStringLiteral("Servis İşlemleri"),
                                  QStringLiteral("Yapılan Değişiklikleri İptal Etmek İstediğinizden Emin misiniz ?"),
                                  Msg::kQuestionCaptionTight,
                                  QStringLiteral("Bu Servis Kaydını Silmek İstediğinizden Emin misiniz?"),
                                  Msg::kQuestionCaptionTight,
                                  QStringLiteral("Tamamlanmayan Kayıt Mevcut.. Çıkmak İstediğinizden Emin misiniz?"),
                                  Msg::kQuestionCaptionTight},
                  parent)
{
    setObjectName(QStringLiteral("ServisForm"));
    Keys()->enter = EnterMode::NextExceptMemo;

    // Command row: Yeni, Kaydet, Sil, Yenile, Vazgeç, Kontrol, Rapor, Kapat,
    // then the navigator.
    KontrolBTN = AddCommand(QStringLiteral("KontrolBTN"), QStringLiteral("Kontrol"));
    KontrolBTN->setToolTip(QStringLiteral("Tamamlanmamış Servisleri Araştırır.."));
    RaporBtn = AddCommand(QStringLiteral("RaporBtn"), QStringLiteral("Rapor"));
    RaporMenu = new QMenu(this);
    // Each menu action runs inside Msg::Guard, like every other command this window wires up.
    RaporMenu->addAction(QStringLiteral("Önizleme"), this, [this] { Msg::Guard([this] { OnizlemeClick(); }); });
    RaporMenu->addAction(QStringLiteral("Düzenle"), this, [this] { Msg::Guard([this] { DuzenleClick(); }); });
    RaporMenu->addSeparator();
    RaporMenu->addAction(QStringLiteral("Export to Html"), this, [this] { Msg::Guard([this] { HtmlExportClick(); }); });
    RaporMenu->addAction(QStringLiteral("Export to Excel"), this,
                         [this] { Msg::Guard([this] { ExcelExportClick(); }); });
    connect(RaporBtn, &QPushButton::clicked, this, [this] {
        // Opened by F7 as often as by the mouse: the first command stands
        // ready for Enter.
        RaporMenu->popup(RaporBtn->mapToGlobal(QPoint(0, RaporBtn->height())), RaporMenu->actions().value(0));
        RaporMenu->setActiveAction(RaporMenu->actions().value(0));
    });
    connect(KontrolBTN, &QPushButton::clicked, this, [this] { Msg::Guard([this] { KontrolBTNClick(); }); });
    // The navigator is added after the named commands, so it ends the command row.
    AddNavigator();

    auto* status = new QLabel(QStringLiteral("<a href=\"https://www.bemara.com.tr\">www.bemara.com.tr</a>"), this);
    status->setOpenExternalLinks(true);
    SetStatusPanels({QStringLiteral("F1 - Yeni"), QStringLiteral("F2 - Kaydet"), QStringLiteral("F3 - Sil"),
                     QStringLiteral("F5 - Yenile"), QStringLiteral("F6 - Vazgeç"), QStringLiteral("ESC - Kapat")});
    // The link label goes at the right end of the status bar, after the key-help panels.
    StatusBar1->addPermanentWidget(status);

    auto* body = new QVBoxLayout(Body);
    body->setContentsMargins(10, 8, 10, 8);
    body->setSpacing(8);

    // The work date.
    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(4);
    auto* dateCaption = new QLabel(QStringLiteral("İşlem Tarihi  : "), Body);
    dateCaption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    GeriBtn = new QPushButton(QStringLiteral("-"), Body);
    GeriBtn->setObjectName(QStringLiteral("GeriBtn"));
    DateEdit1 = new TDateEdit(Body);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->CalendarTitle = QStringLiteral("Tarih Seçiniz..");
    IleriBtn = new QPushButton(QStringLiteral("+"), Body);
    IleriBtn->setObjectName(QStringLiteral("IleriBtn"));
    // The step buttons take no focus and are not auto-default. Tab therefore skips them, and Enter
    // in the date input can never press them.
    for (QPushButton* b : {GeriBtn, IleriBtn}) {
        b->setFixedWidth(30);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    TarLabel = new QLabel(Body);
    TarLabel->setObjectName(QStringLiteral("TarLabel"));
    TarLabel->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold; color: #183e70;"));
    dateRow->addWidget(dateCaption);
    dateRow->addWidget(GeriBtn);
    dateRow->addWidget(DateEdit1);
    dateRow->addWidget(IleriBtn);
    dateRow->addSpacing(24);
    dateRow->addWidget(TarLabel);
    dateRow->addStretch(1);
    body->addLayout(dateRow);

    // The call's fields, in two columns.
    QGridLayout* fields = TFormBuilder::Grid(nullptr, FormSpacing{QMargins(-1, -1, -1, -1), 6, 5});
    TDataSource* ds = DM->ServisDS;
    TFormBuilder fb(Body, ds);

    LMDDBEdit1 = fb.Edit(QStringLiteral("LMDDBEdit1"), QStringLiteral("CARI_KODU"), 10);
    CariAraBtn = fb.SideButton(QStringLiteral("CariAraBtn"), QStringLiteral("F12-Cari Ara"));
    YeniCariBtn = fb.SideButton(QStringLiteral("YeniCariBtn"), QStringLiteral("F9-Yeni Cari"));
    for (QPushButton* b : {CariAraBtn, YeniCariBtn})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 24);
    QHBoxLayout* codeRow = TFormBuilder::Line({LMDDBEdit1, CariAraBtn, YeniCariBtn});
    AdiEdit = fb.Edit(QStringLiteral("AdiEdit"), QStringLiteral("ADI"), 50);
    SoyadiEdit = fb.Edit(QStringLiteral("SoyadiEdit"), QStringLiteral("SOYADI"), 30);
    TelefonEdit = fb.Edit(QStringLiteral("TelefonEdit"), QStringLiteral("TELEFON"), 15);
    AdresMemo = fb.Memo(QStringLiteral("AdresMemo"), QStringLiteral("ADRES"));
    AdresMemo->setFixedHeight(64);

    // Four digits, to match the zero-padded four-character text that ShowCounter displays.
    ServisSayisiLed = new QLCDNumber(4, Body);
    ServisSayisiLed->setObjectName(QStringLiteral("ServisSayisiLed"));
    StyleCounter(ServisSayisiLed);
    SonTarihEdit = fb.Edit(QStringLiteral("SonTarihEdit"), QStringLiteral("SON_TARIH"));
    KayitZamaniEdit = fb.Edit(QStringLiteral("KayitZamaniEdit"), QStringLiteral("KAYIT_ZAMANI"));
    // Both inputs are read-only and sized to fit a full date-and-time string in the sample
    // pattern, plus 16 pixels.
    for (TDBEdit* e : {SonTarihEdit, KayitZamaniEdit}) {
        TFormBuilder::ReadOnlyInput(e);
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 16);
    }

    // Choices come from the SORUN column of DM->SorunTB. AfterOpen opens that table, and
    // SorunTanimBtnClick reopens it so a newly defined problem appears.
    SorunCombo = fb.Combo(QStringLiteral("SorunCombo"), QStringLiteral("SORUN"), DM->SorunTB, QStringLiteral("SORUN"));
    SorunTanimBtn =
        fb.SmallButton(QStringLiteral("SorunTanimBtn"), QStringLiteral("+"), QStringLiteral("Yeni Sorun Tanımla"));
    QHBoxLayout* sorunRow = TFormBuilder::Line({SorunCombo, SorunTanimBtn});
    SaatEdit = fb.Edit(QStringLiteral("SaatEdit"), QStringLiteral("SAAT"), 5);
    SaatEdit->setMaximumWidth(80);
    ElemanEdit = fb.Edit(QStringLiteral("ElemanEdit"), QStringLiteral("SERVIS_ELAMANI"), 152);
    // Read-only because staff are only set through the selection dialog, opened by the "..."
    // button or by the keys in HandleKey.
    ElemanEdit->setReadOnly(true);
    ElemanEdit->setToolTip(QStringLiteral("Boşluk - Servis Elemanlarını Seç"));
    ElemanSecBtn = fb.SmallButton(QStringLiteral("ElemanSecBtn"), QStringLiteral("..."),
                                  QStringLiteral("Servis Elemanlarını Seç"));
    ElemanTanimBtn = fb.SmallButton(QStringLiteral("ElemanTanimBtn"), QStringLiteral("+"),
                                    QStringLiteral("Yeni Servis Elemanı Tanımla"));
    QHBoxLayout* elemanRow = TFormBuilder::Line({ElemanEdit, ElemanSecBtn, ElemanTanimBtn});
    SonucMemo = fb.Memo(QStringLiteral("SonucMemo"), QStringLiteral("SONUC"), 150);
    SonucMemo->setFixedHeight(48);
    AciklamaMemo = fb.Memo(QStringLiteral("AciklamaMemo"), QStringLiteral("ACIKLAMA"));
    AciklamaMemo->setFixedHeight(48);
    // Captions and codes are built in the same order from ChoosableCallStates, so option i stores
    // code i in DURUM.
    QStringList stateCaptions;
    QVariantList stateCodes;
    for (codes::CallState state : codes::ChoosableCallStates()) {
        stateCaptions << codes::CallStateCaption(state);
        stateCodes << codes::CallStateCode(state);
    }
    DurumGroup = fb.Options(QStringLiteral("DurumGroup"), QStringLiteral("Servis Durumu"), QStringLiteral("DURUM"),
                            stateCaptions, 5, stateCodes);
    EkleyenEdit = fb.Edit(QStringLiteral("EkleyenEdit"), QStringLiteral("SERVIS_EKLEYEN"), 30);
    // Tab leaves the memos here.
    for (TDBMemo* m : {AdresMemo, SonucMemo, AciklamaMemo})
        m->setTabChangesFocus(true);

    const Qt::Alignment top = Qt::AlignRight | Qt::AlignTop;
    // r counts the rows of the left column and q those of the right column. Both start at 0, so
    // the two columns share grid rows side by side.
    int r = 0;
    TFormBuilder::Row(fields, r++, fb.Caption(QStringLiteral("Cari Kodu : ")), codeRow);
    TFormBuilder::Row(fields, r++, fb.Caption(QStringLiteral("Adı / Firma : ")), AdiEdit);
    TFormBuilder::Row(fields, r++, fb.Caption(QStringLiteral("Soyadı : ")), SoyadiEdit);
    TFormBuilder::Row(fields, r++, fb.Caption(QStringLiteral("Telefon : ")), TelefonEdit);
    TFormBuilder::Row(fields, r++, fb.Caption(QStringLiteral("Adres : "), QString(), top), AdresMemo);
    auto* stats = new QHBoxLayout;
    stats->setSpacing(6);
    auto* countCaption = new QLabel(QStringLiteral("Önceki Servis\nÇağrısı"), Body);
    countCaption->setAlignment(Qt::AlignCenter);
    stats->addWidget(countCaption);
    stats->addWidget(ServisSayisiLed);
    stats->addSpacing(10);
    stats->addWidget(new QLabel(QStringLiteral("Önceki Ser.Tar. : "), Body));
    stats->addWidget(SonTarihEdit, 1);
    // With no caption, the previous-call count and last-date strip takes only the input cell of
    // its row.
    TFormBuilder::Row(fields, r++, nullptr, stats);
    TFormBuilder::Row(fields, r++, fb.Caption(QStringLiteral("Kayıt Zamanı : ")), KayitZamaniEdit);

    int q = 0;
    // Passing 2 as the start column puts the right-hand rows in grid columns 2 and 3.
    TFormBuilder::Row(fields, q++, fb.Caption(QStringLiteral("Sorun : ")), sorunRow, 2);
    TFormBuilder::Row(fields, q++, fb.Caption(QStringLiteral("Gidilecek Saat : ")), SaatEdit, 2, 1, Qt::AlignLeft);
    TFormBuilder::Row(fields, q++, fb.Caption(QStringLiteral("Servis Elemanı : ")), elemanRow, 2);
    TFormBuilder::Row(fields, q++, fb.Caption(QStringLiteral("Sonuç : "), QString(), top), SonucMemo, 2);
    TFormBuilder::Row(fields, q++, fb.Caption(QStringLiteral("Açıklama : "), QString(), top), AciklamaMemo, 2);
    // The state options sit at column 2 and span two columns with no caption, since the group
    // shows its own title.
    fields->addWidget(DurumGroup, q++, 2, 1, 2);
    TFormBuilder::Row(fields, q++, fb.Caption(QStringLiteral("Servisi Ekleyen : ")), EkleyenEdit, 2);
    // Only the input columns 1 and 3 grow with the window, and the right-hand caption column stays
    // at least 110 pixels wide.
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    fields->setColumnMinimumWidth(2, 110);
    body->addLayout(fields);

    // The list of the day's calls.
    auto* listHead = new QHBoxLayout;
    auto* heading = new QLabel(QStringLiteral("İŞLEM TARİHİ SERVİS LİSTESİ"), Body);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; color: #183e70;"));
    listHead->addWidget(heading);
    listHead->addStretch(1);
    listHead->addWidget(new QLabel(QStringLiteral("Renk Açıklamaları : "), Body));
    using codes::CallState;
    // The legend uses the same StateBackground lookup as the list rows, so the two always agree.
    // Bekliyor, the state new calls start in, is not among the five listed.
    for (CallState state :
         {CallState::Iptal, CallState::Tamam, CallState::Devredildi, CallState::Olumsuz, CallState::Servisde}) {
        const QString durum = codes::CallStateCode(state);
        auto* l = new QLabel(codes::CallStateCaption(state), Body);
        l->setObjectName(QStringLiteral("Legend") + durum);
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(78);
        l->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #9aa7b5; padding: 2px 6px;")
                             .arg(StateBackground(durum).name()));
        listHead->addWidget(l);
    }
    body->addLayout(listHead);

    RxDBGrid1 = new TDBGrid(Body);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    // Each column gives a field name, a header caption and a width in pixels.
    RxDBGrid1->Bind(ds, {GridColumn{QStringLiteral("ADI"), QStringLiteral("ADI"), 150},
                         GridColumn{QStringLiteral("SOYADI"), QStringLiteral("SOYADI"), 120},
                         GridColumn{QStringLiteral("TELEFON"), QStringLiteral("TELEFON"), 110},
                         GridColumn{QStringLiteral("SORUN"), QStringLiteral("SORUN"), 170},
                         GridColumn{QStringLiteral("SERVIS_ELAMANI"), QStringLiteral("SERVİS ELAMANI"), 200},
                         GridColumn{QStringLiteral("SONUC"), QStringLiteral("SONUÇ"), 200}});
    RxDBGrid1->setShowGrid(true);
    RxDBGrid1->setMinimumHeight(150);
    RxDBGrid1->setFocusPolicy(Qt::ClickFocus);
    // The row index is used directly as a ServisTB cell row, so the colour follows each row's own
    // DURUM. A table without a DURUM field colours every row as it would an empty code.
    RxDBGrid1->Model()->RowColors = [](int row, bool selected, QColor& bg, QColor& fg) {
        TDataSet* t = DM->ServisTB;
        const TField* f = t->FindField(QStringLiteral("DURUM"));
        const QString durum = f ? t->CellValue(row, f->Index()).toString() : QString();
        StateRowColors(durum, selected, bg, fg);
    };
    body->addWidget(RxDBGrid1, 1);

    // The first item gets its text in DateEdit1Change, which puts the next day's date in it.
    // DevirBilgiItem is a disabled line whose text ShowPopupMenu fills in before each popup.
    PopupMenu1 = new QMenu(this);
    YarinaDevretItem =
        PopupMenu1->addAction(QString(), this, [this] { Msg::Guard([this] { YarinaDevretItemClick(); }); });
    PopupMenu1->addSeparator();
    TariheDevretItem = PopupMenu1->addAction(QStringLiteral("Bu Servisi Tarihe Devret"), this,
                                             [this] { Msg::Guard([this] { TariheDevretItemClick(); }); });
    PopupMenu1->addSeparator();
    DevirBilgiItem = PopupMenu1->addAction(QStringLiteral("Devreden Tarih : "));
    DevirBilgiItem->setEnabled(false);
    RxDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RxDBGrid1, &QWidget::customContextMenuRequested, this, &TServisForm::ShowPopupMenu);

    // Entry order.
    QWidget* order[] = {DateEdit1->Edit, LMDDBEdit1, AdiEdit,    SoyadiEdit, TelefonEdit, AdresMemo,
                        SorunCombo,      SaatEdit,   ElemanEdit, SonucMemo,  AciklamaMemo};
    // Chains each input to the next. The memos pass Tab on (set above), so the chain is not
    // trapped inside them.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    QWidget* last = AciklamaMemo;
    // After the last memo, Tab walks through each state option button and ends on EkleyenEdit.
    for (QAbstractButton* b : DurumGroup->Buttons()) {
        setTabOrder(last, b);
        last = b;
    }
    setTabOrder(last, EkleyenEdit);

    // Commands of the controls.
    connect(GeriBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { GeriBtnClick(); }); });
    connect(IleriBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { IleriBtnClick(); }); });
    // This fires on every keystroke. DateEdit1Change ignores text that is not yet complete, so
    // only a full date reloads the list.
    connect(DateEdit1->Edit, &QLineEdit::textChanged, this, [this] { Msg::Guard([this] { DateEdit1Change(); }); });
    // A date picked from the calendar is written as text, which reaches the reload through the
    // textChanged connection above.
    connect(DateEdit1, &TDateEdit::DatePicked, this, [this](const QDate& d) { DateEdit1->SetDate(d); });
    // The code lookup on leaving the input is skipped while skipCodeExit_ is set. CariAraBtnClick
    // sets it only while it moves focus itself.
    LMDDBEdit1->OnExit = [this] {
        if (!skipCodeExit_)
            LMDDBEdit1Exit();
    };
    // Only the Edit state is cancelled. In Insert state typing goes on, and LMDDBEdit1Exit looks
    // the code up.
    connect(LMDDBEdit1, &QLineEdit::textEdited, this, [this] {
        // The code of a saved call cannot change here: the edit ends at once.
        if (DM->ServisTB->State() == DSState::Edit)
            DM->ServisTB->Cancel();
    });
    connect(CariAraBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { CariAraBtnClick(); }); });
    connect(YeniCariBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { YeniCariBtnClick(); }); });
    connect(SorunTanimBtn, &QToolButton::clicked, this, [this] { Msg::Guard([this] { SorunTanimBtnClick(); }); });
    connect(ElemanTanimBtn, &QToolButton::clicked, this, [this] { Msg::Guard([this] { ElemanTanimBtnClick(); }); });
    connect(ElemanSecBtn, &QToolButton::clicked, this, [this] { Msg::Guard([this] { ElemanSecBtnClick(); }); });
    // An empty field name or a change of SERVIS_SAYSIS refreshes the counter, and edits to any
    // other field leave it alone.
    connect(ds, &TDataSource::DataChange, this, [this](const QString& f) {
        if (f.isEmpty() || f == QLatin1String("SERVIS_SAYSIS"))
            ShowCounter();
    });
    BindKey(Qt::Key_F9, YeniCariBtn);
    BindKey(Qt::Key_F12, CariAraBtn);
    // "Kontrol" and the output menu of "Rapor" by keys as well.
    BindKey(Qt::Key_F7, RaporBtn);
    BindKey(Qt::Key_F8, KontrolBTN);
    RaporBtn->setToolTip(QStringLiteral("F7 - Rapor"));

    FirstInput = LMDDBEdit1;
    resize(1000, 690);
    // On a screen hardly larger than the window (1024 x 768, 1366 x 768) it
    // opens maximised instead of leaving slivers of the main window around
    // it; a kept placement still decides over this.
    if (QScreen* sc = screen()) {
        const QSize room = sc->availableGeometry().size();
        // Example: 1000 + 64 = 1064 is wider than a 1024-pixel screen, so the window opens
        // maximised. On 1366 x 768 the width fits, but 690 + 64 = 754 exceeds any available height
        // below that, such as 728 with a taskbar.
        const int margin = 64; // the window frame and a visible edge around it
        if (width() + margin > room.width() || height() + margin > room.height())
            setWindowState(windowState() | Qt::WindowMaximized);
    }
}

// The hooks are lambdas capturing this, so leaving them on the shared table would call into a
// destroyed window. The DM check covers the data module already being gone.
TServisForm::~TServisForm()
{
    // Never leave the window's hooks on the shared table.
    if (DM) {
        DM->ServisTB->AfterInsert = nullptr;
        DM->ServisTB->BeforePost = nullptr;
    }
}

QString TServisForm::WorkDateText() const
{
    // Gives the text form used in the TARIH filter and in report titles. An invalid workDate_
    // gives an empty string.
    return workDate_.toString(QStringLiteral("dd.MM.yyyy"));
}

void TServisForm::ShowCounter()
{
    TDataSet* t = DM->ServisTB;
    const TField* f = t->Active() ? t->FindField(QStringLiteral("SERVIS_SAYSIS")) : nullptr;
    // The value is zero-padded to four digits, so 7 shows as 0007. A closed table or a missing
    // field shows 0000.
    ServisSayisiLed->display(QStringLiteral("%1").arg(f ? f->AsInteger() : 0, 4, 10, QLatin1Char('0')));
}

// ---------------------------------------------------------------- showing

void TServisForm::BeforeOpen()
{
    // The hooks are set before the table opens, so every insert and post from the start gets the
    // defaults and the customer count.
    TIBTable* t = DM->ServisTB;
    t->AfterInsert = [this](TDataSet* ds) { ServisTBAfterInsert(ds); };
    t->BeforePost = [this](TDataSet* ds) { ServisTBBeforePost(ds); };
    // The table opens on today's calls, never on the whole history.
    workDate_ = QDate::currentDate();
    // The filter has the form TARIH='dd.MM.yyyy', the same text WorkDateText and DateEdit1Change
    // produce.
    t->Filter = QStringLiteral("TARIH='") + WorkDateText() + QStringLiteral("'");
    t->Filtered = true;
}

void TServisForm::AfterOpen()
{
    // The lookup tables behind the problem combo and the staff selection are opened once the main
    // table is up.
    DM->SorunTB->Open();
    DM->SonucTB->Open();
    DM->ElamanTB->Open();
    setWindowTitle(ApplicationCaption());
    // Reloads even when the input already shows today's text, through the branch in SetWorkDate.
    SetWorkDate(QDate::currentDate());
    // The quiet check, once the window is on the screen.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            return;
        QuietCheck = QStringLiteral("1");
        Msg::Guard([this] { UnfinishedCallCheck(WorkDateText(), this); });
        QuietCheck.clear();
    });
}

// Undoes BeforeOpen and AfterOpen: it closes the customer query and the lookup tables and clears
// the table hooks.
void TServisForm::FormClose()
{
    DM->CariQR->Close();
    DM->ServisTB->AfterInsert = nullptr;
    DM->ServisTB->BeforePost = nullptr;
    DM->SorunTB->Close();
    DM->SonucTB->Close();
    DM->ElamanTB->Close();
}

// While browsing, the list, navigator and Kontrol can be used. While editing, the new-customer
// button can. Customer search is enabled only in Insert state, the same condition CariAraBtnClick
// checks.
void TServisForm::UpdateEnabling(bool browsing)
{
    KontrolBTN->setEnabled(browsing);
    if (Navigator)
        Navigator->setEnabled(browsing);
    RxDBGrid1->setEnabled(browsing);
    YeniCariBtn->setEnabled(!browsing);
    CariAraBtn->setEnabled(DM->ServisTB->State() == DSState::Insert);
}

// -------------------------------------------------------------- work date

void TServisForm::SetWorkDate(const QDate& date)
{
    const QString text = date.toString(QStringLiteral("dd.MM.yyyy"));
    if (DateEdit1->Text() == text) {
        // Same text: no change signal, re-query all the same.
        lastDateText_.clear();
        DateEdit1Change();
    } else {
        // Different text: the change signal of DateEdit1->Edit then runs DateEdit1Change.
        DateEdit1->SetText(text);
    }
}

void TServisForm::DateEdit1Change()
{
    // Spaces are removed before the length check, so only a complete dd.MM.yyyy text of 10
    // characters goes on. An input with the year half typed compacts to 8 characters and is
    // ignored silently.
    const QString shown = DateEdit1->Text();
    QString compact = shown.trimmed();
    compact.remove(QLatin1Char(' '));
    if (compact.size() != 10)
        return; // still being typed
    if (!IsValidDateTime(shown)) {
        Msg::Warning(QStringLiteral("Girilen Tarih Geçersiz..."), Msg::kBangCaptionTight);
        return;
    }
    const QDate d = QDate::fromString(shown.trimmed(), QStringLiteral("dd.MM.yyyy"));
    workDate_ = d;
    // The heading is built from the day digits, the Turkish month name, the four year digits
    // (characters 6 to 9) and the Turkish day name.
    TarLabel->setText(shown.left(2) + QLatin1Char(' ') + MonthNameTr(MonthOfDate(d), false) + QLatin1Char(' ') +
                      shown.mid(6, 4) + QStringLiteral(" - ") + DayNameTr(d, true));
    // Re-query: an unsaved call is dropped without a question.
    TIBTable* t = DM->ServisTB;
    // The table is closed, refiltered and reopened so the new filter takes effect. This also drops
    // any pending insert or edit.
    t->Close();
    t->Filter = QStringLiteral("TARIH='") + shown.trimmed() + QStringLiteral("'");
    t->Filtered = true;
    t->Open();
    // The carry-over item always names the day after the newly shown date, matching what
    // YarinaDevretItemClick uses.
    YarinaDevretItem->setText(QStringLiteral("Bu Servisi ") + d.addDays(1).toString(QStringLiteral("dd.MM.yyyy")) +
                              QStringLiteral(" Tarihine Devret"));
    lastDateText_ = shown;
}

void TServisForm::GeriBtnClick()
{
    // Steps back from the shown date, or from today when no valid date has been set.
    SetWorkDate((workDate_.isValid() ? workDate_ : QDate::currentDate()).addDays(-1));
}

void TServisForm::IleriBtnClick()
{
    SetWorkDate((workDate_.isValid() ? workDate_ : QDate::currentDate()).addDays(1));
}

// --------------------------------------------------------------- the call

void TServisForm::YeniBtnClick()
{
    // AfterInsert stamps TARIH from workDate_, so a new call is refused while the date text is not
    // a real date.
    if (!IsValidDateTime(DateEdit1->Text())) {
        Msg::Information(QStringLiteral("Yani Kayıt Yapmadan Önce Geçerli Bir Tarih Giriniz.."),
                         Msg::kBangCaptionTight);
        return;
    }
    LMDDBEdit1->setFocus();
    DM->ServisTB->Append();
    LMDDBEdit1->setFocus();
}

void TServisForm::ServisTBAfterInsert(TDataSet* ds)
{
    // TARIH takes the shown work date, not today. KAYIT_ZAMANI takes the moment of insert, and
    // DURUM starts as Bekliyor.
    ds->FieldByName(QStringLiteral("TARIH"))->SetValue(workDate_);
    ds->FieldByName(QStringLiteral("KAYIT_ZAMANI"))->SetValue(QDateTime::currentDateTime());
    ds->FieldByName(QStringLiteral("DURUM"))->SetAsString(codes::CallStateCode(codes::CallState::Bekliyor));
}

void TServisForm::ServisTBBeforePost(TDataSet* ds)
{
    // Only new calls update the customer's count and last date. Posting an edited call leaves them
    // alone.
    if (ds->State() != DSState::Insert)
        return;
    // The customer's count and last call date move with the new call, in the
    // same unit (see KaydetBtnClick).
    CountNewCall(DM->ServisQR, ds->FieldByName(QStringLiteral("CARI_ID"))->Value(), workDate_);
}

bool TServisForm::SaveCheck()
{
    // The check reads the input's text, so an empty code blocks the save before any field rule is
    // looked at.
    if (LMDDBEdit1->text().isEmpty()) {
        Msg::Warning(QStringLiteral("Cari Kodu Boş Geçilemez.."), Msg::kBangCaptionTight);
        return false;
    }
    LMDDBEdit1->setFocus();
    TDataSet* t = DM->ServisTB;
    // A call marked Tamam must have a result text, and every other state may be saved with SONUC
    // empty.
    if (codes::CallStateOf(t->FieldByName(QStringLiteral("DURUM"))->AsString()) == codes::CallState::Tamam &&
        t->FieldByName(QStringLiteral("SONUC"))->AsString().isEmpty()) {
        Msg::Information(QStringLiteral("Servis Durumu Tamam olarak işaretlendiğinden Sonuç yazmalısınız.."),
                         Msg::kBangCaption);
        return false;
    }
    return true;
}

void TServisForm::KaydetBtnClick()
{
    TDataSet* t = DM->ServisTB;
    // With nothing being inserted or edited there is nothing to post.
    if (!t->Editing())
        return;
    // Field values are taken from the inputs first, so SaveCheck reads DURUM and SONUC as the user
    // last set them.
    t->UpdateRecord();
    if (!SaveCheck())
        return;
    // The call and the customer's statistics are written and committed
    // together. Another workstation briefly holding the customer's row makes
    // the save wait a moment and try again.
    for (int attempt = 0;; ++attempt) {
        try {
            // BeforePost runs inside this unit, so CountNewCall's update is committed or rolled
            // back together with the call.
            DM->RunAsUnit([t] { t->Post(); });
            return;
        } catch (const fb::Error& e) {
            if (!e.lockConflict() || attempt >= 20)
                throw;
        }
        QThread::msleep(50);
    }
}

// ---------------------------------------------------------------- customer

void TServisForm::LMDDBEdit1Exit()
{
    // Codes are only looked up for a new call, never for a saved one.
    if (DM->ServisTB->State() != DSState::Insert)
        return;
    // The typed code is quoted with QuotedStr before it goes into the SQL condition.
    if (FillCustomer(QStringLiteral("CARI_KODU=") + QuotedStr(LMDDBEdit1->text())))
        return;
    // If no customer has this code, the user may open a customer card. Either way focus returns to
    // the code input.
    if (Msg::Question(QStringLiteral("Aranan Kodda Cari Bulunamadı.. Cari Kartı Açılsın mı?"),
                      Msg::kQuestionCaptionTight))
        YeniCariBtnClick();
    LMDDBEdit1->setFocus();
}

// The condition is appended to a SELECT on CARI. The first matching row fills the call's customer
// fields. With no match the query is closed and false is returned, leaving the call untouched.
bool TServisForm::FillCustomer(const QString& condition)
{
    TDataSet* t = DM->ServisTB;
    TIBQuery* q = DM->CariQR;
    if (q->Active())
        q->Close();
    q->SetSQL(QStringLiteral("SELECT * FROM CARI WHERE ") + condition);
    q->Open();
    if (q->RecordCount() == 0) {
        q->Close();
        return false;
    }
    q->First();
    // The code is written only when it differs, as when the customer was found by its OTOMATIK key
    // from the search dialog.
    if (t->FieldByName(QStringLiteral("CARI_KODU"))->AsString() !=
        q->FieldByName(QStringLiteral("CARI_KODU"))->AsString())
        t->FieldByName(QStringLiteral("CARI_KODU"))
            ->SetAsString(q->FieldByName(QStringLiteral("CARI_KODU"))->AsString());
    // CARI_ID takes the customer's OTOMATIK key, the value BeforePost passes to CountNewCall.
    t->FieldByName(QStringLiteral("CARI_ID"))->SetAsInteger(q->FieldByName(QStringLiteral("OTOMATIK"))->AsInteger());
    t->FieldByName(QStringLiteral("ADI"))->SetAsString(q->FieldByName(QStringLiteral("ADI"))->AsString());
    t->FieldByName(QStringLiteral("SOYADI"))->SetAsString(q->FieldByName(QStringLiteral("SOYADI"))->AsString());
    t->FieldByName(QStringLiteral("TELEFON"))->SetAsString(q->FieldByName(QStringLiteral("TELEFON"))->AsString());
    t->FieldByName(QStringLiteral("ADRES"))->SetAsString(q->FieldByName(QStringLiteral("ADRES"))->AsString());
    // The customer's SERVIS_SAYISI goes into the call's SERVIS_SAYSIS field, and that change
    // refreshes the counter through the DataChange connection.
    t->FieldByName(QStringLiteral("SERVIS_SAYSIS"))
        ->SetAsInteger(q->FieldByName(QStringLiteral("SERVIS_SAYISI"))->AsInteger());
    // A customer with no valid last date gets a fixed fallback date at midnight instead of an
    // empty value.
    const QDateTime last = q->FieldByName(QStringLiteral("SON_TARIH"))->AsDateTime();
    t->FieldByName(QStringLiteral("SON_TARIH"))
        ->SetValue(last.isValid() ? last : QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    return true;
}

void TServisForm::CariAraBtnClick()
{
    if (DM->ServisTB->State() != DSState::Insert)
        return;
    {
        // The search dialog is scoped so it is destroyed before focus and the chosen customer are
        // handled.
        TCariAraForm f(this);
        f.exec();
    }
    // The window takes the keyboard back at once, whatever the window manager
    // does.
    activateWindow();
    // An empty ChosenCustomerId means nothing was chosen. The state is checked again because the
    // call may have left Insert while the dialog was open.
    if (ChosenCustomerId.isEmpty() || DM->ServisTB->State() != DSState::Insert)
        return;
    // The chosen customer fills the call at once, by its key; moving on to
    // the name is then no leaving of the code that would look it up again.
    if (!FillCustomer(QStringLiteral("OTOMATIK=") + QString::number(ChosenCustomerId.toInt())))
        return;
    // The flag is set only around the focus move, so only that one exit skips the code lookup.
    skipCodeExit_ = true;
    AdiEdit->setFocus(Qt::OtherFocusReason);
    skipCodeExit_ = false;
}

void TServisForm::YeniCariBtnClick()
{
    if (!DM->ServisTB->Editing())
        return;
    const QString code = LMDDBEdit1->text();
    // The typed code, or a fixed marker when the code input is empty, goes to the customer card
    // through NewCustomerRequest.
    NewCustomerRequest = code.isEmpty() ? QStringLiteral("SERVİS") : code;
    TCariForm f(this);
    f.exec();
}

// ------------------------------------------------------------ other lists

void TServisForm::SorunTanimBtnClick()
{
    // The marker is set before the definition dialog runs, and the problem table is reopened
    // afterwards for the combo.
    NewProblemRequest = QStringLiteral("SERVIS");
    {
        TSorunForm f(this);
        f.exec();
    }
    DM->SorunTB->Open();
}

void TServisForm::ElemanTanimBtnClick()
{
    // Same pattern as SorunTanimBtnClick, here for staff, reopening ElamanTB for the selection
    // dialog.
    NewStaffRequest = QStringLiteral("SERVIS");
    {
        TElemanForm f(this);
        f.exec();
    }
    DM->ElamanTB->Open();
}

bool TServisForm::HandleKey(QWidget* receiver, QKeyEvent* e)
{
    // The list's pop-up menu from the keyboard (the menu key, or Shift+F10)
    // opens on the current call, not on whichever row the pointer is over.
    if (e->type() == QEvent::KeyPress && (receiver == RxDBGrid1 || receiver == RxDBGrid1->viewport())) {
        // The keypad flag is masked off, so a key counts the same whether or not it came from the
        // keypad.
        const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        if ((e->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
            (e->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
            const QRect row = RxDBGrid1->visualRect(RxDBGrid1->currentIndex());
            // With no current row, the menu opens at the list's top-left corner.
            ShowPopupMenu(row.isValid() ? row.center() : QPoint(0, 0));
            return true;
        }
    }
    // The staff field is only filled through the staff selection: Space or
    // Alt+Down on it opens the selection, as its "..." button does.
    if (e->type() == QEvent::KeyPress && receiver == ElemanEdit) {
        const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        if ((e->key() == Qt::Key_Space && mods == Qt::NoModifier) ||
            (e->key() == Qt::Key_Down && mods == Qt::AltModifier)) {
            Msg::Guard([this] { ElemanSecBtnClick(); });
            return true;
        }
    }
    // Every other key goes to the base form's handling.
    return TRecordForm::HandleKey(receiver, e);
}

void TServisForm::ElemanSecBtnClick()
{
    // The dialog gets the staff table and the call's current SERVIS_ELAMANI text. An empty string
    // is passed when the field is missing.
    TElemanSecForm f(this);
    TDataSet* t = DM->ServisTB;
    const TField* field = t->FindField(QStringLiteral("SERVIS_ELAMANI"));
    f.Fill(DM->ElamanTB, field ? field->AsString() : QString());
    f.exec();
}

// -------------------------------------------------------------- carry-over

void TServisForm::KontrolBTNClick()
{
    // A date that is not complete and real runs no statement.
    if (!IsValidDateTime(DateEdit1->Text())) {
        Msg::Warning(QStringLiteral("Girilen Tarih Geçersiz..."), Msg::kBangCaptionTight);
        return;
    }
    // The trimmed text is passed, the same dd.MM.yyyy form the quiet check at opening uses.
    UnfinishedCallCheck(DateEdit1->Text().trimmed(), this);
}

void TServisForm::ShowPopupMenu(const QPoint& pos)
{
    // A disabled list, as during editing, gets no menu.
    if (!RxDBGrid1->isEnabled())
        return;
    const QModelIndex idx = RxDBGrid1->indexAt(pos);
    // The row under the pointer becomes current before the menu opens. RecNo counts from 1 and
    // model rows from 0, so row 2 maps to RecNo 3.
    if (idx.isValid() && DM->ServisTB->RecNo() != idx.row() + 1)
        Msg::Guard([&] { DM->ServisTB->SetRecNo(idx.row() + 1); });
    TDataSet* t = DM->ServisTB;
    QString when;
    if (t->Active() && t->RecordCount() > 0) {
        // An empty or invalid DEVIR_TARIHI leaves the line with only its caption.
        const QDateTime d = t->FieldByName(QStringLiteral("DEVIR_TARIHI"))->AsDateTime();
        if (d.isValid())
            when = d.toString(QStringLiteral("dd.MM.yyyy"));
    }
    DevirBilgiItem->setText(QStringLiteral("Devredildiği Tarih : ") + when);
    PopupMenu1->popup(RxDBGrid1->viewport()->mapToGlobal(pos));
}

void TServisForm::CarryOverCurrent(const QDate& target, const QString& shownDate)
{
    // Nothing moves unless the user confirms the target date as shown.
    if (!ConfirmCarryOver(shownDate))
        return;
    CarryOverTableRow(DM->ServisTB, target);
}

bool TServisForm::CurrentCallCarriable()
{
    TDataSet* t = DM->ServisTB;
    // Carrying over needs an open, non-empty table with no pending edit. A state whose code yields
    // a refusal text shows that text and stops.
    if (!t->Active() || t->RecordCount() == 0 || t->Editing())
        return false;
    const QString no = codes::CarryOverRefusalOf(t->FieldByName(QStringLiteral("DURUM"))->AsString());
    if (!no.isEmpty()) {
        Msg::Information(no, Msg::kBangCaption);
        return false;
    }
    return true;
}

void TServisForm::YarinaDevretItemClick()
{
    if (!CurrentCallCarriable())
        return;
    // The next day after the shown date, formatted exactly like the menu item's caption.
    const QDate d = workDate_.addDays(1);
    CarryOverCurrent(d, d.toString(QStringLiteral("dd.MM.yyyy")));
}

void TServisForm::TariheDevretItemClick()
{
    if (!CurrentCallCarriable())
        return;
    // An empty answer means the date dialog was cancelled.
    const QString text = AskCarryOverDate(workDate_, this);
    if (text.isEmpty())
        return;
    CarryOverCurrent(QDate::fromString(text, QStringLiteral("dd.MM.yyyy")), text);
}

// ----------------------------------------------------------------- output

std::function<QString(QWidget*, const QString&, const QString&, const QString&)> TServisForm::AskSaveFile =
    [](QWidget* parent, const QString& title, const QString& filter, const QString& suffix) {
        // A replaceable static hook. By default it shows a non-native save dialog with the given
        // default suffix and returns the first chosen path, or an empty string when cancelled.
        QFileDialog dlg(parent, title, QString(), filter);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(suffix);
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return QString();
        return dlg.selectedFiles().first();
    };

// A replaceable static hook that by default opens the written file with the desktop's handler for
// it.
std::function<void(const QString&)> TServisForm::OpenDocument = [](const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
};

// Field names paired with column titles, in the order the Excel sheet's columns are written.
const QList<QPair<QString, QString>> TServisForm::kExcelColumns = {
    {QStringLiteral("TARIH"), QStringLiteral("Tarih")},
    {QStringLiteral("CARI_KODU"), QStringLiteral("Cari Kodu")},
    {QStringLiteral("ADI"), QStringLiteral("Adı / Firma")},
    {QStringLiteral("SOYADI"), QStringLiteral("Soyadı")},
    {QStringLiteral("TELEFON"), QStringLiteral("Telefon")},
    {QStringLiteral("ADRES"), QStringLiteral("Adres")},
    {QStringLiteral("SORUN"), QStringLiteral("Sorun")},
    {QStringLiteral("SAAT"), QStringLiteral("Gidilecek Saat")},
    {QStringLiteral("SERVIS_ELAMANI"), QStringLiteral("Servis Elemanı")},
    {QStringLiteral("DURUM"), QStringLiteral("Servis Durumu")},
    {QStringLiteral("SONUC"), QStringLiteral("Sonuç")},
    {QStringLiteral("ACIKLAMA"), QStringLiteral("Açıklama")},
    {QStringLiteral("DEVIR_TARIHI"), QStringLiteral("Devir Tarihi")},
    {QStringLiteral("KAYIT_ZAMANI"), QStringLiteral("Kayıt Zamanı")},
    {QStringLiteral("SERVIS_EKLEYEN"), QStringLiteral("Servisi Ekleyen")}};

QString TServisForm::LayoutDir;

QString TServisForm::ReportLayoutPath()
{
    // With no LayoutDir set, the default layout location decides the path.
    if (LayoutDir.isEmpty())
        return LayoutFilePath(QStringLiteral("SRapor.frf"));
    return QDir(LayoutDir).filePath(QStringLiteral("SRapor.frf"));
}

bool TServisForm::ReportLayoutThere()
{
    const QString path = ReportLayoutPath();
    if (QFileInfo::exists(path))
        return true;
    // The warning shows the expected path with native separators.
    Msg::Warning(QStringLiteral("Rapor Dosyası Bulunamıyor..\n") + QDir::toNativeSeparators(path), Msg::kBangCaption);
    return false;
}

namespace {

QList<ReportDataSet> callList()
{
    // The report reads the whole filtered ServisTB, meaning the calls of the shown day.
    return {CallListData(QStringLiteral("frDBDataSet1"), DM->ServisTB)};
}

// The state by its caption; an unknown code as it is stored.
QString stateCaption(const QString& durum)
{
    const QString caption = codes::CallStateCaptionOf(durum);
    return caption.isEmpty() ? durum : caption;
}

} // namespace

void TServisForm::OnizlemeClick()
{
    if (!ReportLayoutThere())
        return;
    // The preview's title carries the shown work date.
    ShowReportPreview(ReportLayoutPath(), callList(), CallListVariables(workDate_),
                      QStringLiteral("Servis Listesi - ") + WorkDateText(), this);
}

void TServisForm::DuzenleClick()
{
    if (!ReportLayoutThere())
        return;
    DesignReport(ReportLayoutPath(), callList(), CallListVariables(workDate_), this);
}

void TServisForm::HtmlExportClick()
{
    // The target is asked for first. Cancelling ends the export before the layout check.
    const QString target = AskSaveFile(this, QStringLiteral("Html Olarak Kaydet"),
                                       QStringLiteral("Html Dosyalar (*.html)"), QStringLiteral("html"));
    if (target.isEmpty())
        return;
    if (!ReportLayoutThere())
        return;
    ExportReportHtml(ReportLayoutPath(), callList(), CallListVariables(workDate_), target);
}

void TServisForm::ExcelExportClick()
{
    const QString target = AskSaveFile(this, QStringLiteral("Excel Olarak Kaydet"),
                                       QStringLiteral("Excel Dosyası (*.xls)"), QStringLiteral("xls"));
    if (target.isEmpty())
        return;
    if (!ReportLayoutThere())
        return;
    // The rows of the list, in its order, with the call's columns a user
    // needs; the state by its caption.
    TDataSet* t = DM->ServisTB;
    QStringList titles;
    QList<int> fields;
    QList<XlsWriter::Kind> kinds;
    for (const auto& [field, title] : kExcelColumns) {
        titles << title;
        fields << t->FieldByName(field)->Index();
        // KAYIT_ZAMANI is written as text and every other column is left to the writer's Auto
        // kind.
        kinds << (field == QLatin1String("KAYIT_ZAMANI") ? XlsWriter::Kind::Text : XlsWriter::Kind::Auto);
    }
    XlsWriter w;
    w.addSheet(QStringLiteral("Servis Listesi"), titles, kinds);
    const int durum = t->FieldByName(QStringLiteral("DURUM"))->Index();
    // Rows are read by index from 0 to RecordCount - 1, so the sheet follows the list's order over
    // the filtered day.
    for (int r = 0; r < t->RecordCount(); ++r) {
        QVariantList row;
        for (int c : fields)
            row << (c == durum ? QVariant(stateCaption(t->CellValue(r, c).toString())) : t->CellValue(r, c));
        w.addRow(row);
    }
    w.save(target);
    // The written file is then opened through the OpenDocument hook.
    OpenDocument(target);
}
