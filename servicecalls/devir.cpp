/*
 * Carries waiting calls over to another day. UnfinishedCallCheck selects waiting calls dated
 * before the work date and opens TDevirForm over that query. The form's buttons pick a target,
 * which is today, tomorrow or a date asked through TDevirTarForm. CarryOverById then writes the
 * change inside one unit on Servis1Tb, which is opened filtered to one row and closed again on
 * every exit. The date dialog trades values with its caller through the globals CarryOverBaseDate
 * and CarryOverDateText. After each attempt the form reruns its query and closes itself once
 * nothing is left.
 */
#include "servicecalls/devir.h"

#include "common/core/codes.h"
#include "common/core/handover.h"
#include "common/core/utils.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/dbinputs.h"
#include "common/ui/messages.h"
#include "common/ui/placement.h"
#include "common/ui/recordform.h"
#include "data/dm.h"
#include "servicecalls/callrules.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString dateText(const QDate& d)
{
    // The dd.MM.yyyy pattern is the one TDevirTarForm::showEvent and TariheBtnClick parse back
    // with QDate::fromString, so all three must keep the same pattern.
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// Servis1Tb over one row (or none): the whole table is never read for a
// single carry-over.
void openServis1(int otomatik)
{
    TIBTable* t = DM->Servis1Tb;
    // The table is closed first so that the new filter applies when it opens again.
    t->Close();
    t->Filter = QStringLiteral("OTOMATIK=%1").arg(otomatik);
    t->Filtered = true;
    t->Open();
}

void closeServis1()
{
    TIBTable* t = DM->Servis1Tb;
    // A row left in edit by a failure partway through a write is cancelled, so nothing
    // half-written stays pending when the table closes.
    if (t->Editing())
        t->Cancel();
    t->Close();
}

} // namespace

bool ConfirmCarryOver(const QString& shownDate)
{
    return Msg::Question(QStringLiteral("Bu Servisi ") + shownDate +
                             QStringLiteral(" tarihine devretmek istediğinizden Emin misiniz?"),
                         Msg::kQuestionCaption);
}

QString CarriedElsewhereText()
{
    return QStringLiteral("Bu servis siz bakarken başka bir bilgisayarda değiştirildi (belki devredildi); devir "
                          "yapılmadı. Liste yenilendi, servisin son durumuna bakıp yeniden deneyin.");
}

void CarryOverTableRow(TDataSet* servisTB, const QDate& target)
{
    // The copied values are read once from the current row before the unit starts. WriteCarryOver
    // then changes only DURUM and DEVIR_TARIHI of the source.
    const QVariantMap source = CarryOverValues(servisTB);
    try {
        // The copy goes through Servis1Tb, which carries no before-save
        // handler, so the customer's statistics stay as they are.
        DM->RunAsUnit([&] {
            // The id -1 is used only to open the table for Append; no existing row of it is used
            // here.
            openServis1(-1);
            WriteCarryOver(servisTB, DM->Servis1Tb, source, target);
            closeServis1();
        });
    } catch (const RowChangedError&) {
        // Carried (or otherwise changed) elsewhere since the list was read.
        closeServis1();
        if (servisTB->Editing())
            servisTB->Cancel();
        servisTB->Refresh();
        throw DataSetError(CarriedElsewhereText());
    } catch (...) {
        // Nothing of the carry-over stays: show the call as it is stored.
        closeServis1();
        if (servisTB->Editing())
            servisTB->Cancel();
        servisTB->Refresh();
        throw;
    }
    // This point is reached only when the unit returned normally, and the refresh shows the posted
    // DURUM and DEVIR_TARIHI.
    servisTB->Refresh();
}

