// Large lists read a screen at a time: the searches find their row through
// the database's indexes exactly where the rules over all rows find it, the
// windows open on their first screen, contains searches come in the
// background with a newer key dropping an older search, and the lists bring
// in more rows as they are scrolled.
#include <QtTest>

#include "common/core/handover.h"
#include "common/ui/dbcontrols.h"
#include "data/dm.h"
#include "fixture.h"
#include "keys.h"
#include "masterdata/cariaraform.h"
#include "masterdata/cariform.h"
#include "masterdata/customersearch.h"
#include "modal.h"
#include "requests/istekaraform.h"
#include "requests/requestsearch.h"
#include "requests/sistekform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

namespace {

constexpr int kRows = 1500;

// Names that repeat, share beginnings, differ only in Turkish letters or in
// case, and are missing.
QStringList seed()
{
    static const QStringList names = {"ALİ",  "ALİYE", "ali",  "AHMET", "AYŞE",  "ÇAĞLA", "ÇAKIR",  "İBRAHİM",
                                      "IŞIK", "ılgaz", "ipek", "ÖMER",  "öykü",  "ŞÜKRÜ", "ZEYNEP", "Z",
                                      "A B",  "NULL",  "",     "OSMAN", "ÖZLEM", "ÜMİT",  "ümran",  "GÜL"};
    static const QStringList surnames = {"YILMAZ", "ÖZ", "NULL", "AKIN", "şen", "ÇETİN", "KAYA", "İNCE"};
    QStringList rows;
    auto literal = [](const QString& v) { return v == "NULL" ? QString("NULL") : QuotedStr(v); };
    for (int i = 1; i <= kRows; ++i) {
        const QString name = names[(i * 7) % names.size()];
        const QString surname = surnames[(i * 5) % surnames.size()];
        const QString tel = QString("05%1").arg((i * 7919) % 1000000000, 9, 10, QChar('0'));
        rows << QString("INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K%1', %2, %3, '%4')")
                    .arg(i, 5, 10, QChar('0'))
                    .arg(literal(name), literal(surname), tel);
        rows << QString(
                    "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI, TELEFON) VALUES (%1, 'K%2', %3, %4, '%5')")
                    .arg(i % 700)
                    .arg(i, 5, 10, QChar('0'))
                    .arg(literal(names[(i * 11) % names.size()]), literal(surname), tel);
    }
    return rows;
}

QString currentOf(TDataSet* ds, const QString& field)
{
    return ds->FieldByName(field)->AsString();
}

// Key events straight to the input, without waiting for what they start.
void typeQuickly(QLineEdit* input, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(input, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(input, &release);
    }
}

} // namespace

class TestLargeLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }
    void init() { fx.setUp(seed()); }
    void cleanup() { fx.tearDown(); }

    void customerSeekFindsWhatTheWalkFinds();
    void requestSeekFindsWhatTheWalkFinds();
    void requestSearchSeeksInTheBackground();
    void searchOpensOnItsFirstScreen();
    void beginsWithReadsAroundTheRowOnly();
    void newerKeyDropsOlderSearch();
    void scrollingBringsMoreRows();
    void recordWindowsNavigateTheWholeTable_data();
    void recordWindowsNavigateTheWholeTable();

private:
    Fixture fx;
};

// The row the database's index finds is the row the rule over every row
// finds, for texts in any case, with Turkish letters, blanks, and none.
void TestLargeLists::customerSeekFindsWhatTheWalkFinds()
{
    TIBQuery* whole = fx.dm()->CariQR;
    TIBQuery* keyed = fx.dm()->CariKodQR;
    // The whole list in the order the keyed one reads: the column's listing
    // index, OTOMATIK last.
    for (const QString& column : {"ADI", "SOYADI"}) {
        whole->SetSQL("SELECT * FROM CARI ORDER BY " +
                      QString(column == "ADI" ? "ADI, SOYADI, OTOMATIK" : "SOYADI, OTOMATIK"));
        whole->Open();
        keyed->SetSQL("SELECT * FROM CARI ORDER BY " + column);
        keyed->FetchOnDemand = true;
        keyed->Open();
        QVERIFY(keyed->Keyed());
        for (const QString& text : {"A", "AL", "ALİ", "ALI", "ali", "Ç",  "ÇAK", "İ",   "I", "ı", "i",   "IŞ", "ÖM",
                                    "Ö", "Z",  "ZZ",  "A ",  "A B", "ÜM", "ŞE",  "ŞEN", "Ğ", "Q", "YIL", "İN"}) {
            const int walked = FindBeginning(whole, column, text, true);
            const bool found = SeekBeginning(keyed, column, text);
            QCOMPARE(found, walked >= 0);
            if (!found)
                continue;
            QCOMPARE(keyed->FieldByName("OTOMATIK")->AsInteger(),
                     whole->CellValue(walked, whole->FieldByName("OTOMATIK")->Index()).toInt());
        }
        whole->Close();
        keyed->Close();
    }
}

