/*
 * Shows every service request in a modal dialog, one report grid over DM->TeknikQR, and keeps the
 * grid's column order, visibility and widths in Rapor.ini between openings. The constructor builds
 * the grid from ReportColumns and applies the stored order. The first non-spontaneous show
 * restores visibility and widths and starts a PackedReader on a connection of its own, whose first
 * rows are put into TeknikQR while the rest are read. When the reader finishes, or the grid asks
 * for every row through SetRowsToCome, AwaitAllRows takes the whole set and reopens the query with
 * it. Closing through done writes the layout back once, detaches the grid and closes the query.
 */
#include "requests/raporform.h"

#include "common/core/codes.h"
#include "common/core/inifile.h"
#include "common/core/utils.h"
#include "common/ui/messages.h"
#include "common/ui/placement.h"
#include "common/ui/recordform.h"
#include "common/ui/reportgrid.h"
#include "data/dm.h"
#include "data/fbpacked.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Name under which KeepPlacement stores this window's placement.
const QString kPlacement = QStringLiteral("Özel Rapor");
const QString kOrderSection = QStringLiteral("SIRA");
const QString kGridSection = QStringLiteral("Rapor Grid");
// Set as the grid's object name and used as the prefix of every key in "Rapor Grid", e.g.
// "cxGrid1DBTableView1FORM_NO.Width".
const QString kViewName = QStringLiteral("cxGrid1DBTableView1");

// The 18 columns in table order; ColumnKeys and SelectStatement follow this order, and ColumnKeys
// patches indices 11 (ARIZANIN_TANIMI) and 12 (YAPILAN_ISIN_TANIMI) by position, so inserting or
// moving a column here shifts which keys are renamed.
QList<ReportColumn> ReportColumns()
{
    using codes::Captions;
    const QString amount = QStringLiteral("#,##0.00 TL");
    return {
        ReportColumn::Make(QStringLiteral("FORM_NO"), QStringLiteral("Form No"), GridKind::Number, 85),
        ReportColumn::Make(QStringLiteral("CARI_KODU"), QStringLiteral("Cari Kodu"), GridKind::Text, 90),
        ReportColumn::Make(QStringLiteral("ADI"), QStringLiteral("Adı"), GridKind::Text, 130),
        ReportColumn::Make(QStringLiteral("SOYADI"), QStringLiteral("Soyadı"), GridKind::Text, 120),
        ReportColumn::Make(QStringLiteral("TARIH"), QStringLiteral("Tarih"), GridKind::Date, 90),
        ReportColumn::Coded(QStringLiteral("DURUMU"), QStringLiteral("Durumu"), GridKind::Option, 120,
                            codes::CoverageCaptions(Captions::ReportGrid)),
        ReportColumn::Coded(QStringLiteral("URUN"), QStringLiteral("Ürün"), GridKind::BitSet, 170,
                            codes::ProductCaptions(Captions::ReportGrid)),
        ReportColumn::Make(QStringLiteral("DIGER_URUN"), QStringLiteral("Diğer Ürün"), GridKind::Memo, 140),
        ReportColumn::Make(QStringLiteral("GETIREN"), QStringLiteral("Getiren"), GridKind::Text, 130),
        ReportColumn::Make(QStringLiteral("TESLIM_ALAN"), QStringLiteral("Teslim Alan"), GridKind::Text, 110),
        ReportColumn::Coded(QStringLiteral("SERVIS_TANIMI"), QStringLiteral("Servis Tanımı"), GridKind::BitSet, 200,
                            codes::ServiceTypeCaptions(Captions::ReportGrid)),
        ReportColumn::Make(QStringLiteral("ARIZANIN_TANIMI"), QStringLiteral("Arızanın Tanımı"), GridKind::Memo, 200),
        ReportColumn::Make(QStringLiteral("YAPILAN_ISIN_TANIMI"), QStringLiteral("Yapılan İş"), GridKind::Memo, 200),
        ReportColumn::Make(QStringLiteral("SERVIS_UCRETI"), QStringLiteral("Servis Ücreti"), GridKind::Amount, 110,
                           amount),
        ReportColumn::Make(QStringLiteral("GENEL_TOPLAM"), QStringLiteral("Genel Toplam"), GridKind::Amount, 115,
                           amount),
        ReportColumn::Coded(QStringLiteral("SONUC"), QStringLiteral("Sonuç"), GridKind::Option, 150,
                            codes::RequestResultCaptions()),
        ReportColumn::Make(QStringLiteral("TESLIM_EDEN"), QStringLiteral("Teslim Eden"), GridKind::Text, 110),
        ReportColumn::Make(QStringLiteral("TESLIM_TARIHI"), QStringLiteral("Teslim Tarihi"), GridKind::Date, 95),
    };
}

