// The service request form driven by keys on a real database: defaults of a
// new request, the customer look-up, the amounts, the bit sets, the hand-back
// fields, the commands, the keys and the windows it opens.
#include <QtTest>

#include "common/core/handover.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/dbinputs.h"
#include "common/ui/messages.h"
#include "data/dm.h"
#include "fixture.h"
#include "keys.h"
#include "masterdata/cariaraform.h"
#include "masterdata/cariform.h"
#include "modal.h"
#include "requests/istekaraform.h"
#include "requests/raporform.h"
#include "requests/sistekform.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <functional>

namespace {

// Gives the focus to the widget, then runs the event loop once so that its focus-in handling (the
// yellow highlight, any state change) has happened before the first key arrives; an empty text
// just moves the focus.
void focusAndType(QWidget* w, const QString& text)
{
    w->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    TypeText(text);
}

// True only when all four hand-back widgets are visible; handBackHidden is not its negation, so a
// half-shown set fails both checks and is caught.
bool handBackShown(TSIstekForm& f)
{
    return f.TeslimEdenLabel->isVisible() && f.TeslimEdenCombo->isVisible() && f.TeslimTarihiLabel->isVisible() &&
           f.TeslimTarihiEdit->isVisible();
}

bool handBackHidden(TSIstekForm& f)
{
    return !f.TeslimEdenLabel->isVisible() && !f.TeslimEdenCombo->isVisible() && !f.TeslimTarihiLabel->isVisible() &&
           !f.TeslimTarihiEdit->isVisible();
}

// Collects the captions of the checked buttons in the order the list holds them, so the expected
// lists in the tests follow the on-screen order of each group.
QStringList checkedTexts(const QList<QAbstractButton*>& buttons)
{
    QStringList out;
    for (QAbstractButton* b : buttons)
        if (b->isChecked())
            out << b->text();
    return out;
}

} // namespace

class TestSIstekForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }
    // Each test starts from the same rows: two customers, one with an apostrophe in its code
    // (doubled to escape it in the SQL), and two staff names for the hand-back combo.
    void init()
    {
        fx.setUp({"INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON, ADRES) "
                  "VALUES ('K1', 'AHMET', 'YILMAZ', '05321112233', 'ÇARŞI CAD. 5')",
                  "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON, ADRES) "
                  "VALUES ('D''ARK', 'JAN', 'D''ARK', '02124445566', 'İSTANBUL')",
                  "INSERT INTO PERSONEL (ELEMAN) VALUES ('ZEYNEP')", "INSERT INTO PERSONEL (ELEMAN) VALUES ('MURAT')"});
        // The hand-over values are cleared so that a choice left by one test's search window or
        // card is never read by the next.
        ChosenCustomerId.clear();
        ChosenRequestId.clear();
        NewCustomerRequest.clear();
    }
    void cleanup() { fx.tearDown(); }

    void opensWithCommandRowAndFirstRequest();
    void newRequestDefaults();
    void lookupByCode();
    void lookupUnknownCodeAsks();
    void codeChangedOnSavedRequestKeepsNames();
    void amounts_data();
    void amounts();
    void emptyingQuantityLowersTotal();
    void movingKeepsStoredTotals();
    void spaceTypesThousands_data();
    void spaceTypesThousands();
    void numberFieldRefusesBadText_data();
    void numberFieldRefusesBadText();
    void bitSets();
    void handBackFollowsResult();
    void saveCheckDeleteCancel();
    void closeQuestion();
    void enterPagingAndUpperCase();
    void customerSearchAndCard();
    void requestSearch();
    void freeReportNote();

private:
    // Counts TEKNIK rows, narrowed by the SQL condition when one is given; with none, every row
    // counts, which is how the tests prove that nothing was saved.
    int count(const QString& where = QString())
    {
        return fx.db()
            .scalar("SELECT COUNT(*) FROM TEKNIK" + (where.isEmpty() ? QString() : " WHERE " + where))
            .toInt();
    }

    Fixture fx;
};

// Two saved requests; the form opens on the first (101), so its stored totals and result must be
// what the window shows.
void TestSIstekForm::opensWithCommandRowAndFirstRequest()
{
    fx.db().exec({"INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SONUC, YTUTAR1, GENEL_TOPLAM) "
                  "VALUES (101, 'K1', 'AHMET', 1, 1500, 1540)",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SONUC) VALUES (102, 'K1', 'AHMET', 0)"});
    TSIstekForm f;
    // Checked before ShowActive: the window is maximized from construction on, not by being shown.
    QVERIFY(f.windowState() & Qt::WindowMaximized);
    ShowActive(f);
    QCOMPARE(f.TitleBand->text(), QString("Teknik Servis İstek Formu"));
    QStringList captions;
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             f.YeniBtn, f.KaydetBtn, f.SilBtn, f.YenileBtn, f.VazgecBtn, f.YazdirBtn, f.AraBtn, f.RaporBtn, f.KapatBtn})
        captions << b->text();
    QCOMPARE(captions, QStringList({"F1 - Yeni", "F2 - Kaydet", "F3 - Sil", "F5 - Yenile", "F6 - Vazgeç", "F7 - Yazdır",
                                    "F11 - Ara", "F12 - Rapor", "ESC - Kapat"}));
    // Left to right in the row, the navigator last.
    QList<int> xs;
    // The x positions taken relative to the form must not decrease from left to right, and the
    // navigator must come after the close button.
    for (QWidget* w : std::initializer_list<QWidget*>{f.YeniBtn, f.VazgecBtn, f.YazdirBtn, f.AraBtn, f.RaporBtn,
                                                      f.KapatBtn, f.Navigator})
        xs << w->mapTo(&f, QPoint(0, 0)).x();
    QVERIFY2(std::is_sorted(xs.begin(), xs.end()), "command row out of order");
    QCOMPARE(f.YazdirMenu->actions().size(), 2);
    QCOMPARE(f.YazdirMenu->actions()[0]->text(), QString("Önizleme"));
    QCOMPARE(f.YazdirMenu->actions()[1]->text(), QString("Düzenle"));
    QCOMPARE(f.Navigator->FirstBtn->toolTip(), QString("İlk Kayıt (Ctrl - PgUp)"));
    QCOMPARE(f.Navigator->PriorBtn->toolTip(), QString("Önceki Kayıt (PgUp)"));
    QCOMPARE(f.Navigator->NextBtn->toolTip(), QString("Sonraki kayıt (PgDown)"));
    QCOMPARE(f.Navigator->LastBtn->toolTip(), QString("Son Kayıt (Ctrl - PgDown)"));
    QCOMPARE(f.CariAraBtn->text(), QString("F12-Cari Ara"));
    QCOMPARE(f.YeniCariBtn->text(), QString("F9-Yeni Cari"));
    QCOMPARE(f.KdvLabel->text(), QString("+ KDV"));

    // Browsing the first request, its totals as stored.
    QVERIFY(fx.dm()->ElamanTB->Active());
    QCOMPARE(f.FormNoEdit->text(), QString("101"));
    // Amounts are shown with a dot for thousands and a comma for decimals: 1500 reads "1.500,00".
    QCOMPARE(f.YTutarEdit[0]->text(), QString("1.500,00"));
    QCOMPARE(f.GenelToplamEdit->text(), QString("1.540,00"));
    // SONUC 1 checks the "Tamam" button; elsewhere clicking button n saves SONUC = n, so the
    // stored value is the button's index.
    QCOMPARE(checkedTexts(f.SonucRG->Buttons()), QStringList({"Tamam"}));
    for (QWidget* w : std::initializer_list<QWidget*>{f.YeniBtn, f.SilBtn, f.YenileBtn, f.YazdirBtn, f.AraBtn,
                                                      f.RaporBtn, f.Navigator})
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    // While browsing, the commands that need a pending edit (save, cancel, customer search, new
    // customer) are disabled; newRequestDefaults checks the reverse set.
    for (QWidget* w : std::initializer_list<QWidget*>{f.KaydetBtn, f.VazgecBtn, f.CariAraBtn, f.YeniCariBtn})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // Computed amounts are never visited.
    QCOMPARE(f.GenelToplamEdit->focusPolicy(), Qt::NoFocus);
    QCOMPARE(f.YTutarEdit[2]->focusPolicy(), Qt::NoFocus);
    QVERIFY(f.GenelToplamEdit->isReadOnly());

    // Closing releases both shared tables and unhooks the insert handler, so a later window
    // sharing the data module starts clean.
    f.close();
    QVERIFY(!fx.dm()->TeknikTB->Active());
    QVERIFY(!fx.dm()->ElamanTB->Active());
    // Nothing of the window stays attached to the shared table.
    QVERIFY(!fx.dm()->TeknikTB->AfterInsert);
}