void TestLargeLists::requestSeekFindsWhatTheWalkFinds()
{
    TIBQuery* whole = fx.dm()->TeknikQR;
    TIBQuery* keyed = fx.dm()->CariKodQR;
    whole->SetSQL("SELECT * FROM TEKNIK ORDER BY OTOMATIK");
    whole->Open();
    keyed->SetSQL("SELECT * FROM TEKNIK");
    keyed->FetchOnDemand = true;
    keyed->Open();
    QVERIFY(keyed->Keyed());
    const QList<QPair<QString, QString>> cases = {
        {"ADI", "A"},      {"ADI", "ali"},   {"ADI", "İ"},       {"ADI", "ı"},       {"ADI", "ÖY"},
        {"ADI", "Q"},      {"SOYADI", "Ş"},  {"SOYADI", "şe"},   {"SOYADI", "İNC"},  {"TELEFON", "05"},
        {"FORM_NO", "12"}, {"FORM_NO", "0"}, {"FORM_NO", "699"}, {"FORM_NO", "700"}, {"FORM_NO", "x"}};
    QSignalSpy answered(keyed, &TDataSet::SeekAnswered);
    for (const auto& [column, text] : cases) {
        const int walked = FindRequestRow(whole, column, text);
        const bool found = SeekRequest(keyed, column, text);
        QVERIFY2(found == (walked >= 0), qPrintable(column + " " + text));
        if (found)
            QCOMPARE(keyed->FieldByName("OTOMATIK")->AsInteger(),
                     whole->CellValue(walked, whole->FieldByName("OTOMATIK")->Index()).toInt());
        // The same asked on the background reader, from the last row: the
        // dataset moves to the same request, or stays where it was.
        keyed->Last();
        const int last = keyed->FieldByName("OTOMATIK")->AsInteger();
        answered.clear();
        if (!SeekRequestInBackground(keyed, {{column, text}})) {
            QVERIFY2(!found, qPrintable(column + " " + text));
            continue;
        }
        QVERIFY(keyed->Seeking());
        QTRY_COMPARE(answered.size(), 1);
        QCOMPARE(answered.at(0).at(0).toBool(), found);
        QCOMPARE(keyed->FieldByName("OTOMATIK")->AsInteger(),
                 found ? whole->CellValue(walked, whole->FieldByName("OTOMATIK")->Index()).toInt() : last);
    }
}

void TestLargeLists::requestSearchSeeksInTheBackground()
{
    TIstekAraForm f;
    ShowActive(f);
    TDataSet* q = fx.dm()->TeknikQR;
    QVERIFY(q->Keyed());
    TIBQuery* whole = fx.dm()->CariKodQR;
    whole->SetSQL("SELECT * FROM TEKNIK ORDER BY OTOMATIK");
    whole->Open();
    const int first = q->FieldByName("OTOMATIK")->AsInteger();
    QSignalSpy answered(q, &TDataSet::SeekAnswered);
    // "Ö", then at once "ÖY": the first search is dropped, the list stands
    // on what the second finds.
    typeQuickly(f.AramaEdit, "öy");
    QTRY_VERIFY(!q->Seeking());
    QTest::qWait(200);
    QCOMPARE(answered.size(), 1);
    const int walked = FindRequestRow(whole, "ADI", "ÖY");
    QVERIFY(walked > 0);
    QCOMPARE(q->FieldByName("OTOMATIK")->AsInteger(),
             whole->CellValue(walked, whole->FieldByName("OTOMATIK")->Index()).toInt());
    QCOMPARE(f.DBGrid1->currentIndex().row(), q->RecNo() - 1);
    // "ÖYQ" typed at once finds nothing: the list stands where "ÖY" puts it,
    // as when each key is answered before the next.
    f.AramaEdit->clear();
    QTRY_COMPARE(q->FieldByName("OTOMATIK")->AsInteger(), first);
    answered.clear();
    typeQuickly(f.AramaEdit, "öyq");
    QTRY_VERIFY(!q->Seeking());
    QTest::qWait(200);
    QCOMPARE(answered.size(), 1);
    QCOMPARE(q->FieldByName("OTOMATIK")->AsInteger(),
             whole->CellValue(walked, whole->FieldByName("OTOMATIK")->Index()).toInt());
    // A search still unanswered when the text is emptied (the list opened
    // again) moves nothing.
    answered.clear();
    f.AramaEdit->clear();
    QApplication::processEvents();
    typeQuickly(f.AramaEdit, "z");
    QVERIFY(q->Seeking());
    f.AramaEdit->clear();
    QTest::qWait(300);
    QVERIFY(!q->Seeking());
    QCOMPARE(answered.size(), 0);
    QCOMPARE(q->FieldByName("OTOMATIK")->AsInteger(), first);
    // Form numbers are found whole, in the background as well.
    PressKey(Qt::Key_F5);
    typeQuickly(f.AramaEdit, "699");
    QTRY_COMPARE(answered.size(), 1);
    QCOMPARE(q->FieldByName("FORM_NO")->AsInteger(), 699);
    const int form699 = FindRequestRow(whole, "FORM_NO", "699");
    QCOMPARE(q->FieldByName("OTOMATIK")->AsInteger(),
             whole->CellValue(form699, whole->FieldByName("OTOMATIK")->Index()).toInt());
    // The row lay beyond the first screen: the rows around it came with the
    // answer, the table's own in its order, and the list walks on from them.
    const int id = q->FieldByName("OTOMATIK")->Index();
    const int wholeId = whole->FieldByName("OTOMATIK")->Index();
    const int offset = form699 - (q->RecNo() - 1);
    QVERIFY2(form699 >= 100 && offset > 0, qPrintable(QString("%1 %2").arg(form699).arg(offset)));
    QVERIFY(q->RecordCount() > 100);
    for (int r = 0; r < q->RecordCount(); ++r)
        QCOMPARE(q->CellValue(r, id).toInt(), whole->CellValue(offset + r, wholeId).toInt());
    const int lastHeld = offset + q->RecordCount() - 1;
    q->MoveBy(q->RecordCount() - q->RecNo());
    QCOMPARE(q->FieldByName("OTOMATIK")->AsInteger(), whole->CellValue(lastHeld, wholeId).toInt());
    q->Next();
    QCOMPARE(q->FieldByName("OTOMATIK")->AsInteger(), whole->CellValue(lastHeld + 1, wholeId).toInt());
    whole->Close();
}