bool CarryOverById(int otomatik, const QVariantMap& source, const QDate& target, const QVariant& seenVersion)
{
    // The lambda can only end with a plain return, so it reports its outcome through these two
    // flags, which are read after RunAsUnit.
    bool found = false;
    bool changed = false;
    try {
        DM->RunAsUnit([&] {
            openServis1(otomatik);
            TIBTable* t = DM->Servis1Tb;
            // When no row is found, the unit ends without a write and found stays false.
            if (!t->Locate(QStringLiteral("OTOMATIK"), otomatik)) {
                closeServis1();
                return;
            }
            found = true;
            const QVariant now = t->RowVersion();
            // An invalid or null seenVersion skips the check. Otherwise any difference stops the
            // write: for example, if the list showed version 7 and the row now holds 8, changed is
            // set and nothing is written.
            if (seenVersion.isValid() && !seenVersion.isNull() && now != seenVersion) {
                changed = true;
                closeServis1();
                return;
            }
            // Source and copy are the same filtered table here, so the copy is appended right
            // after the source row is posted.
            WriteCarryOver(t, t, source, target);
            closeServis1();
        });
    } catch (const RowChangedError&) {
        closeServis1();
        throw DataSetError(CarriedElsewhereText());
    } catch (...) {
        closeServis1();
        throw;
    }
    // The error is raised only after RunAsUnit has returned, so the unit itself finishes without
    // an exception and with nothing written.
    if (changed)
        throw DataSetError(CarriedElsewhereText());
    return found;
}

void UnfinishedCallCheck(const QString& text, QWidget* parent)
{
    TIBQuery* q = DM->ServisQR;
    q->Close();
    // Only waiting calls dated strictly before the given text are selected, oldest first. The text
    // is placed into the statement as given, so it must be in a form the database compares as a
    // date.
    q->SetSQL(QStringLiteral("SELECT * FROM SERVIS WHERE TARIH<'") + text + QStringLiteral("'") +
              QStringLiteral(" and DURUM=") + QuotedStr(codes::CallStateCode(codes::CallState::Bekliyor)) +
              QStringLiteral(" ORDER BY TARIH"));
    try {
        q->Open();
        if (q->RecordCount() == 0) {
            // A non-empty QuietCheck suppresses the "none found" note, so the check can run
            // without a message when nothing is pending.
            if (QuietCheck.isEmpty())
                Msg::Information(QStringLiteral("Tamamlanmamış Servis Bulunamadı.."), Msg::kBangCaption);
        } else if (Msg::Question(QStringLiteral("Önceki Günlerden Tamamlanmamış Servisler Bulundu..\n"
                                                "Bu Servisleri Görmek ve Devretmek İstermisiniz ?"),
                                 Msg::kBangCaption)) {
            // The form works on ServisQR as it was opened here, so the query has to stay open
            // while the form runs.
            TDevirForm f(parent);
            f.exec();
        }
    } catch (...) {
        q->Close();
        // QuietCheck is cleared on every way out, so it silences one check only.
        QuietCheck.clear();
        throw;
    }
    q->Close();
    QuietCheck.clear();
}

QString AskCarryOverDate(const QDate& base, QWidget* parent)
{
    // The base reaches the dialog through this global, which showEvent reads. The answer comes
    // back in CarryOverDateText, which is empty unless Tamam accepted.
    CarryOverBaseDate = dateText(base);
    TDevirTarForm f(parent);
    f.exec();
    return CarryOverDateText;
}

// ------------------------------------------------------------ TDevirTarForm

TDevirTarForm::TDevirTarForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DevirTarForm"));
    setWindowTitle(QStringLiteral("Devir Tarihi"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 14, 16, 12);
    lay->setSpacing(12);
    auto* row = new QHBoxLayout;
    GeriBtn = new QPushButton(QStringLiteral("-"), this);
    DateEdit1 = new TDateEdit(this);
    // With its own button hidden, the date changes only by typing or by the - and + buttons.
    DateEdit1->Button->hide();
    IleriBtn = new QPushButton(QStringLiteral("+"), this);
    for (QPushButton* b : {GeriBtn, IleriBtn}) {
        b->setFixedWidth(32);
        b->setAutoDefault(false);
        // With NoFocus, clicking - or + leaves the focus in the date editor.
        b->setFocusPolicy(Qt::NoFocus);
    }
    row->addWidget(GeriBtn);
    row->addWidget(DateEdit1, 1);
    row->addWidget(IleriBtn);
    lay->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    VazgecBtn = new QPushButton(QStringLiteral("Vazgeç"), this);
    TamamBtn = new QPushButton(QStringLiteral("Tamam"), this);
    for (QPushButton* b : {VazgecBtn, TamamBtn})
        b->setAutoDefault(false);
    // Tamam is the only default button, so Enter in the date field confirms.
    TamamBtn->setDefault(true);
    buttons->addWidget(VazgecBtn);
    buttons->addWidget(TamamBtn);
    lay->addLayout(buttons);

    auto step = [this](int days) {
        const QDate d = DateEdit1->Date();
        // A typed text that doesn't make a valid date is left as it is rather than stepped.
        if (d.isValid())
            DateEdit1->SetDate(d.addDays(days));
    };
    connect(GeriBtn, &QPushButton::clicked, this, [step] { step(-1); });
    connect(IleriBtn, &QPushButton::clicked, this, [step] { step(1); });
    connect(TamamBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { TamamBtnClick(); }); });
    connect(VazgecBtn, &QPushButton::clicked, this, [this] { VazgecBtnClick(); });
    // The dialog hands a date back only through "Tamam".
    CarryOverDateText.clear();
}

void TDevirTarForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The answer is cleared again on every show, so a dialog that is shown again never hands back
    // an earlier date.
    CarryOverDateText.clear();
    base_ = QDate::fromString(CarryOverBaseDate, QStringLiteral("dd.MM.yyyy"));
    // The dialog proposes the day after the base, so a base of the 14th proposes the 15th. A base
    // that doesn't parse falls back to today.
    DateEdit1->SetDate(base_.isValid() ? base_.addDays(1) : QDate::currentDate());
    DateEdit1->Edit->setFocus();
    DateEdit1->Edit->selectAll();
}

void TDevirTarForm::TamamBtnClick()
{
    const QString text = DateEdit1->Text();
    if (!IsValidDateTime(text)) {
        Msg::Warning(QStringLiteral("Tarih Geçersiz.."), Msg::kBangCaption);
        return;
    }
    // The date must be strictly later than the base, so the base day itself is refused as well as
    // earlier ones.
    if (!(DateEdit1->Date() > base_)) {
        Msg::Warning(QStringLiteral("Devir Tarihi Servis Tarihi ile aynı veya küçük olamaz.."), Msg::kBangCaption);
        return;
    }
    // The trimmed text is what TariheBtnClick parses with the dd.MM.yyyy pattern.
    CarryOverDateText = text.trimmed();
    accept();
}

void TDevirTarForm::VazgecBtnClick()
{
    // The answer is cleared here too, so cancelling leaves AskCarryOverDate with an empty text.
    CarryOverDateText.clear();
    reject();
}

// --------------------------------------------------------------- TDevirForm

TDevirForm::TDevirForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DevirForm"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    TitleBand = new QLabel(QStringLiteral("Tamamlanmamış Servisler"), this);
    StyleTitleBand(TitleBand);
    lay->addWidget(TitleBand);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 10, 10, 10);
    body->setSpacing(8);
    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shows ServisQR's rows, and every carry-over button acts on the row that is current
    // in it.
    DBGrid1->Bind(DM->ServisQRDS,
                  {GridColumn{QStringLiteral("TARIH"), QStringLiteral("Tarih"), 90},
                   GridColumn{QStringLiteral("ADI"), QStringLiteral("Adı"), 150},
                   GridColumn{QStringLiteral("SOYADI"), QStringLiteral("Soyadı"), 120},
                   GridColumn{QStringLiteral("SORUN"), QStringLiteral("Sorun"), 170},
                   GridColumn{QStringLiteral("SONUC"), QStringLiteral("Sonuç"), 160},
                   GridColumn{QStringLiteral("SERVIS_ELAMANI"), QStringLiteral("Servis Elemanı"), 160}});
    body->addWidget(DBGrid1, 1);

    auto* buttons = new QHBoxLayout;
    BuguneBtn = new QPushButton(QStringLiteral("Bu Servisi Bugüne Devret"), this);
    YarinaBtn = new QPushButton(QStringLiteral("Bu Servisi Yarına Devret"), this);
    TariheBtn = new QPushButton(QStringLiteral("Bu Servisi Tarihe Devret"), this);
    CikisBtn = new QPushButton(QStringLiteral("Çıkış"), this);
    for (QPushButton* b : {BuguneBtn, YarinaBtn, TariheBtn, CikisBtn}) {
        StyleCommandButton(b);
        b->setMinimumWidth(170);
        buttons->addWidget(b);
    }
    CikisBtn->setMinimumWidth(96);
    // The stretch at index 3 sits after the three carry-over buttons and pushes Çıkış to the right
    // end.
    buttons->insertStretch(3, 1);
    body->addLayout(buttons);
    lay->addLayout(body, 1);

    PopupMenu1 = new QMenu(QStringLiteral("Devir"), this);
    // Each menu entry clicks its button, so the menu and the buttons share the same guarded
    // handlers.
    PopupMenu1->addAction(QStringLiteral("Bu Servisi Bugüne Devret"), this, [this] { BuguneBtn->click(); });
    PopupMenu1->addAction(QStringLiteral("Bu Servisi Yarına Devret"), this, [this] { YarinaBtn->click(); });
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("Bu Servisi Tarihe Devret"), this, [this] { TariheBtn->click(); });
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("Çıkış"), this, [this] { CikisBtn->click(); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });

    connect(BuguneBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { BuguneBtnClick(); }); });
    connect(YarinaBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { YarinaBtnClick(); }); });
    connect(TariheBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { TariheBtnClick(); }); });
    // Çıkış only rejects the form; nothing is refreshed here.
    connect(CikisBtn, &QPushButton::clicked, this, &QDialog::reject);

    KeepPlacement(this, QStringLiteral("Tamamlanmamış Servisler"));
    resize(900, 420);
}

