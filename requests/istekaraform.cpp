/*
 * Drives the request search window over DM->TeknikQR. A starts-with search moves the current row.
 * On a list read by key, each typed (column, text) pair is queued in unanswered_ and sent to the
 * database in the background. Otherwise startsWith_ scans the rows already fetched, and pending_
 * holds the text until the next Fetched retries it. A contains search replaces the list with a
 * LIKE query opened in the background, and OpenList clears all of this search state before each
 * new query.
 */
#include "requests/istekaraform.h"

#include "common/core/handover.h"
#include "common/core/utils.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/keyrules.h"
#include "common/ui/messages.h"
#include "common/ui/placement.h"
#include "common/ui/recordform.h"
#include "data/dm.h"
#include "data/searchcopy.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("Teknik Servis İstek Formu Arama");

} // namespace

QString TIstekAraForm::ColumnOfItem(int item)
{
    static const QStringList columns = {QStringLiteral("ADI"), QStringLiteral("SOYADI"), QStringLiteral("CARI_KODU"),
                                        QStringLiteral("TELEFON"), QStringLiteral("FORM_NO")};
    // An item outside 0..4 falls back to ADI instead of indexing past the list.
    return item >= 0 && item < columns.size() ? columns[item] : columns[0];
}

// The 5 and 2 match the five criterion captions and two manner captions passed to BuildWindow
// below.
TIstekAraForm::TIstekAraForm(QWidget* parent) : TSearchForm(DM->TeknikQR, &ChosenRequestId, 5, 2, parent)
{
    setObjectName(QStringLiteral("IstekAraForm"));
    setWindowTitle(ApplicationCaption());

    BuildWindow({kSection,
                 {QStringLiteral("F1 - Adı / Firma"), QStringLiteral("F2 - Soyadı"), QStringLiteral("F3 - Cari Kodu"),
                  QStringLiteral("F4 - Telefon"), QStringLiteral("F5 - Form No")},
                 2,
                 true,
                 {QStringLiteral("F6 - xx İle başlayanlar"), QStringLiteral("F7 - xx İçinde geçenler")}});
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    DBGrid1->Bind(DM->TeknikQRDS,
                  {GridColumn{QStringLiteral("FORM_NO"), QStringLiteral("FORM NO"), 90, right, QString()},
                   GridColumn{QStringLiteral("ADI"), QStringLiteral("ADI / FİRMA"), 240,
                              Qt::AlignLeft | Qt::AlignVCenter, QString()},
                   GridColumn{QStringLiteral("SOYADI"), QStringLiteral("SOYADI"), 170, Qt::AlignLeft | Qt::AlignVCenter,
                              QString()},
                   GridColumn{QStringLiteral("TARIH"), QStringLiteral("TARİH"), 100, Qt::AlignCenter,
                              QStringLiteral("dd.MM.yyyy")},
                   GridColumn{QStringLiteral("TELEFON"), QStringLiteral("TELEFON"), 130,
                              Qt::AlignLeft | Qt::AlignVCenter, QString()},
                   GridColumn{QStringLiteral("GENEL_TOPLAM"), QStringLiteral("TOPLAM TUTAR"), 130, right, QString()}});

    KeepPlacement(this, kSection);
    resize(900, 600);
    // Each batch of fetched rows retries a starts-with text that the rows read so far did not
    // contain.
    connect(DM->TeknikQR, &TDataSet::Fetched, this, [this] {
        if (!pending_.isEmpty())
            Msg::Guard([this] { StartInRows(pending_); });
    });
    // Once the database answers a seek, the queued starts-with texts are dropped.
    connect(DM->TeknikQR, &TDataSet::SeekAnswered, this, [this] { unanswered_.clear(); });
    // A starts-with search the database refused: the list stays as it is.
    connect(DM->TeknikQR, &TDataSet::SeekFailed, this, [this](const QString& message) {
        unanswered_.clear();
        Msg::ErrorReport(message);
    });
}

TIstekAraForm::~TIstekAraForm()
{
    // Detaches the search copy only while it is still this window's own; DM is tested first.
    if (DM && DM->TeknikQR->SearchCopyInUse() == copy_.get())
        DM->TeknikQR->SetSearchCopy(nullptr);
}

