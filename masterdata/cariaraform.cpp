/*
 * The customer search over DM->CariQR. FormShow attaches a SearchCopy of the four searched columns
 * to the query and opens every customer ordered by ADI. The criterion keys change
 * CustomerSearchColumn and reopen the list in that column's order. Typed text either positions on
 * a row (begins with) or reopens the query with a LIKE condition (contains). ordered_ and
 * wholeListOrdered_ record what the open result holds. pending_ keeps a begins-with text not found
 * yet, retried each time the query reports fetched rows.
 */
#include "masterdata/cariaraform.h"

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

QString CustomerSearchColumn = QStringLiteral("ADI");

// ------------------------------------------------------------------ window

QString TCariAraForm::ColumnOfItem(int item)
{
    static const QStringList columns = {QStringLiteral("ADI"), QStringLiteral("SOYADI"), QStringLiteral("CARI_KODU"),
                                        QStringLiteral("TELEFON")};
    // Any item outside 0..3 gives "ADI", e.g. -1 or 7.
    return item >= 0 && item < columns.size() ? columns[item] : columns[0];
}

// DM must exist here: its query and data source are used without a check.
TCariAraForm::TCariAraForm(QWidget* parent) : TSearchForm(DM->CariQR, &ChosenCustomerId, 4, 2, parent)
{
    setObjectName(QStringLiteral("CariAraForm"));
    setWindowTitle(QStringLiteral("Cari Arama..."));

    BuildWindow({QStringLiteral("Cari Kartı Arama"),
                 {QStringLiteral("F1 - Adı"), QStringLiteral("F2 - Soyadı"), QStringLiteral("F3 - Cari Kodu"),
                  QStringLiteral("F4 - Telefon")},
                 2,
                 false,
                 {QStringLiteral("F5 - xx İle başlayanlar"), QStringLiteral("F6 - xx İçinde geçenler")}});
    auto column = [](const QString& field, const QString& title, int width) {
        GridColumn c;
        c.field = field;
        c.title = title;
        c.width = width;
        return c;
    };
    DBGrid1->Bind(DM->CariQRDS, {column(QStringLiteral("CARI_KODU"), QStringLiteral("CARİ KODU"), 110),
                                 column(QStringLiteral("ADI"), QStringLiteral("ADI"), 230),
                                 column(QStringLiteral("SOYADI"), QStringLiteral("SOYADI"), 170),
                                 column(QStringLiteral("TELEFON"), QStringLiteral("TELEFON"), 130)});

    KeepPlacement(this, QStringLiteral("Cari Kartı Arama"));
    resize(720, 540);
    // Each batch of newly fetched rows retries a pending begins-with text, so a match that arrives
    // late is still reached.
    connect(DM->CariQR, &TDataSet::Fetched, this, [this] {
        if (!pending_.isEmpty())
            Msg::Guard([this] { BeginInRows(pending_); });
    });
}

TCariAraForm::~TCariAraForm()
{
    // Detaches the copy only when the query still uses this window's copy, so a copy set by
    // another window is left in place.
    if (DM && DM->CariQR->SearchCopyInUse() == copy_.get())
        DM->CariQR->SetSearchCopy(nullptr);
}

void TCariAraForm::FormShow()
{
    // The copy is made once per window. Each show resets the criterion to item 0 and re-reads the
    // whole list.
    if (!copy_) {
        copy_ = std::make_shared<fb::SearchCopy>(QStringLiteral("CARI"),
                                                 QStringList{QStringLiteral("ADI"), QStringLiteral("SOYADI"),
                                                             QStringLiteral("CARI_KODU"), QStringLiteral("TELEFON")});
        Msg::Guard([this] { DM->CariQR->SetSearchCopy(copy_); });
    }
    KistasRG->button(0)->setChecked(true);
    CustomerSearchColumn = ColumnOfItem(0);
    Msg::Guard([this] { OpenList(QStringLiteral("SELECT * FROM CARI ORDER BY ADI"), true); });
}

void TCariAraForm::OpenList(const QString& sql, bool orderedByColumn)
{
    TIBQuery* q = DM->CariQR;
    // Both flags stay false until the open has succeeded, so a failing open never leaves the list
    // marked as ordered. The old rows go away, so a pending text is dropped with them.
    wholeListOrdered_ = ordered_ = false;
    pending_.clear();
    if (q->Active())
        q->Close();
    q->SetSQL(sql);
    if (orderedByColumn) {
        // Every customer in the column's order, a screen at a time.
        q->FetchOnDemand = true;
        q->Open();
    } else {
        // The customers whose column contains the text come in as the
        // database finds them: the window never waits, and the next key
        // drops a search still running.
        q->FetchOnDemand = false;
        q->OpenInBackground();
    }
    wholeListOrdered_ = ordered_ = orderedByColumn;
}

void TCariAraForm::BeginInRows(const QString& text)
{
    TIBQuery* q = DM->CariQR;
    pending_.clear();
    // FindBeginning's row is zero-based, while SetRecNo counts from 1: row 0 is record 1.
    const int row = FindBeginning(q, CustomerSearchColumn, text, ordered_);
    if (row >= 0) {
        q->SetRecNo(row + 1);
        return;
    }
    // Not found while rows still arrive: the text waits for the next Fetched. Not found after the
    // last row: nothing moves and the text is dropped.
    if (q->Fetching()) {
        pending_ = text;
        q->FetchForward();
    }
}

void TCariAraForm::KistasRGChange(int item)
{
    // Items outside 0..3 are ignored; the column then always comes from ColumnOfItem's fixed list.
    if (item < 0 || item > 3)
        return;
    KistasRG->button(item)->setChecked(true);
    CustomerSearchColumn = ColumnOfItem(item);
    OpenList(QStringLiteral("SELECT * FROM CARI ORDER BY ") + CustomerSearchColumn, true);
}

void TCariAraForm::SekilRGChange(int item)
{
    if (item < 0 || item > 1)
        return;
    // Only the button changes; the list is not re-read, and the next typed change uses the new
    // manner.
    SekilRG->button(item)->setChecked(true);
}

void TCariAraForm::AramaEditChange(const QString& text)
{
    TIBQuery* q = DM->CariQR;
    const QString& column = CustomerSearchColumn;
    if (text.isEmpty()) {
        // Every customer in the order of the column. When that is what the
        // list holds already, the rows read are kept.
        if (wholeListOrdered_ && q->Active())
            q->First();
        else
            OpenList(QStringLiteral("Select * From CARI order by ") + column, true);
        return;
    }
    if (SekilRG->checkedId() == 0) {
        // Begins with: a position within the list shown. The whole list is
        // in the column's order: its index finds the row.
        pending_.clear();
        // pending_ is cleared first so an older text still waiting is not retried after this one.
        if (ordered_ && q->Keyed())
            SeekBeginning(q, column, text);
        else
            BeginInRows(text);
        return;
    }
    // Contains: the customers whose column holds the text. "%" and "_" typed
    // by the user stay wildcards; an apostrophe is doubled.
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    wholeListOrdered_ = false;
    OpenList(QStringLiteral("Select * From CARI WHERE ") + column + QStringLiteral(" LIKE ") + QuotedStr(pattern),
             false);
}