// The grid's keys beside the buttons: on one line where the row has room to
// spare, on two on a narrow window, shortened at the end below that; the text
// keeps clear of the window's edge and never sets the window's least width.
class KeyHint : public QLabel
{
public:
    KeyHint(const QStringList& items, QWidget* parent) : QLabel(parent), items_(items)
    {
        // Ignored horizontally: the layout gives the label whatever width is left after the
        // buttons, and its text never widens the row.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setTextFormat(Qt::PlainText);
        Choose();
    }
    QSize sizeHint() const override
    {
        // Two lines high even when one is shown, so the command row keeps one height as the window
        // is resized.
        return {fontMetrics().horizontalAdvance(OneLine()), 2 * fontMetrics().lineSpacing()};
    }
    QSize minimumSizeHint() const override { return {0, 2 * fontMetrics().lineSpacing()}; }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        Choose();
    }

private:
    static QString Gap() { return QStringLiteral("  ·  "); }
    QString OneLine() const { return items_.join(Gap()); }
    // Splits the items with the first line taking the larger half: 4 items give 2 and 2, 5 would
    // give 3 and 2; each line is elided on its own to the same room.
    void Choose()
    {
        const QFontMetrics fm = fontMetrics();
        // A few points to spare: a line that only just fits reads as cut.
        const int room = std::max(0, contentsRect().width() - fm.averageCharWidth() * 2);
        const QString one = OneLine();
        if (fm.horizontalAdvance(one) <= room) {
            setText(one);
            return;
        }
        const qsizetype half = (items_.size() + 1) / 2;
        const QString first = items_.mid(0, half).join(Gap());
        const QString second = items_.mid(half).join(Gap());
        setText(fm.elidedText(first, Qt::ElideRight, room) + QLatin1Char('\n') +
                fm.elidedText(second, Qt::ElideRight, room));
    }

    QStringList items_;
};

// Visibility as stored: 1/0, True/False, Evet/Hayır; anything else unknown.
int ReadFlag(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("evet") ||
        t == QLatin1String("yes"))
        return 1;
    if (t == QLatin1String("0") || t == QLatin1String("false") || t == QStringLiteral("hayır") ||
        t == QLatin1String("no"))
        return 0;
    return -1;
}

} // namespace