void TestLargeLists::searchOpensOnItsFirstScreen()
{
    {
        TCariAraForm f;
        ShowActive(f);
        TDataSet* q = fx.dm()->CariQR;
        QVERIFY(q->Keyed());
        QVERIFY2(q->RowsRead() <= 100, qPrintable(QString::number(q->RowsRead())));
        QVERIFY(q->AtFirstRow());
        QCOMPARE(f.DBGrid1->currentIndex().row(), 0);
        f.reject();
    }
    TIstekAraForm r;
    ShowActive(r);
    QVERIFY(fx.dm()->TeknikQR->Keyed());
    QVERIFY(fx.dm()->TeknikQR->RowsRead() <= 100);
    r.reject();
    // Closed, the shared query reads whole again for its other users.
    QVERIFY(!fx.dm()->TeknikQR->FetchOnDemand);
    QVERIFY(!fx.dm()->CariQR->FetchOnDemand);
}

void TestLargeLists::beginsWithReadsAroundTheRowOnly()
{
    TCariAraForm f;
    ShowActive(f);
    TDataSet* q = fx.dm()->CariQR;
    TypeText("üm");
    QCOMPARE(currentOf(q, "ADI"), QString("ÜMİT"));
    // The grid shows the row the dataset stands on.
    QCOMPARE(f.DBGrid1->currentIndex().row(), q->RecNo() - 1);
    QVERIFY2(q->RowsRead() <= 400, qPrintable(QString::number(q->RowsRead())));
    // Up, past the first row held, walks on through the rows before it.
    QList<int> order;
    {
        fb::Connection con;
        con.attach({fx.db().path()});
        fb::Transaction tr(con);
        fb::Statement st(tr);
        st.prepare("SELECT OTOMATIK FROM CARI ORDER BY ADI, SOYADI, OTOMATIK");
        st.execute();
        while (st.fetch())
            order << st.value(0).toInt();
        tr.commit();
    }
    const int at = order.indexOf(q->FieldByName("OTOMATIK")->AsInteger());
    QVERIFY(at >= 120);
    for (int i = 0; i < 120; ++i)
        PressKey(Qt::Key_Up);
    QCOMPARE(q->FieldByName("OTOMATIK")->AsInteger(), order[at - 120]);
    QCOMPARE(f.DBGrid1->currentIndex().row(), q->RecNo() - 1);
}