// F1 starts a new request; the tests check its default values, which controls are enabled, and
// that it can be saved with nothing but a customer code.
void TestSIstekForm::newRequestDefaults()
{
    TSIstekForm f;
    ShowActive(f);
    // The time is read before and after F1 because the minute may turn over between the two; SAAT
    // must match one of them.
    const QTime before = QTime::currentTime();
    PressKey(Qt::Key_F1);
    const QTime after = QTime::currentTime();
    TDataSet* t = fx.dm()->TeknikTB;
    QCOMPARE(t->State(), DSState::Insert);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.FormNoEdit));
    QCOMPARE(f.FormNoEdit->text(), QString());
    // TARIH holds today's date at midnight, while the time of day goes to SAAT as "hh:mm" text.
    QCOMPARE(t->FieldByName("TARIH")->AsDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    QCOMPARE(f.TarihEdit->Text(), QDate::currentDate().toString("dd.MM.yyyy"));
    const QString saat = f.SaatEdit->text();
    QVERIFY2(saat == before.toString("hh:mm") || saat == after.toString("hh:mm"), qPrintable(saat));
    QCOMPARE(checkedTexts(f.SonucRG->Buttons()), QStringList({"Bakılıyor"}));
    QCOMPARE(checkedTexts(f.ServisTanimiCG->Boxes()),
             QStringList({"Kendi Teknik Servisimizde", "Normal Mesai Saatlerinde"}));
    // The two default service boxes are stored as the one text value "6" in SERVIS_TANIMI.
    QCOMPARE(t->FieldByName("SERVIS_TANIMI")->AsString(), QString("6"));
    QVERIFY(checkedTexts(f.UrunCG->Boxes()).isEmpty());
    QVERIFY(checkedTexts(f.DurumuRG->Buttons()).isEmpty());
    QVERIFY(t->FieldByName("GENEL_TOPLAM")->IsNull());
    QVERIFY(handBackHidden(f));
    for (QWidget* w : std::initializer_list<QWidget*>{f.KaydetBtn, f.VazgecBtn, f.CariAraBtn, f.YeniCariBtn})
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    for (QWidget* w : std::initializer_list<QWidget*>{f.YeniBtn, f.SilBtn, f.YenileBtn, f.YazdirBtn, f.AraBtn,
                                                      f.RaporBtn, f.Navigator})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // The focused input is yellow, the one left white again.
    QCOMPARE(f.FormNoEdit->palette().color(QPalette::Base), QColor(255, 255, 0));
    // Enter moves on from the form number to the customer code, and the highlight moves with the
    // focus.
    PressKey(Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.LMDDBEdit1));
    QCOMPARE(f.FormNoEdit->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(f.LMDDBEdit1->palette().color(QPalette::Base), QColor(255, 255, 0));

    // A request may be saved with a code and nothing else.
    TypeText("k1");
    // Typed in lower case, saved as "K1"; with no form number the row is stored with FORM_NO NULL,
    // SONUC 0 and the default services.
    PressKey(Qt::Key_F2);
    QCOMPARE(t->State(), DSState::Browse);
    QCOMPARE(count("FORM_NO IS NULL AND CARI_KODU = 'K1' AND SONUC = 0 AND SERVIS_TANIMI = '6'"), 1);
    // The time shown in the window is the one written to the database.
    QCOMPARE(fx.db().scalar("SELECT SAAT FROM TEKNIK").toString(), saat);
}