// Replaceable hook; ExcelBtnClick treats the empty text it returns on cancel as "do nothing".
std::function<QString(QWidget*)> TRaporForm::AskSaveFile = [](QWidget* parent) {
    QFileDialog dlg(parent, QStringLiteral("Excel'e Gönder"), QString(), QStringLiteral("Excel Dosyaları (*.xls)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("xls"));
    // The Qt dialog rather than the platform's, so the default suffix "xls" and the proposed name
    // are applied the same way everywhere.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.selectFile(QStringLiteral("Teknik Servis Raporu"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
};

const QList<TRaporForm::ColumnKey>& TRaporForm::ColumnKeys()
{
    // Built once on first call; every entry's key equals its field except the two set below.
    static const QList<ColumnKey> keys = [] {
        QList<ColumnKey> k;
        for (const ReportColumn& c : ReportColumns())
            k.append({c.name, c.name});
        k[11].key = QStringLiteral("ARIZA_TANIMI");
        k[12].key = QStringLiteral("ISIN_TANIMI");
        return k;
    }();
    return keys;
}

// OTOMATIK is selected before the 18 fields; ordering by DURUMU then OTOMATIK matches the grid's
// first sort, which ShowRows relies on to keep rows in place when the full set replaces the first
// screen.
QString TRaporForm::SelectStatement()
{
    QStringList fields = {QStringLiteral("OTOMATIK")};
    for (const ColumnKey& k : ColumnKeys())
        fields.append(k.field);
    return QStringLiteral("select %1 from TEKNIK order by DURUMU, OTOMATIK").arg(fields.join(QStringLiteral(", ")));
}

QString TRaporForm::IniPath()
{
    return QDir(SettingsDir()).filePath(QStringLiteral("Rapor.ini"));
}

// The result always holds each of the 18 columns exactly once, since every column adds one Want.
// Example: column 3 stores "5" and column 5's key is missing; both want place 5, the given one
// sorts first, giving ... 3, 5 ...; a stored "18", "-1" or "abc" counts as missing.
QList<int> TRaporForm::StoredOrder(const IniFile& ini)
{
    // Each column's wanted place: the stored one when it is a number within
    // the places, its first place otherwise. Ordering by (place, given before
    // fallen back, table order) gives back a complete stored set exactly and
    // a sensible order for anything else.
    struct Want
    {
        int column;
        int place;
        bool given;
    };
    QList<Want> wants;
    const QList<ColumnKey>& keys = ColumnKeys();
    for (int c = 0; c < keys.size(); ++c) {
        bool ok = false;
        const int v = IniFile::parseInteger(ini.readString(kOrderSection, keys[c].key), &ok);
        const bool given = ok && v >= 0 && v < keys.size();
        wants.append({c, given ? v : c, given});
    }
    // Stable sort, so columns tied on place and on given keep table order, which makes the result
    // the same on every run.
    std::stable_sort(wants.begin(), wants.end(), [](const Want& a, const Want& b) {
        if (a.place != b.place)
            return a.place < b.place;
        return a.given && !b.given;
    });
    QList<int> order;
    for (const Want& w : wants)
        order.append(w.column);
    return order;
}

// A column absent from order is written with its own index, so the file always gets all 18 keys.
void TRaporForm::StoreOrder(IniFile& ini, const QList<int>& order)
{
    const QList<ColumnKey>& keys = ColumnKeys();
    for (int c = 0; c < keys.size(); ++c) {
        const int place = static_cast<int>(order.indexOf(c));
        ini.writeInteger(kOrderSection, keys[c].key, place >= 0 ? place : c);
    }
}

TRaporForm::TRaporForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RaporForm"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowTitle(ApplicationCaption());

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    TitleBand = new QLabel(QStringLiteral("Özel Raporlama"), this);
    StyleTitleBand(TitleBand);
    lay->addWidget(TitleBand);

    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("CommandRow"));
    row->setStyleSheet(QStringLiteral("#CommandRow { background: #e8eef5; border-bottom: 1px solid #c5d0dc; }"));
    auto* commands = new QHBoxLayout(row);
    commands->setContentsMargins(8, 6, 12, 6);
    commands->setSpacing(6);
    ExcelBtn = new QPushButton(QStringLiteral("&Excel'e Gönder"), row);
    ExcelBtn->setObjectName(QStringLiteral("ExcelBtn"));
    ExcelBtn->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ExcelBtn->setToolTip(QStringLiteral("Alt+E"));
    KapatBtn = new QPushButton(QStringLiteral("ESC - Kapat"), row);
    KapatBtn->setObjectName(QStringLiteral("KapatBtn"));
    KapatBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (QPushButton* b : {ExcelBtn, KapatBtn}) {
        StyleCommandButton(b);
        b->setMinimumWidth(140);
        commands->addWidget(b);
    }
    commands->addSpacing(12);
    OkunanLbl = new QLabel(row);
    OkunanLbl->setObjectName(QStringLiteral("OkunanLbl"));
    OkunanLbl->setStyleSheet(QStringLiteral("color: #8a4b00; font-weight: bold;"));
    OkunanLbl->hide();
    commands->addWidget(OkunanLbl);
    auto* keysHint =
        new KeyHint({QStringLiteral("Shift+F10: sütun menüsü"), QStringLiteral("Alt+↓: süzme"),
                     QStringLiteral("Ctrl+Shift+F10: alt bilgi"), QStringLiteral("Ctrl+Shift+←/→: sütunu taşı")},
                    row);
    keysHint->setObjectName(QStringLiteral("KeysHint"));
    keysHint->setStyleSheet(QStringLiteral("color: #4a5a70;"));
    commands->addWidget(keysHint, 1);
    lay->addWidget(row);

    cxGrid1DBTableView1 = new TReportGrid(this);
    cxGrid1DBTableView1->setObjectName(kViewName);
    cxGrid1DBTableView1->SetColumns(ReportColumns());
    lay->addWidget(cxGrid1DBTableView1, 1);

    connect(ExcelBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { ExcelBtnClick(); }); });
    connect(KapatBtn, &QPushButton::clicked, this, [this] { KapatBtnClick(); });

    KeepPlacement(this, kPlacement);
    // Without a stored placement: most of the screen, for as many columns as fit.
    const QRect avail = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                         : QRect(0, 0, 1024, 768);
    // Clamped to 640..1400 by 480..900: an available area of 1920×1040 gives 1400×900, 800×600
    // gives 760×520, and the fallback 1024×768 used with no primary screen gives 984×688.
    resize(std::clamp(avail.width() - 40, 640, 1400), std::clamp(avail.height() - 80, 480, 900));

    // The stored column order (visibility and widths follow when shown).
    IniFile ini(IniPath());
    cxGrid1DBTableView1->SetColumnOrder(StoredOrder(ini));
    // The grid always opens sorted by Durumu, whatever was sorted when it was last closed.
    cxGrid1DBTableView1->SortBy(cxGrid1DBTableView1->ColumnIndex(QStringLiteral("DURUMU")));
}