void TestLargeLists::newerKeyDropsOlderSearch()
{
    TCariAraForm f;
    ShowActive(f);
    TDataSet* q = fx.dm()->CariQR;
    PressKey(Qt::Key_F6);
    // "A", then at once "AH": the first search is dropped, the list holds
    // what the second finds.
    typeQuickly(f.AramaEdit, "AH");
    WaitForBackgroundRows();
    QTRY_VERIFY(!q->AwaitingRows());
    QVERIFY(q->RecordCount() > 0);
    for (int r = 0; r < q->RecordCount(); ++r)
        QVERIFY(q->CellValue(r, q->FieldByName("ADI")->Index()).toString().contains("AH"));
    QCOMPARE(q->FieldByName("ADI")->AsString(), q->CellValue(0, q->FieldByName("ADI")->Index()).toString());
    // A contains answer larger than a screen comes a part at a time.
    f.AramaEdit->clear();
    TypeText("A");
    QVERIFY(q->RecordCount() >= 100);
    const int first = q->RecordCount();
    while (q->Fetching()) {
        q->FetchForward();
        WaitForBackgroundRows();
    }
    QVERIFY(q->RecordCount() > first);
    QCOMPARE(q->RecordCount(), ScalarOf(fx.db().path(), "SELECT COUNT(*) FROM CARI WHERE ADI LIKE '%A%'").toInt());
}

void TestLargeLists::scrollingBringsMoreRows()
{
    TCariAraForm f;
    ShowActive(f);
    TDataSet* q = fx.dm()->CariQR;
    const int held = q->RecordCount();
    QScrollBar* bar = f.DBGrid1->verticalScrollBar();
    for (int i = 0; i < 20 && q->CanFetchForward(); ++i) {
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    }
    QVERIFY(q->RecordCount() > held);
    // Far into the list and back to its top: the rows before come again.
    TypeText("Z");
    const QString at = currentOf(q, "ADI");
    QVERIFY(at.startsWith("Z"));
    for (int i = 0; i < 40 && q->CanFetchBackward(); ++i) {
        bar->setValue(bar->minimum());
        QApplication::processEvents();
    }
    QVERIFY(!q->CanFetchBackward());
    QCOMPARE(currentOf(q, "ADI"), at);
}

void TestLargeLists::recordWindowsNavigateTheWholeTable_data()
{
    // The customer card and the request form read a screen at a time: their
    // first and last rows are those of the whole table in its order.
    QTest::addColumn<bool>("requestForm");
    QTest::addColumn<QString>("lastSql");
    QTest::newRow("customer card") << false
                                   << "SELECT FIRST 1 OTOMATIK FROM CARI ORDER BY ADI DESC, SOYADI DESC, OTOMATIK DESC";
    QTest::newRow("request form") << true << "SELECT MAX(OTOMATIK) FROM TEKNIK";
}

void TestLargeLists::recordWindowsNavigateTheWholeTable()
{
    QFETCH(bool, requestForm);
    QFETCH(QString, lastSql);
    std::unique_ptr<TRecordForm> window;
    if (requestForm)
        window = std::make_unique<TSIstekForm>();
    else
        window = std::make_unique<TCariForm>();
    ShowActive(*window);
    TDataSet* t = requestForm ? static_cast<TDataSet*>(fx.dm()->TeknikTB) : fx.dm()->CariTb;
    QVERIFY(t->Keyed());
    QVERIFY2(t->RowsRead() <= 100, qPrintable(QString::number(t->RowsRead())));
    QVERIFY(!window->Navigator->FirstBtn->isEnabled());
    QVERIFY(window->Navigator->LastBtn->isEnabled());
    window->Navigator->LastBtn->click();
    QVERIFY(t->AtLastRow());
    QVERIFY(window->Navigator->FirstBtn->isEnabled());
    QVERIFY(!window->Navigator->NextBtn->isEnabled());
    QCOMPARE(t->FieldByName("OTOMATIK")->AsInteger(), ScalarOf(fx.db().path(), lastSql).toInt());
    PressKey(Qt::Key_PageUp);
    QVERIFY(!t->AtLastRow());
    PressKey(Qt::Key_PageUp, Qt::ControlModifier);
    QVERIFY(t->AtFirstRow());
    QVERIFY2(t->RowsRead() <= 400, qPrintable(QString::number(t->RowsRead())));
    // Walked from the first row to the last, the window visits every row of
    // the table once, in order, holding no more than a few screens.
    QList<int> visited;
    int mostHeld = 0;
    for (t->First(); !t->Eof(); t->Next()) {
        visited << t->FieldByName("OTOMATIK")->AsInteger();
        mostHeld = std::max(mostHeld, t->RecordCount());
    }
    QCOMPARE(visited.size(), kRows);
    QCOMPARE(QSet<int>(visited.begin(), visited.end()).size(), kRows);
    if (requestForm)
        QVERIFY(std::is_sorted(visited.begin(), visited.end()));
    QVERIFY2(mostHeld < kRows, qPrintable(QString::number(mostHeld)));
    window->reject();
}

QTEST_MAIN(TestLargeLists)
#include "tst_largelists.moc"