void TestSIstekForm::lookupByCode()
{
    TSIstekForm f;
    ShowActive(f);
    PressKey(Qt::Key_F1);
    // The form number 15 is typed first, then Enter leads to the code field.
    TypeText("15");
    PressKey(Qt::Key_Return);
    // Typed in lower case, found as stored.
    TypeText("k1");
    QCOMPARE(f.LMDDBEdit1->text(), QString("K1"));
    // A tax office typed before the lookup must survive it: the lookup fills in the name, surname,
    // phone and address only.
    f.VergiEdit->setFocus();
    TypeText("KADIKÖY 123");
    f.LMDDBEdit1->setFocus();
    PressKey(Qt::Key_Return);
    // After a successful lookup focus jumps to the name field, and no message box is shown.
    QCOMPARE(Focused(), static_cast<QWidget*>(f.AdiEdit));
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(f.AdiEdit->text(), QString("AHMET"));
    QCOMPARE(f.SoyadiEdit->text(), QString("YILMAZ"));
    QCOMPARE(f.TelefonEdit->text(), QString("05321112233"));
    QCOMPARE(f.AdresMemo->toPlainText(), QString("ÇARŞI CAD. 5"));
    QCOMPARE(f.VergiEdit->text(), QString("KADIKÖY 123"));
    // The request's CARI_ID is the customer's OTOMATIK value, not its code.
    const int k1 = fx.db().scalar("SELECT OTOMATIK FROM CARI WHERE CARI_KODU = 'K1'").toInt();
    QCOMPARE(fx.dm()->TeknikTB->FieldByName("CARI_ID")->AsInteger(), k1);

    // A code holding an apostrophe is found as itself.
    f.LMDDBEdit1->setFocus();
    f.LMDDBEdit1->selectAll();
    // Looking up D'ARK must not break on the quote; the names change to that customer's while the
    // form number and tax office stay.
    TypeText("d'ark");
    PressKey(Qt::Key_Return);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(f.AdiEdit->text(), QString("JAN"));
    QCOMPARE(f.SoyadiEdit->text(), QString("D'ARK"));
    PressKey(Qt::Key_F2);
    // VARGI_DAIRESI_NO is the column's name as the schema spells it.
    QCOMPARE(count("CARI_KODU = 'D''ARK' AND ADI = 'JAN' AND FORM_NO = 15 AND VARGI_DAIRESI_NO = 'KADIKÖY 123'"), 1);
}

void TestSIstekForm::lookupUnknownCodeAsks()
{
    TSIstekForm f;
    ShowActive(f);
    PressKey(Qt::Key_F1);
    PressKey(Qt::Key_Return);
    TypeText("YOK1");
    // The answer is queued before the key press because the question box is modal and is answered
    // when it appears.
    fx.answer(QMessageBox::No);
    PressKey(Qt::Key_Return);
    // uncheckedBoxes counts boxes shown but not yet matched by expectBox; here one question is
    // waiting to be checked.
    QCOMPARE(fx.uncheckedBoxes(), 1);
    QCOMPARE(fx.boxes().shown().constLast().buttons, QMessageBox::Yes | QMessageBox::No);
    fx.expectBox("Aranan Kodda Cari Bulunamadı.. Cari Kartı Açılsın mı?", ".::?::.", QMessageBox::Question);
    // Answering No keeps focus on the code, leaves the names empty and CARI_ID NULL.
    QCOMPARE(Focused(), static_cast<QWidget*>(f.LMDDBEdit1));
    QCOMPARE(f.AdiEdit->text(), QString());
    QVERIFY(fx.dm()->TeknikTB->FieldByName("CARI_ID")->IsNull());
    // Leaving again asks again.
    fx.answer(QMessageBox::No);
    PressKey(Qt::Key_Return);
    fx.expectBox("Aranan Kodda Cari Bulunamadı.. Cari Kartı Açılsın mı?", ".::?::.", QMessageBox::Question);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.LMDDBEdit1));
    // Saved with a code that names no customer.
    PressKey(Qt::Key_F2);
    // The request is still saved with the typed code and a NULL CARI_ID.
    QCOMPARE(count("CARI_KODU = 'YOK1' AND CARI_ID IS NULL"), 1);
}

void TestSIstekForm::codeChangedOnSavedRequestKeepsNames()
{
    // A saved request with CARI_ID 77 and names of its own; changing its code must not overwrite
    // these.
    fx.db().exec({"INSERT INTO TEKNIK (CARI_ID, CARI_KODU, ADI, SOYADI, TELEFON) "
                  "VALUES (77, 'ESKİ', 'VELİ', 'KARA', '111')"});
    TSIstekForm f;
    ShowActive(f);
    // An empty text only moves the focus to the code field.
    focusAndType(f.LMDDBEdit1, "");
    f.LMDDBEdit1->selectAll();
    TypeText("K1");
    // Typing into a browsed request switches the table to Edit.
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Edit);
    PressKey(Qt::Key_Return);
    // K1 exists, yet on a saved request the lookup neither asks nor refills: the names, phone and
    // CARI_ID 77 stay.
    QCOMPARE(fx.uncheckedBoxes(), 0);
    PressKey(Qt::Key_F2);
    QCOMPARE(count("CARI_KODU = 'K1' AND CARI_ID = 77 AND ADI = 'VELİ' AND SOYADI = 'KARA' AND TELEFON = '111'"), 1);
}

void TestSIstekForm::amounts_data()
{
    // The wiring: amounts typed into the window, as a user types them, reach
    // the rule and its results show and are saved. (Every case of the rule is
    // in tst_requestrules.)
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("fee");
    QTest::addColumn<double>("line");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("lineText");
    QTest::addColumn<QString>("totalText");
    // 2 x 150,25 = 300,50 for the line, plus the fee of 40 gives 340,50.
    QTest::newRow("2 x 150,25 + 40") << "2"
                                     << "150,25"
                                     << "40" << 300.5 << 340.5 << "300,50"
                                     << "340,50";
    // An empty quantity counts as a line total of 0, so only the fee of 10 remains.
    QTest::newRow("quantity empty") << ""
                                    << "150"
                                    << "10" << 0.0 << 10.0 << "0,00"
                                    << "10,00";
    // A negative fee lowers the total: 100 - 30 = 70.
    QTest::newRow("fee negative") << "1"
                                  << "100"
                                  << "-30" << 100.0 << 70.0 << "100,00"
                                  << "70,00";
    // 3 x 1,123456789012345 keeps full precision in the column (3.370370367037035) but shows
    // rounded to two decimals.
    QTest::newRow("many decimals") << "3"
                                   << "1,123456789012345"
                                   << "" << 3.370370367037035 << 3.370370367037035 << "3,37"
                                   << "3,37";
    // A typed thousands dot is read as grouping: 1.234,5 is 1234.5, times 2 is 2469.
    QTest::newRow("thousands typed") << "2"
                                     << "1.234,5"
                                     << "" << 2469.0 << 2469.0 << "2.469,00"
                                     << "2.469,00";
    // The product lies far beyond 2^53, so the double is rounded; the long literal and the shown
    // digits both stand for that one double.
    QTest::newRow("largest quantity") << "2147483647"
                                      << "999999999999"
                                      << "" << 2147483646997852516353.0 << 2147483646997852516353.0
                                      << "2.147.483.646.997.852.585.984,00"
                                      << "2.147.483.646.997.852.585.984,00";
}