void TDevirForm::showEvent(QShowEvent* e)
{
    setWindowTitle(ApplicationCaption());
    QDialog::showEvent(e);
    DBGrid1->setFocus();
}

void TDevirForm::BuguneBtnClick()
{
    // Today and tomorrow go through the same confirm-and-carry path as a chosen date, with the
    // shown text built by dateText.
    const QDate d = QDate::currentDate();
    CarryOver(d, dateText(d));
}

void TDevirForm::YarinaBtnClick()
{
    const QDate d = QDate::currentDate().addDays(1);
    CarryOver(d, dateText(d));
}

void TDevirForm::TariheBtnClick()
{
    TIBQuery* q = DM->ServisQR;
    // With no open list or no rows, the button does nothing and no dialog opens.
    if (!q->Active() || q->RecordCount() == 0)
        return;
    // The selected call's TARIH is the base, so the dialog proposes the next day and refuses that
    // date or any earlier one.
    const QString text = AskCarryOverDate(q->FieldByName(QStringLiteral("TARIH"))->AsDateTime().date(), this);
    // An empty text means the dialog closed some way other than through Tamam.
    if (text.isEmpty())
        return;
    CarryOver(QDate::fromString(text, QStringLiteral("dd.MM.yyyy")), text);
}

void TDevirForm::CarryOver(const QDate& target, const QString& shownDate)
{
    TIBQuery* q = DM->ServisQR;
    if (!q->Active() || q->RecordCount() == 0)
        return;
    if (!ConfirmCarryOver(shownDate))
        return;
    // The id, the copied values and the row version all come from the query's current row as the
    // list showed it, before any write.
    const int id = q->FieldByName(QStringLiteral("OTOMATIK"))->AsInteger();
    bool done = false;
    QString refused;
    try {
        // Only DataSetError is caught here, and its text is shown as a note. Any other error
        // leaves this method and reaches the Msg::Guard around the button handler.
        done = CarryOverById(id, CarryOverValues(q), target, q->RowVersion());
    } catch (const DataSetError& e) {
        refused = QString::fromUtf8(e.what());
    }
    // There are three outcomes: a refusal shows the error text, a missing row shows the
    // deleted-elsewhere note, and success shows nothing.
    if (!refused.isEmpty())
        Msg::Information(refused, Msg::kBangCaption);
    else if (!done)
        Msg::Information(QStringLiteral("Bu servis başka bir iş istasyonunda silinmiş.. Devir İşlemi Yapılamadı.."),
                         Msg::kBangCaption);
    // The call window's table is refreshed only when it is open and not being edited, so an edit
    // in progress there is left alone.
    if (DM->ServisTB->Active() && !DM->ServisTB->Editing())
        DM->ServisTB->Refresh();
    // Rerunning the same SQL drops the carried call, which is no longer waiting, from the list:
    // for example, three rows before a successful carry leave two.
    const QString sql = q->SQL();
    q->Close();
    q->SetSQL(sql);
    q->Open();
    // Once the last waiting call is gone, the form closes itself through accept.
    if (q->RecordCount() == 0) {
        Msg::Information(QStringLiteral("Önceki Tarihlerden Tamamlanmamış Servis Kalmadı.."), Msg::kBangCaption);
        accept();
    }
}