void TIstekAraForm::FormShow()
{
    // The search copy over the five searched TEKNIK columns is made and installed on the first
    // show only; later shows reuse it.
    if (!copy_) {
        copy_ = std::make_shared<fb::SearchCopy>(QStringLiteral("TEKNIK"),
                                                 QStringList{QStringLiteral("ADI"), QStringLiteral("SOYADI"),
                                                             QStringLiteral("CARI_KODU"), QStringLiteral("TELEFON"),
                                                             QStringLiteral("FORM_NO")});
        Msg::Guard([this] { DM->TeknikQR->SetSearchCopy(copy_); });
    }
    Msg::Guard([this] { OpenList(QStringLiteral("SELECT * FROM TEKNIK"), true); });
    // Each show starts again on criterion 0 (ADI); the manner choice keeps its last setting.
    KistasRG->button(0)->setChecked(true);
    column_ = ColumnOfItem(0);
}

void TIstekAraForm::OpenList(const QString& sql, bool whole)
{
    // A starts-with state, a waiting text and queued seeks all belong to the old list, so they are
    // cleared before the query changes.
    startsWith_.Reset();
    pending_.clear();
    unanswered_.clear();
    TIBQuery* q = DM->TeknikQR;
    if (q->Active())
        q->Close();
    q->SetSQL(sql);
    if (whole) {
        q->FetchOnDemand = true;
        q->Open();
    } else {
        // Found by the database in the background: the window never waits,
        // and the next key drops a search still running.
        q->FetchOnDemand = false;
        q->OpenInBackground();
    }
}

void TIstekAraForm::StartInRows(const QString& text)
{
    TIBQuery* q = DM->TeknikQR;
    // again is true when this call retries the text that was waiting for more rows, as the Fetched
    // handler does; startsWith_ is then reset before Find runs over the enlarged rows.
    const bool again = pending_ == text;
    pending_.clear();
    if (again)
        startsWith_.Reset();
    const int row = startsWith_.Find(q, column_, text);
    if (row >= 0) {
        // Find's row counts from 0, record numbers from 1.
        q->SetRecNo(row + 1);
        return;
    }
    // When the text is not found and rows are still coming, it waits in pending_ and more rows are
    // requested. Once fetching is over, the position stays where it was.
    if (q->Fetching()) {
        pending_ = text;
        q->FetchForward();
    }
}

void TIstekAraForm::KistasRGClick(int item)
{
    if (item < 0 || item > 4)
        return;
    KistasRG->button(item)->setChecked(true);
    column_ = ColumnOfItem(item);
    // A new column makes the starts-with state stale; the list itself is not reopened.
    startsWith_.Reset();
}

void TIstekAraForm::SekilRGClick(int item)
{
    if (item < 0 || item > 1)
        return;
    SekilRG->button(item)->setChecked(true);
}

void TIstekAraForm::AramaEditChange(const QString& text)
{
    TIBQuery* q = DM->TeknikQR;
    if (text.isEmpty()) {
        // Clearing the text brings back the whole list, read a screen at a time.
        OpenList(QStringLiteral("Select * From TEKNIK"), true);
        return;
    }
    if (SekilRG->checkedId() == 0) {
        // Starts with: a position within the list shown. The whole list is
        // read a screen at a time: the database finds the row.
        pending_.clear();
        // On a keyed list every typed text is queued with its column, so SeekRequestInBackground
        // receives every text since the last answer.
        if (q->Keyed()) {
            unanswered_.append({column_, text});
            SeekRequestInBackground(q, unanswered_);
        } else
            StartInRows(text);
        return;
    }
    // A form number holds digits only: anything else finds nothing, quietly
    // (the number compared as text takes no letters of the connection's
    // character set).
    if (column_ == QLatin1String("FORM_NO") && !IsDigitsOnly(text)) {
        // This query returns no row, so the list empties without an error.
        OpenList(QStringLiteral("Select * From TEKNIK WHERE 1 = 0"), false);
        return;
    }
    // Contains: the requests whose column holds the text. "%" and "_" typed by
    // the user stay wildcards; an apostrophe is doubled.
    OpenList(QStringLiteral("Select * From TEKNIK WHERE ") + column_ + QStringLiteral(" LIKE ") +
                 QuotedStr(QLatin1Char('%') + text + QLatin1Char('%')),
             false);
}