void TestSIstekForm::amounts()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, fee);
    QFETCH(double, line);
    QFETCH(double, total);
    QFETCH(QString, lineText);
    QFETCH(QString, totalText);
    TSIstekForm f;
    ShowActive(f);
    // A new request with customer K1, so that saving is not refused for want of a customer.
    PressKey(Qt::Key_F1);
    PressKey(Qt::Key_Return);
    TypeText("K1");
    PressKey(Qt::Key_Return);
    // The second line, typed as a user would: quantity, Enter, price, Enter.
    focusAndType(f.YAdetEdit[1], quantity);
    PressKey(Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.YBirimEdit[1]));
    TypeText(price);
    PressKey(Qt::Key_Return);
    // The line total is skipped: the next line's part follows.
    QCOMPARE(Focused(), static_cast<QWidget*>(f.YUrunEdit[2]));
    focusAndType(f.ServisUcretiEdit, fee);
    PressKey(Qt::Key_Return);
    // No message box may appear for any of these inputs, including the empty and the negative one.
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(f.YTutarEdit[1]->text(), lineText);
    QCOMPARE(f.GenelToplamEdit->text(), totalText);
    // Even the largest total is written out in digits, with no exponent form.
    QVERIFY(!f.GenelToplamEdit->text().contains('e', Qt::CaseInsensitive));
    // Lines never typed into stay empty.
    QCOMPARE(f.YTutarEdit[0]->text(), QString());
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Browse);
    QCOMPARE(fx.db().scalar("SELECT YTUTAR2 FROM TEKNIK").toDouble(), line);
    QCOMPARE(fx.db().scalar("SELECT GENEL_TOPLAM FROM TEKNIK").toDouble(), total);
    // The first line, never typed into, stays NULL rather than 0.
    QVERIFY(fx.db().scalar("SELECT YTUTAR1 FROM TEKNIK").isNull());
}

void TestSIstekForm::emptyingQuantityLowersTotal()
{
    TSIstekForm f;
    ShowActive(f);
    PressKey(Qt::Key_F1);
    PressKey(Qt::Key_Return);
    TypeText("K1");
    // Two lines, 2 x 100 and 1 x 50, plus a fee of 20: 200 + 50 + 20 = 270.
    focusAndType(f.YAdetEdit[0], "2");
    PressKey(Qt::Key_Return);
    TypeText("100");
    focusAndType(f.YAdetEdit[3], "1");
    PressKey(Qt::Key_Return);
    TypeText("50");
    focusAndType(f.ServisUcretiEdit, "20");
    PressKey(Qt::Key_Return);
    QCOMPARE(f.GenelToplamEdit->text(), QString("270,00"));
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.db().scalar("SELECT GENEL_TOPLAM FROM TEKNIK").toDouble(), 270.0);

    // The saved request: the first line's quantity emptied.
    f.YAdetEdit[0]->setFocus();
    f.YAdetEdit[0]->selectAll();
    PressKey(Qt::Key_Backspace);
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Edit);
    PressKey(Qt::Key_Return);
    // The emptied line becomes 0,00 and the total drops to 0 + 50 + 20 = 70.
    QCOMPARE(f.YTutarEdit[0]->text(), QString("0,00"));
    QCOMPARE(f.GenelToplamEdit->text(), QString("70,00"));
    PressKey(Qt::Key_F2);
    // The emptied quantity is saved as NULL while its line total is saved as 0.
    QVERIFY(fx.db().scalar("SELECT YADET1 FROM TEKNIK").isNull());
    QCOMPARE(fx.db().scalar("SELECT YTUTAR1 FROM TEKNIK").toDouble(), 0.0);
    QCOMPARE(fx.db().scalar("SELECT GENEL_TOPLAM FROM TEKNIK").toDouble(), 70.0);
}

// Stored totals are kept as read: browsing, paging and refreshing never recompute them.
void TestSIstekForm::movingKeepsStoredTotals()
{
    // Totals that the rules would not give: stored by an older version.
    fx.db().exec({"INSERT INTO TEKNIK (FORM_NO, CARI_KODU, YADET1, YBIRIM1, YTUTAR1, SERVIS_UCRETI, GENEL_TOPLAM) "
                  "VALUES (1, 'K1', 2, 10, 999, 5, 12345)",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, YADET1, YBIRIM1, YTUTAR1, GENEL_TOPLAM) "
                  "VALUES (2, 'K1', 3, 0.4, 1.2, 7)"});
    // Row 1's 999 is not 2 x 10 and its total is not 999 + 5, so any recomputing would show up
    // here.
    TSIstekForm f;
    ShowActive(f);
    QCOMPARE(f.GenelToplamEdit->text(), QString("12.345,00"));
    PressKey(Qt::Key_PageDown);
    QCOMPARE(f.FormNoEdit->text(), QString("2"));
    QCOMPARE(f.YTutarEdit[0]->text(), QString("1,20"));
    // Row 2's stored 1.2 and 7 are shown as they are, not as 3 x 0.4 recomputed.
    QCOMPARE(f.GenelToplamEdit->text(), QString("7,00"));
    PressKey(Qt::Key_PageUp);
    // F5 re-reads the current row and must leave the table in Browse, with nothing changed.
    PressKey(Qt::Key_F5);
    QCOMPARE(f.YTutarEdit[0]->text(), QString("999,00"));
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Browse);
    // Closing writes nothing back: all three stored values are unchanged in the database.
    f.close();
    QCOMPARE(fx.db().scalar("SELECT GENEL_TOPLAM FROM TEKNIK WHERE FORM_NO = 1").toDouble(), 12345.0);
    QCOMPARE(fx.db().scalar("SELECT YTUTAR1 FROM TEKNIK WHERE FORM_NO = 1").toDouble(), 999.0);
    QCOMPARE(fx.db().scalar("SELECT GENEL_TOPLAM FROM TEKNIK WHERE FORM_NO = 2").toDouble(), 7.0);
}

void TestSIstekForm::spaceTypesThousands_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // A space in an amount field adds three zeros: "12 " becomes 12000.
    QTest::newRow("unit price") << "YBirimEdit1"
                                << "12 "
                                << "12000";
    // Two spaces add six zeros: "1  " becomes 1000000.
    QTest::newRow("unit price, twice") << "YBirimEdit5"
                                       << "1  "
                                       << "1000000";
    QTest::newRow("service fee") << "ServisUcretiEdit"
                                 << "15 "
                                 << "15000";
    // In text fields and memos a space is an ordinary space.
    QTest::newRow("text field") << "YUrunEdit1"
                                << "ANA KART"
                                << "ANA KART";
    QTest::newRow("memo") << "ArizaMemo"
                          << "AÇILMIYOR VE"
                          << "AÇILMIYOR VE";
}