TRaporForm::~TRaporForm()
{
    // Drops the reader first so that no RowsCame callback reaches a half-destroyed window.
    StopReading();
    // A window destroyed without closing still leaves the query closed.
    if (shown_ && !closed_ && DM && DM->TeknikQR->Active())
        DM->TeknikQR->Close();
}

void TRaporForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the first show counts, and only one the application asked for, not a show the window
    // system sends (for example on restoring from minimized).
    if (!shown_ && !e->spontaneous()) {
        shown_ = true;
        FormShow();
    }
}

void TRaporForm::FormShow()
{
    IniFile ini(IniPath());
    // A broken Rapor.ini is reported but the window still opens, with whatever RestoreColumns can
    // read from it.
    if (!ini.errorString().isEmpty())
        Msg::ErrorReport(ini.errorString());
    RestoreColumns(ini);
    // Inside Msg::Guard: if setting up the query or the reader fails, the window stays open with
    // its columns arranged.
    Msg::Guard([this] {
        TIBQuery* q = DM->TeknikQR;
        q->SetSQL(SelectStatement());
        cxGrid1DBTableView1->BindDataSet(q);
        // The rows are read on a connection of their own: the first screen
        // is shown as soon as it is in, the window answering keys while the
        // rest come.
        reader_ = std::make_unique<fb::PackedReader>(DM->TeknikDB->ConnectionParams(), this, [this] { RowsCame(); });
        reader_->Start(SelectStatement(), kFirstRows);
        // The grid calls AwaitAllRows when a command needs every row before the reader is done.
        cxGrid1DBTableView1->SetRowsToCome([this] { AwaitAllRows(); });
        progress_ = new QTimer(this);
        progress_->setInterval(150);
        connect(progress_, &QTimer::timeout, this, [this] {
            if (reader_)
                OkunanLbl->setText(QStringLiteral("Kayıtlar okunuyor: %1")
                                       .arg(QLocale(QLocale::Turkish, QLocale::Turkey).toString(reader_->RowsRead())));
        });
        progress_->start();
        OkunanLbl->setText(QStringLiteral("Kayıtlar okunuyor..."));
        OkunanLbl->show();
    });
    cxGrid1DBTableView1->setFocus();
}

void TRaporForm::RowsCame()
{
    // Ignored once the window has closed or the reader was dropped, as a callback may still be
    // queued.
    if (!reader_ || closed_)
        return;
    if (reader_->Finished()) {
        AwaitAllRows();
        return;
    }
    // TakeFirst may yield nothing; a later callback then brings the finished set.
    if (std::unique_ptr<fb::PackedRows> first = reader_->TakeFirst())
        ShowRows(std::move(first));
}