void TestSIstekForm::spaceTypesThousands()
{
    QFETCH(QString, input);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TSIstekForm f;
    ShowActive(f);
    PressKey(Qt::Key_F1);
    // Widgets are found by object name; the name's number matches the column suffix, as the rows
    // of numberFieldRefusesBadText pair them.
    auto* w = f.findChild<QWidget*>(input);
    QVERIFY(w);
    focusAndType(w, typed);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        QCOMPARE(e->text(), shown);
    else
        QCOMPARE(qobject_cast<QPlainTextEdit*>(w)->toPlainText(), shown);
}

void TestSIstekForm::numberFieldRefusesBadText_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("column");
    // Letters in an integer field are refused when leaving it.
    QTest::newRow("form number") << "FormNoEdit"
                                 << "12A"
                                 << "FORM_NO";
    // An eleven-digit form number is refused as too large.
    QTest::newRow("form number too large") << "FormNoEdit"
                                           << "99999999999"
                                           << "FORM_NO";
    QTest::newRow("quantity") << "YAdetEdit2"
                              << "İKİ"
                              << "YADET2";
    // A quantity takes whole numbers only, so "2,5" is refused.
    QTest::newRow("quantity with decimals") << "YAdetEdit2"
                                            << "2,5"
                                            << "YADET2";
    QTest::newRow("unit price") << "YBirimEdit3"
                                << "ONBEŞ"
                                << "YBIRIM3";
    // 10^15 is refused as beyond the largest amount, while amounts gives 999999999999 as accepted.
    QTest::newRow("unit price beyond the largest amount") << "YBirimEdit3"
                                                          << "1000000000000000"
                                                          << "YBIRIM3";
    // Two decimal commas make no number.
    QTest::newRow("service fee") << "ServisUcretiEdit"
                                 << "1,2,3"
                                 << "SERVIS_UCRETI";
}

void TestSIstekForm::numberFieldRefusesBadText()
{
    QFETCH(QString, input);
    QFETCH(QString, typed);
    QFETCH(QString, column);
    TSIstekForm f;
    ShowActive(f);
    PressKey(Qt::Key_F1);
    PressKey(Qt::Key_Return);
    TypeText("K1");
    auto* w = f.findChild<QLineEdit*>(input);
    QVERIFY(w);
    focusAndType(w, typed);
    PressKey(Qt::Key_Return);
    // Leaving the field shows one critical box; its text differs by case, so the box is checked
    // with its own text, which must end in a full stop.
    QCOMPARE(fx.uncheckedBoxes(), 1);
    const Msg::Shown refusal = fx.boxes().shown().constLast();
    QVERIFY(refusal.text.endsWith('.'));
    fx.expectBox(refusal.text, "Bemara Teknik Servis Takibi", QMessageBox::Critical);
    // The refused text stays in the field with the focus, and the column stays NULL.
    QCOMPARE(Focused(), static_cast<QWidget*>(w));
    QCOMPARE(w->text(), typed);
    QVERIFY(fx.dm()->TeknikTB->FieldByName(column)->IsNull());
    // Saving refuses as well; nothing reaches the database.
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.uncheckedBoxes(), 1);
    fx.expectBox(fx.boxes().shown().constLast().text, "Bemara Teknik Servis Takibi", QMessageBox::Critical);
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Insert);
    QCOMPARE(count(), 0);
    // Put right, it saves.
    w->selectAll();
    TypeText("7");
    PressKey(Qt::Key_F2);
    QCOMPARE(count(column + " = 7"), 1);
}

void TestSIstekForm::bitSets()
{
    // Row 1: no products, services '17'; row 2: services NULL, products '255'. Each group is
    // stored as a sum of bit values, one per box.
    fx.db().exec({"INSERT INTO TEKNIK (FORM_NO, CARI_KODU, URUN, SERVIS_TANIMI) VALUES (1, 'K1', NULL, '17')",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, URUN) VALUES (2, 'K1', '255')"});
    TSIstekForm f;
    ShowActive(f);
    // A NULL set ticks nothing; '17' ticks two service boxes.
    QVERIFY(checkedTexts(f.UrunCG->Boxes()).isEmpty());
    QCOMPARE(checkedTexts(f.ServisTanimiCG->Boxes()),
             QStringList({"Müşterinin Yerinde", "Merkez Servise Gönderildi."}));
    // Ticking boxes of a browsed request starts editing it.
    f.UrunCG->Boxes()[0]->click();
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Edit);
    f.UrunCG->Boxes()[2]->click();
    QCOMPARE(checkedTexts(f.UrunCG->Boxes()), QStringList({"PC", "Printer"}));
    PressKey(Qt::Key_F2);
    // Boxes 0 and 2 stored as 1 + 4 = 5.
    QCOMPARE(fx.db().scalar("SELECT URUN FROM TEKNIK WHERE FORM_NO = 1").toString(), QString("5"));
    PressKey(Qt::Key_PageDown);
    // '255' has all eight low bits set, so all eight product boxes are ticked.
    QCOMPARE(checkedTexts(f.UrunCG->Boxes()).size(), 8);
    QVERIFY(checkedTexts(f.ServisTanimiCG->Boxes()).isEmpty());
    // By keyboard: space ticks the focused box.
    f.ServisTanimiCG->Boxes()[3]->setFocus();
    TypeText(" ");
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.db().scalar("SELECT SERVIS_TANIMI FROM TEKNIK WHERE FORM_NO = 2").toString(), QString("8"));
}

void TestSIstekForm::handBackFollowsResult()
{
    // The first request shown has no result.
    fx.db().exec({"INSERT INTO TEKNIK (FORM_NO, CARI_KODU, SONUC) VALUES (1, 'K1', NULL)",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, SONUC, TESLIM_EDEN, TESLIM_TARIHI) "
                  "VALUES (2, 'K1', 6, 'MURAT', '05.03.2008')"});
    TSIstekForm f;
    ShowActive(f);
    // A NULL result checks no button and hides the hand-back fields.
    QVERIFY(checkedTexts(f.SonucRG->Buttons()).isEmpty());
    QVERIFY(handBackHidden(f));
    PressKey(Qt::Key_PageDown);
    QVERIFY(handBackShown(f));
    QCOMPARE(f.TeslimEdenCombo->currentText(), QString("MURAT"));
    QCOMPARE(f.TeslimTarihiEdit->Text(), QString("05.03.2008"));
    PressKey(Qt::Key_PageUp);
    QVERIFY(handBackHidden(f));
    // Ctrl+PgDown goes to the last row, row 2, whose result 6 shows the fields.
    PressKey(Qt::Key_PageDown, Qt::ControlModifier);
    QVERIFY(handBackShown(f));

    // Picking another result hides them at once and keeps their values.
    f.SonucRG->Buttons()[1]->click();
    QVERIFY(handBackHidden(f));
    PressKey(Qt::Key_F2);
    QCOMPARE(count("FORM_NO = 2 AND SONUC = 1 AND TESLIM_EDEN = 'MURAT' AND TESLIM_TARIHI = '05.03.2008'"), 1);
    // Picking "Teslim Edildi" shows them; Enter from the fee goes there.
    f.SonucRG->Buttons()[6]->click();
    QVERIFY(handBackShown(f));
    f.ServisUcretiEdit->setFocus();
    PressKey(Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.TeslimEdenCombo));
    // Delete empties the receiver combo, which is saved as NULL.
    PressKey(Qt::Key_Delete);
    PressKey(Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.TeslimTarihiEdit->Edit));
    PressKey(Qt::Key_F2);
    QCOMPARE(count("FORM_NO = 2 AND SONUC = 6 AND TESLIM_EDEN IS NULL"), 1);
    // Hidden, Enter from the fee goes on to the result.
    f.SonucRG->Buttons()[5]->click();
    f.ServisUcretiEdit->setFocus();
    PressKey(Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.SonucRG->Buttons()[0]));
    PressKey(Qt::Key_F2);
    // Cancelling a change of result shows the saved one again.
    fx.answer(QMessageBox::Yes);
    f.SonucRG->Buttons()[6]->click();
    QVERIFY(handBackShown(f));
    PressKey(Qt::Key_F6);
    fx.expectBox("Yapılan Değişikliklerden Vazgeçmek İstediğinizden Emin misiniz ?", ".:: ? ::.",
                 QMessageBox::Question);
    QVERIFY(handBackHidden(f));
}

void TestSIstekForm::saveCheckDeleteCancel()
{
    TSIstekForm f;
    ShowActive(f);
    // On an empty table "F3 - Sil" asks nothing.
    PressKey(Qt::Key_F3);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    PressKey(Qt::Key_F1);
    TypeText("44");
    // Saving without a customer is refused with a warning; the row stays in Insert with its form
    // number, and nothing is written.
    PressKey(Qt::Key_F2);
    fx.expectBox("Kayıt Etmeden Önce Bir Müşteri Seçiniz..", ".:: ! ::.", QMessageBox::Warning);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Insert);
    QCOMPARE(f.FormNoEdit->text(), QString("44"));
    QCOMPARE(count(), 0);

    // Cancel: No keeps the new request, Yes drops it.
    fx.answer(QMessageBox::No);
    PressKey(Qt::Key_F6);
    fx.expectBox("Yapılan Değişikliklerden Vazgeçmek İstediğinizden Emin misiniz ?", ".:: ? ::.",
                 QMessageBox::Question);
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Insert);
    fx.answer(QMessageBox::Yes);
    PressKey(Qt::Key_F6);
    fx.expectBox("Yapılan Değişikliklerden Vazgeçmek İstediğinizden Emin misiniz ?", ".:: ? ::.",
                 QMessageBox::Question);
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Browse);
    QCOMPARE(fx.dm()->TeknikTB->RecordCount(), 0);

    // Saved, then deleted after the question.
    PressKey(Qt::Key_F1);
    PressKey(Qt::Key_Return);
    TypeText("K1");
    PressKey(Qt::Key_F2);
    QCOMPARE(count(), 1);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    // No to the delete question keeps the row; Yes removes it.
    fx.answer(QMessageBox::No);
    PressKey(Qt::Key_F3);
    fx.expectBox("Bu İstek Formunu Silmek İstediğinizden Emin misiniz ?", ".:: ? ::.", QMessageBox::Question);
    QCOMPARE(count(), 1);
    fx.answer(QMessageBox::Yes);
    PressKey(Qt::Key_F3);
    fx.expectBox("Bu İstek Formunu Silmek İstediğinizden Emin misiniz ?", ".:: ? ::.", QMessageBox::Question);
    QCOMPARE(count(), 0);
}

void TestSIstekForm::closeQuestion()
{
    TSIstekForm f;
    ShowActive(f);
    PressKey(Qt::Key_F1);
    TypeText("9");
    // Escape with an unsaved new request asks first; No keeps the window open with the request and
    // its form number.
    fx.answer(QMessageBox::No);
    PressKey(Qt::Key_Escape);
    fx.expectBox("Kayıt Edilmemiş Bilgi Mevcut...Çıkmak İstediğinizden Eminmisiniz ?", ".::?::.",
                 QMessageBox::Question);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QVERIFY(f.isVisible());
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Insert);
    QCOMPARE(f.FormNoEdit->text(), QString("9"));
    // Yes closes the window, releases the table and discards the unsaved request.
    fx.answer(QMessageBox::Yes);
    PressKey(Qt::Key_Escape);
    fx.expectBox("Kayıt Edilmemiş Bilgi Mevcut...Çıkmak İstediğinizden Eminmisiniz ?", ".::?::.",
                 QMessageBox::Question);
    QVERIFY(!f.isVisible());
    QVERIFY(!fx.dm()->TeknikTB->Active());
    QCOMPARE(count(), 0);
    // Closed while browsing: no question.
    TSIstekForm g;
    ShowActive(g);
    PressKey(Qt::Key_Escape);
    QVERIFY(!g.isVisible());
    QCOMPARE(fx.uncheckedBoxes(), 0);
}