void TRaporForm::AwaitAllRows()
{
    if (!reader_)
        return;
    // Cleared first so the grid does not ask again while this call blocks.
    cxGrid1DBTableView1->SetRowsToCome(nullptr);
    const bool waiting = !reader_->Finished();
    if (waiting) {
        // Asked for before the reading ended: said, then waited for.
        OkunanLbl->setText(QStringLiteral("Tüm kayıtlar okunuyor, lütfen bekleyiniz..."));
        // Painted at once, because TakeAll blocks without running the event loop and a queued
        // repaint would not appear until the rows are in.
        OkunanLbl->repaint();
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QString error;
    std::unique_ptr<fb::PackedRows> all = reader_->TakeAll(&error);
    // The reader is dropped even when TakeAll failed, so AllRowsIn turns true and the first screen
    // stays as the shown data.
    StopReading();
    if (waiting)
        QGuiApplication::restoreOverrideCursor();
    OkunanLbl->hide();
    if (!all) {
        Msg::ErrorReport(error);
        return;
    }
    Msg::Guard([&] { ShowRows(std::move(all)); });
}

void TRaporForm::ShowRows(std::unique_ptr<fb::PackedRows> rows)
{
    // The rows come in the grid's first order, so those shown before stay
    // in their places, the current one with them.
    TReportGrid* g = cxGrid1DBTableView1;
    const int current = g->CurrentRow();
    TIBQuery* q = DM->TeknikQR;
    // Controls are disabled across Close and OpenPacked so the grid does not redraw over an empty
    // query between the two.
    q->DisableControls();
    q->Close();
    q->OpenPacked(std::move(rows));
    q->EnableControls();
    // The same row index is the same request only because the full set comes in the order the
    // first screen came in.
    if (current >= 0)
        g->SetCurrentRow(current);
}

void TRaporForm::StopReading()
{
    // progress_ stays null when the window was never shown or FormShow failed before creating it.
    if (progress_)
        progress_->stop();
    reader_.reset();
}

void TRaporForm::RestoreColumns(const IniFile& ini)
{
    TReportGrid* g = cxGrid1DBTableView1;
    const QList<ReportColumn>& cols = g->Columns();
    QList<int> visible;
    for (int c = 0; c < cols.size(); ++c) {
        const QString base = kViewName + cols[c].name;
        visible.append(ReadFlag(ini.readString(kGridSection, base + QStringLiteral(".Visible"))));
        bool ok = false;
        const int width = IniFile::parseInteger(ini.readString(kGridSection, base + QStringLiteral(".Width")), &ok);
        // Widths outside 10..4000 or not numbers are left as the grid has them; they are applied
        // even when the visibility flags below are ignored.
        if (ok && width >= 10 && width <= 4000)
            g->SetColumnWidth(c, width);
    }
    // A file that hides every column hides none.
    if (!visible.contains(-1) && !visible.contains(1))
        return;
    // Example: 18 "False" flags apply nothing; 17 "False" and one unreadable flag hide those 17
    // and leave the other as it is.
    for (int c = 0; c < cols.size(); ++c)
        if (visible[c] >= 0)
            g->SetColumnVisible(c, visible[c] == 1);
}

void TRaporForm::SaveColumns(IniFile& ini) const
{
    const TReportGrid* g = cxGrid1DBTableView1;
    const QList<ReportColumn>& cols = g->Columns();
    for (int c = 0; c < cols.size(); ++c) {
        // Visibility is written as "True"/"False", which ReadFlag reads back as 1/0.
        const QString base = kViewName + cols[c].name;
        ini.writeString(kGridSection, base + QStringLiteral(".Visible"),
                        g->ColumnVisible(c) ? QStringLiteral("True") : QStringLiteral("False"));
        ini.writeInteger(kGridSection, base + QStringLiteral(".Width"), g->ColumnWidth(c));
    }
}

void TRaporForm::FormClose()
{
    // Runs once: done can come more than once, and the destructor checks closed_ before closing
    // the query itself.
    if (closed_)
        return;
    closed_ = true;
    StopReading();
    cxGrid1DBTableView1->SetRowsToCome(nullptr);
    // The whole file is written anew, so that hand-edited junk goes.
    IniFile ini(IniPath());
    // Only the two sections this window writes are erased; any other section in the file is kept.
    ini.eraseSection(kOrderSection);
    ini.eraseSection(kGridSection);
    StoreOrder(ini, cxGrid1DBTableView1->ColumnOrder());
    SaveColumns(ini);
    if (!ini.save())
        Msg::ErrorReport(ini.errorString());
    // The grid is detached before the query closes, so it does not react to the query emptying.
    cxGrid1DBTableView1->BindDataSet(nullptr);
    Msg::Guard([] { DM->TeknikQR->Close(); });
}

void TRaporForm::done(int result)
{
    // A window closed before it was ever shown writes nothing to Rapor.ini and leaves the query as
    // it found it.
    if (shown_)
        FormClose();
    QDialog::done(result);
}

void TRaporForm::KapatBtnClick()
{
    // Goes through done, where the layout is saved and the query closed.
    reject();
}

void TRaporForm::ExcelBtnClick()
{
    const QString path = AskSaveFile(this);
    if (path.isEmpty())
        return;
    // Called through Msg::Guard from the button's connection.
    cxGrid1DBTableView1->ExportXls(path, QStringLiteral("Teknik Servis Raporu"));
    Msg::Information(QStringLiteral("Kayıt İşlemi Tamamlandı..."), Msg::kBangCaption);
}