void TestSIstekForm::enterPagingAndUpperCase()
{
    fx.db().exec({"INSERT INTO TEKNIK (FORM_NO, CARI_KODU) VALUES (1, 'K1')",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU) VALUES (2, 'K1')",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU) VALUES (3, 'K1')"});
    TSIstekForm f;
    ShowActive(f);
    // Exact modifiers: Shift or Alt with the paging keys do nothing.
    PressKey(Qt::Key_PageDown, Qt::ShiftModifier);
    QCOMPARE(f.FormNoEdit->text(), QString("1"));
    PressKey(Qt::Key_PageDown, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(f.FormNoEdit->text(), QString("1"));
    PressKey(Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(f.FormNoEdit->text(), QString("3"));
    PressKey(Qt::Key_PageUp);
    QCOMPARE(f.FormNoEdit->text(), QString("2"));
    PressKey(Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(f.FormNoEdit->text(), QString("1"));
    // The navigator's last button does what Ctrl+PgDown does.
    f.Navigator->LastBtn->click();
    QCOMPARE(f.FormNoEdit->text(), QString("3"));

    // Enter moves on from the memo; typed letters arrive upper-cased.
    focusAndType(f.AdresMemo, "ılgaz sk. i");
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Edit);
    QCOMPARE(f.AdresMemo->toPlainText(), QString("ILGAZ SK. İ"));
    // Enter in the memo moves the focus on and adds no line break to the text.
    PressKey(Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.VergiEdit));
    QCOMPARE(f.AdresMemo->toPlainText(), QString("ILGAZ SK. İ"));
    // While editing the paging keys and F1 do nothing.
    PressKey(Qt::Key_PageUp);
    PressKey(Qt::Key_F1);
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Edit);
    QCOMPARE(f.FormNoEdit->text(), QString("3"));
    PressKey(Qt::Key_F2);
    QCOMPARE(count("FORM_NO = 3 AND ADRES = 'ILGAZ SK. İ'"), 1);

    // The whole entry order by Enter, from the form number to the result.
    PressKey(Qt::Key_F1);
    // Records each widget that Enter reaches on a new request, starting from the form number.
    QList<QWidget*> visited{Focused()};
    PressKey(Qt::Key_Return);
    visited << Focused();
    TypeText("K1");
    // An option group is one stop: its checked option, or its first.
    for (int i = 0; i < 80 && visited.last()->parentWidget() != f.SonucRG; ++i) {
        PressKey(Qt::Key_Return);
        visited << Focused();
    }
    const QList<QWidget*> expected = {f.FormNoEdit, f.LMDDBEdit1, f.AdiEdit,         f.SoyadiEdit, f.TelefonEdit,
                                      f.AdresMemo,  f.VergiEdit,  f.TarihEdit->Edit, f.SaatEdit};
    QCOMPARE(visited.mid(0, expected.size()), expected);
    auto at = [&](QWidget* w) { return visited.indexOf(w); };
    // Each option group is one stop: the state group follows the time, and the first product box
    // comes right after it.
    QCOMPARE(at(f.DurumuRG->Buttons()[0]), at(f.SaatEdit) + 1);
    QCOMPARE(at(f.UrunCG->Boxes()[0]), at(f.SaatEdit) + 2);
    QCOMPARE(at(f.DigerUrunMemo), at(f.UrunCG->Boxes()[7]) + 1);
    QVERIFY(at(f.DigerUrunMemo) < at(f.GetirenEdit));
    QVERIFY(at(f.GetirenEdit) < at(f.TeslimAlanCombo));
    QVERIFY(at(f.TeslimAlanCombo) < at(f.ServisTanimiCG->Boxes()[0]));
    QVERIFY(at(f.ServisTanimiCG->Boxes()[4]) < at(f.KargoEdit));
    QVERIFY(at(f.KargoEdit) < at(f.KargoFaturaEdit));
    QVERIFY(at(f.KargoFaturaEdit) < at(f.KargoTarihiEdit->Edit));
    QVERIFY(at(f.KargoTarihiEdit->Edit) < at(f.ArizaMemo));
    QVERIFY(at(f.ArizaMemo) < at(f.YapilanMemo));
    QCOMPARE(at(f.YUrunEdit[0]), at(f.YapilanMemo) + 1);
    // Each part line is visited as product, brand, quantity, unit price; its total is never
    // reached.
    for (int n = 0; n < TSIstekForm::kPartLines; ++n) {
        QCOMPARE(at(f.YMarkaEdit[n]), at(f.YUrunEdit[n]) + 1);
        QCOMPARE(at(f.YAdetEdit[n]), at(f.YUrunEdit[n]) + 2);
        QCOMPARE(at(f.YBirimEdit[n]), at(f.YUrunEdit[n]) + 3);
        QCOMPARE(at(f.YTutarEdit[n]), -1);
    }
    // The fee follows the fifth line's unit price, and the grand total is never visited.
    QCOMPARE(at(f.ServisUcretiEdit), at(f.YBirimEdit[4]) + 1);
    QCOMPARE(at(f.GenelToplamEdit), -1);
    // The new request's result "Bakılıyor" right after the fee; the hidden
    // hand-back fields are passed over.
    QCOMPARE(at(f.SonucRG->Buttons()[0]), at(f.ServisUcretiEdit) + 1);
    QCOMPARE(visited.last(), static_cast<QWidget*>(f.SonucRG->Buttons()[0]));
    // Enter from the result wraps round to the form number, with no question.
    PressKey(Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.FormNoEdit));
    QCOMPARE(fx.uncheckedBoxes(), 0);
}

void TestSIstekForm::customerSearchAndCard()
{
    TSIstekForm f;
    ShowActive(f);
    // While browsing F12 opens no customer search (it is the free report's
    // key then) and F9 does nothing.
    bool opened = false;
    {
        // The handlers are registered on a local object that goes out of scope before the later
        // steps, and the report handler rejects the report that F12 opens while browsing.
        QObject watch;
        OnModal<TCariAraForm>(&watch, [&opened](TCariAraForm* w) {
            opened = true;
            w->reject();
        });
        OnModal<TCariForm>(&watch, [&opened](TCariForm* w) {
            opened = true;
            w->reject();
        });
        OnModal<TRaporForm>(&watch, [](TRaporForm* w) { w->reject(); });
        PressKey(Qt::Key_F12);
        PressKey(Qt::Key_F9);
        // The short wait gives a modal window the time to appear before checking that none did.
        QTest::qWait(50);
    }
    QVERIFY(!opened);

    // F12 while a new request is entered: the chosen customer fills it.
    PressKey(Qt::Key_F1);
    // In the search, "ah" then Enter chooses AHMET; the form is filled as by a code lookup, and
    // focus goes to the name.
    OnModal<TCariAraForm>(&f, [](TCariAraForm* w) {
        TypeText("ah");
        PressKey(Qt::Key_Return);
    });
    PressKey(Qt::Key_F12);
    QCOMPARE(f.LMDDBEdit1->text(), QString("K1"));
    QCOMPARE(f.AdiEdit->text(), QString("AHMET"));
    QCOMPARE(f.TelefonEdit->text(), QString("05321112233"));
    QCOMPARE(Focused(), static_cast<QWidget*>(f.AdiEdit));
    // The customer table used by the search is released after it closes.
    QVERIFY(!fx.dm()->CariTb->Active());
    QCOMPARE(fx.uncheckedBoxes(), 0);

    // F12 left without a choice changes nothing.
    OnModal<TCariAraForm>(&f, [](TCariAraForm*) { PressKey(Qt::Key_Escape); });
    PressKey(Qt::Key_F12);
    QCOMPARE(f.LMDDBEdit1->text(), QString("K1"));

    // F9: the card starts a new customer with the code typed.
    f.LMDDBEdit1->setFocus();
    f.LMDDBEdit1->selectAll();
    TypeText("YENİ7");
    QString requestSeen;
    // The card opens with the code typed on the form in its own code field; rejecting it leaves
    // the request in Insert.
    OnModal<TCariForm>(&f, [&requestSeen](TCariForm* card) {
        requestSeen = card->KodEdit->text();
        card->reject();
    });
    PressKey(Qt::Key_F9);
    QCOMPARE(requestSeen, QString("YENİ7"));
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Insert);

    // Yes to the not-found question opens the card as F9 does; with an empty
    // code the card is asked for "SERVİS".
    f.LMDDBEdit1->setFocus();
    f.LMDDBEdit1->selectAll();
    PressKey(Qt::Key_Backspace);
    fx.answer(QMessageBox::Yes);
    bool cardShown = false;
    bool cardNew = false;
    QString cardCode = "?";
    OnModal<TCariForm>(&f, [&](TCariForm* card) {
        cardShown = true;
        cardNew = card->Table()->State() == DSState::Insert;
        cardCode = card->KodEdit->text();
        card->reject();
    });
    PressKey(Qt::Key_Return);
    // The card opens from within the question's handling, so the checks retry until it has been
    // shown and the focus is back on the code.
    QTRY_VERIFY(cardShown);
    QTRY_COMPARE(Focused(), static_cast<QWidget*>(f.LMDDBEdit1));
    fx.expectBox("Aranan Kodda Cari Bulunamadı.. Cari Kartı Açılsın mı?", ".::?::.", QMessageBox::Question);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    // The card is in Insert, its code field empty.
    QVERIFY(cardNew);
    QCOMPARE(cardCode, QString());
}

void TestSIstekForm::requestSearch()
{
    fx.db().exec({"INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI) VALUES (1, 'K1', 'AHMET', 'YILMAZ')",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI) VALUES (2, 'K1', 'AYŞE', 'KAYA')",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI) VALUES (3, 'K1', 'MEHMET', 'DEMİR')"});
    TSIstekForm f;
    ShowActive(f);
    // The form moves to request 2 before request 4 is added behind its back.
    PressKey(Qt::Key_PageDown);
    QCOMPARE(f.FormNoEdit->text(), QString("2"));
    // Another workstation's request appears: the form re-reads first.
    fx.db().exec({"INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI) VALUES (4, 'K1', 'ZEKİ', 'YILDIZ')"});
    // In the search, F2 then "yıld" then Enter picks the row with surname YILDIZ; the form
    // re-reads first, so the new row 4 can be found and shown.
    OnModal<TIstekAraForm>(&f, [](TIstekAraForm* w) {
        PressKey(Qt::Key_F2);
        TypeText("yıld");
        PressKey(Qt::Key_Return);
    });
    PressKey(Qt::Key_F11);
    QCOMPARE(f.FormNoEdit->text(), QString("4"));
    QCOMPARE(f.AdiEdit->text(), QString("ZEKİ"));
    // After a search choice the focus goes to the surname, and the search query is released.
    QCOMPARE(Focused(), static_cast<QWidget*>(f.SoyadiEdit));
    QVERIFY(!fx.dm()->TeknikQR->Active());

    // Left without a choice: the same request, re-read.
    fx.db().exec({"UPDATE TEKNIK SET ADI = 'ZEKİ BEY' WHERE FORM_NO = 4"});
    OnModal<TIstekAraForm>(&f, [](TIstekAraForm*) { PressKey(Qt::Key_Escape); });
    PressKey(Qt::Key_F11);
    QCOMPARE(f.FormNoEdit->text(), QString("4"));
    QCOMPARE(f.AdiEdit->text(), QString("ZEKİ BEY"));
    QVERIFY(ChosenRequestId.isEmpty());

    // Enter on an empty list hands back nothing; the form keeps its request.
    OnModal<TIstekAraForm>(&f, [](TIstekAraForm*) {
        PressKey(Qt::Key_F7);
        TypeText("YOKBÖYLE");
        PressKey(Qt::Key_Return);
    });
    PressKey(Qt::Key_F11);
    QVERIFY(ChosenRequestId.isEmpty());
    QCOMPARE(f.FormNoEdit->text(), QString("4"));

    // F11 while editing does nothing.
    focusAndType(f.GetirenEdit, "X");
    bool opened = false;
    OnModal<TIstekAraForm>(&f, [&opened](TIstekAraForm* w) {
        opened = true;
        w->reject();
    });
    PressKey(Qt::Key_F11);
    QTest::qWait(50);
    QVERIFY(!opened);
}

void TestSIstekForm::freeReportNote()
{
    TSIstekForm f;
    ShowActive(f);
    QVERIFY(f.RaporBtn->isEnabled());
    // The button opens the free report, modally.
    int opened = 0;
    // The report opens modally; the handler counts each time it opens and closes it.
    OnModal<TRaporForm>(&f, [&opened](TRaporForm* w) {
        ++opened;
        w->reject();
    });
    f.RaporBtn->click();
    QCOMPARE(opened, 1);
    // While browsing F12 is the report's key, as its caption says.
    OnModal<TRaporForm>(&f, [&opened](TRaporForm* w) {
        ++opened;
        w->reject();
    });
    // While browsing F12 opens the report; it is queued, hence the retrying compare.
    PressKey(Qt::Key_F12);
    QTRY_COMPARE(opened, 2);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    // While a request is entered F12 is the customer search's; the report
    // cannot open.
    PressKey(Qt::Key_F1);
    QVERIFY(!f.RaporBtn->isEnabled());
    bool search = false;
    OnModal<TCariAraForm>(&f, [&search](TCariAraForm* w) {
        search = true;
        w->reject();
    });
    OnModal<TRaporForm>(&f, [&opened](TRaporForm* w) {
        ++opened;
        w->reject();
    });
    PressKey(Qt::Key_F12);
    QTRY_VERIFY(search);
    QCOMPARE(opened, 2);
}

QTEST_MAIN(TestSIstekForm)
#include "tst_sistekform.moc"
