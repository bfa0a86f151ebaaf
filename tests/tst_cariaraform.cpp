// The customer search, driven by keys: the list over CariQR, the criterion
// and mode keys, begins-with positioning inside the rows read, contains
// narrowing, and what is handed back. (The begins-with rule itself is tested
// in tst_customerrules.)
#include <QtTest>

#include "common/core/handover.h"
#include "common/core/turkishorder.h"
#include "common/core/utils.h"
#include "common/core/win1254.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/messages.h"
#include "data/dm.h"
#include "data/searchcopy.h"
#include "fixture.h"
#include "keys.h"
#include "masterdata/cariaraform.h"
#include "modal.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Reads one field of the row CariQR is currently on, as text; the begins-with cases use it to see
// which customer the typed text positioned to, and chooseHandsBackCurrent uses it to read the
// OTOMATIK of the row about to be handed back.
QString current(const QString& field)
{
    return DM->CariQR->FieldByName(field)->AsString();
}

// Builds the list of one field over every row CariQR now holds, in row order, by reading cells
// through CellValue with the field's column index; after a contains search this is exactly the
// narrowed set, so callers sort it before comparing when the order is not fixed.
QStringList column(const QString& field)
{
    QStringList out;
    TDataSet* q = DM->CariQR;
    // The column index is looked up once by name and reused for every row.
    const int c = q->FieldByName(field)->Index();
    for (int r = 0; r < q->RecordCount(); ++r)
        out << q->CellValue(r, c).toString();
    return out;
}

// Windows-1254 byte order, the order of the database's WIN1254 collation.
bool byteOrdered(const QStringList& values)
{
    // Each neighbouring pair is compared on its encoded bytes; an empty or one-element list passes
    // because the loop never runs, and equal neighbours pass because only a strictly greater
    // predecessor fails.
    for (int i = 1; i < values.size(); ++i)
        if (win1254::encode(values[i - 1]) > win1254::encode(values[i]))
            return false;
    return true;
}

// Names: in the Turkish alphabetical order.
bool turkishOrdered(const QStringList& values)
{
    // A positive TurkishCompare means the earlier value sorts after the later one; equal
    // neighbours and lists of zero or one value pass.
    for (int i = 1; i < values.size(); ++i)
        if (TurkishCompare(values[i - 1], values[i]) > 0)
            return false;
    return true;
}

} // namespace

class TestCariAraForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }
    void init()
    {
        // Seven customers, inserted out of code order (K05 first), so any order seen in the list
        // comes from the statement's ORDER BY and not from insertion; the doubled quotes store
        // O'NEIL and D'ARCY, which the apostrophe cases search for.
        fx.setUp({
            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K05', 'ZEYNEP', 'KAYA', '02125320011')",
            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K01', 'AHMET', 'YILMAZ', '05321112233')",
            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K03', 'AYŞE', 'DEMİR', '05441234567')",
            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K02', 'AHU', 'ÇELİK', '03125555555')",
            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K04', 'ALİ', 'ÖZTÜRK', '05329998877')",
            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K06', 'ÇAĞRI', 'ŞAHİN', '02161111111')",
            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K07', 'O''NEIL', 'D''ARCY', '05001110000')",
        });
        // A non-empty marker, so the cases that expect an empty ChosenCustomerId prove the search
        // cleared it rather than merely leaving it alone.
        ChosenCustomerId = "eski";
    }
    void cleanup() { fx.tearDown(); }

    void opensWithEveryCustomerByName();
    void beginsWithPositionsWithoutNarrowing();
    void beginsWithNoMatchStays();
    void beginsWithAfterContainsWalksTheNarrowedList();
    void containsNarrows_data();
    void containsNarrows();
    void containsFollowsChangesElsewhere();
    void emptyTextRestoresEveryCustomer();
    void criterionKeyReordersAndKeepsText();
    void modeKeysRunNothing();
    void arrowsMoveTheList();
    void chooseHandsBackCurrent_data();
    void chooseHandsBackCurrent();
    void leavingWithoutChoiceHandsBackNothing_data();
    void leavingWithoutChoiceHandsBackNothing();
    void databaseErrorIsReportedAndWindowStays();

private:
    Fixture fx;
};

void TestCariAraForm::opensWithEveryCustomerByName()
{
    // Set to another column before the window opens, so the later comparison with ADI shows that
    // opening resets the search to the name criterion.
    CustomerSearchColumn = "TELEFON";
    TCariAraForm f;
    ShowActive(f);
    QCOMPARE(f.windowTitle(), QString("Cari Arama..."));
    QCOMPARE(f.TitleBand->text(), QString("Cari Kartı Arama"));
    QCOMPARE(f.AranLabel->text(), QString("Aranan"));
    QCOMPARE(f.VazgecBtn->text(), QString("ESC - Vazgec"));
    QCOMPARE(f.SecBtn->text(), QString("ENTER - Seç"));
    QStringList titles;
    for (int c = 0; c < f.DBGrid1->model()->columnCount(); ++c)
        titles << f.DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, QStringList({"CARİ KODU", "ADI", "SOYADI", "TELEFON"}));
    QCOMPARE(f.KistasRG->checkedId(), 0);
    QCOMPARE(f.KistasRG->button(0)->text(), QString("F1 - Adı"));
    QCOMPARE(f.SekilRG->checkedId(), 0);
    QCOMPARE(f.SekilRG->button(0)->text(), QString("F5 - xx İle başlayanlar"));
    QCOMPARE(f.SekilRG->button(1)->text(), QString("F6 - xx İçinde geçenler"));
    // Opening writes the criterion back into CustomerSearchColumn, replacing the TELEFON set
    // above.
    QCOMPARE(CustomerSearchColumn, QString("ADI"));
    QCOMPARE(Focused(), static_cast<QWidget*>(f.AramaEdit));

    QVERIFY(fx.dm()->CariQR->Active());
    QCOMPARE(fx.dm()->CariQR->SQL(), QString("SELECT * FROM CARI ORDER BY ADI"));
    // All seven customers are listed: nothing is filtered on opening.
    QCOMPARE(f.DBGrid1->model()->rowCount(), 7);
    const QStringList names = column("ADI");
    QCOMPARE(names.first(), QString("AHMET"));
    // The Turkish order of names: Ç between C and D.
    QCOMPARE(names, QStringList({"AHMET", "AHU", "ALİ", "AYŞE", "ÇAĞRI", "O'NEIL", "ZEYNEP"}));
    QVERIFY(turkishOrdered(names));
    QCOMPARE(f.DBGrid1->model()->index(0, 0).data().toString(), QString("K01"));
    QCOMPARE(f.DBGrid1->model()->index(0, 1).data().toString(), QString("AHMET"));
    // Closing the window deactivates CariQR, so every case ends with the query shut.
    f.close();
    QVERIFY(!fx.dm()->CariQR->Active());
}

void TestCariAraForm::beginsWithPositionsWithoutNarrowing()
{
    TCariAraForm f;
    ShowActive(f);
    // RowsReset counts rereads of the rows; begins-with positioning must leave it at zero.
    QSignalSpy reread(fx.dm()->CariQR, &TDataSet::RowsReset);
    // Typed in lower case; the edit shows upper case, as the "AY" check below confirms.
    TypeText("a");
    QCOMPARE(current("ADI"), QString("AHMET"));
    TypeText("y");
    QCOMPARE(f.AramaEdit->text(), QString("AY"));
    QCOMPARE(current("ADI"), QString("AYŞE"));
    // RecNo counts from 1 and grid rows from 0, so the grid's current row follows the record
    // exactly one lower.
    QCOMPARE(f.DBGrid1->currentIndex().row(), fx.dm()->CariQR->RecNo() - 1);
    // Backspace turns "AY" into "A", then "l" makes "AL", whose first match in name order is ALİ.
    PressKey(Qt::Key_Backspace);
    TypeText("l");
    QCOMPARE(current("ADI"), QString("ALİ"));
    // A typed "i" becomes the dotted capital "İ", so "ALİ" still matches ALİ exactly.
    TypeText("i");
    QCOMPARE(f.AramaEdit->text(), QString("ALİ"));
    QCOMPARE(current("ADI"), QString("ALİ"));
    // Turkish letters position as well.
    f.AramaEdit->clear();
    TypeText("ça");
    QCOMPARE(current("ADI"), QString("ÇAĞRI"));
    // No statement ran and no row was read again.
    QCOMPARE(fx.dm()->CariQR->SQL(), QString("SELECT * FROM CARI ORDER BY ADI"));
    QCOMPARE(fx.dm()->CariQR->RecordCount(), 7);
    QCOMPARE(reread.count(), 0);
}

void TestCariAraForm::beginsWithNoMatchStays()
{
    TCariAraForm f;
    ShowActive(f);
    TypeText("ay");
    QCOMPARE(current("ADI"), QString("AYŞE"));
    // No name begins with "AYX", so the row found for "AY" stays current.
    TypeText("x");
    QCOMPARE(current("ADI"), QString("AYŞE"));
    // An apostrophe in begins-with text neither moves the row nor raises a message box.
    TypeText("'");
    QCOMPARE(current("ADI"), QString("AYŞE"));
    QCOMPARE(fx.uncheckedBoxes(), 0);
}

void TestCariAraForm::beginsWithAfterContainsWalksTheNarrowedList()
{
    TCariAraForm f;
    ShowActive(f);
    // F6 switches to contains mode; the typed "a" then narrows the list to five names.
    PressKey(Qt::Key_F6);
    TypeText("a");
    // Names holding A: AHMET, AHU, ALİ, AYŞE, ÇAĞRI, in no set order.
    QCOMPARE(fx.dm()->CariQR->RecordCount(), 5);
    // Kept to prove that begins-with typing in the narrowed list runs no new statement.
    const QString narrowed = fx.dm()->CariQR->SQL();
    QSignalSpy reread(fx.dm()->CariQR, &TDataSet::RowsReset);
    PressKey(Qt::Key_F5);
    // Ctrl+A selects the whole text so the next typed letter replaces it instead of being
    // appended.
    PressKey(Qt::Key_A, Qt::ControlModifier);
    TypeText("z");
    // ZEYNEP is not in the narrowed list: the current row stays.
    QCOMPARE(f.AramaEdit->text(), QString("Z"));
    QVERIFY(current("ADI") != QString("ZEYNEP"));
    PressKey(Qt::Key_A, Qt::ControlModifier);
    TypeText("ç");
    QCOMPARE(current("ADI"), QString("ÇAĞRI"));
    PressKey(Qt::Key_A, Qt::ControlModifier);
    TypeText("ay");
    QCOMPARE(current("ADI"), QString("AYŞE"));
    QCOMPARE(fx.dm()->CariQR->SQL(), narrowed);
    QCOMPARE(fx.dm()->CariQR->RecordCount(), 5);
    QCOMPARE(reread.count(), 0);
    // Only an empty text brings the whole list back.
    f.AramaEdit->clear();
    QCOMPARE(fx.dm()->CariQR->RecordCount(), 7);
    TypeText("zey");
    QCOMPARE(current("ADI"), QString("ZEYNEP"));
}

// Each row gives the key that picks the criterion, the text typed in contains mode, the column the
// key must select, and the sorted codes expected to remain.
void TestCariAraForm::containsNarrows_data()
{
    QTest::addColumn<int>("criterionKey");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("codes");
    // "532" lies inside 05321112233 (K01), 05329998877 (K04) and, mid-number, 02125320011 (K05).
    QTest::newRow("telephone 532") << int(Qt::Key_F4) << "532"
                                   << "TELEFON" << QStringList({"K01", "K04", "K05"});
    QTest::newRow("surname ir") << int(Qt::Key_F2) << "ir"
                                << "SOYADI" << QStringList({"K03"});
    QTest::newRow("name with apostrophe") << int(Qt::Key_F1) << "o'n"
                                          << "ADI" << QStringList({"K07"});
    QTest::newRow("surname apostrophe alone") << int(Qt::Key_F2) << "'"
                                              << "SOYADI" << QStringList({"K07"});
    // An underscore and a percent act as LIKE wildcards: "A_M" and "A%T" both match only AHMET.
    QTest::newRow("underscore is a wildcard") << int(Qt::Key_F1) << "a_m"
                                              << "ADI" << QStringList({"K01"});
    QTest::newRow("percent is a wildcard") << int(Qt::Key_F1) << "a%t"
                                           << "ADI" << QStringList({"K01"});
    QTest::newRow("Turkish letters") << int(Qt::Key_F2) << "şah"
                                     << "SOYADI" << QStringList({"K06"});
    // No code contains "X9", so the list and the grid are empty.
    QTest::newRow("nothing") << int(Qt::Key_F3) << "x9"
                             << "CARI_KODU" << QStringList();
}

void TestCariAraForm::containsNarrows()
{
    QFETCH(int, criterionKey);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QStringList, codes);
    TCariAraForm f;
    ShowActive(f);
    PressKey(criterionKey);
    QCOMPARE(CustomerSearchColumn, field);
    PressKey(Qt::Key_F6);
    QCOMPARE(f.SekilRG->checkedId(), 1);
    TypeText(typed);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    // The narrowing statement filters on the selected column with a LIKE that begins with a
    // percent, which is what makes it a contains match.
    QVERIFY(fx.dm()->CariQR->SQL().startsWith("Select * From CARI WHERE " + field + " LIKE '%"));
    QStringList got = column("CARI_KODU");
    got.sort();
    QCOMPARE(got, codes);
    QCOMPARE(f.DBGrid1->model()->rowCount(), codes.size());
    // Found in the window's copy of the searched columns.
    QVERIFY(fx.dm()->CariQR->SearchCopyInUse() && fx.dm()->CariQR->SearchCopyInUse()->usable());
}

// A customer added, renamed or deleted at another workstation while the
// search is open is found (or no longer found) by the next key typed.
void TestCariAraForm::containsFollowsChangesElsewhere()
{
    TCariAraForm f;
    ShowActive(f);
    PressKey(Qt::Key_F6);
    // "ah" matches AHMET and AHU, that is K01 and K02.
    TypeText("ah");
    QStringList got = column("CARI_KODU");
    got.sort();
    QCOMPARE(got, QStringList({"K01", "K02"}));
    // One insert, one rename and one delete, made directly in the database while the search stays
    // open.
    fx.db().exec({"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('K08', 'MAHİR')",
                  "UPDATE CARI SET ADI = 'AHMET ALİ' WHERE CARI_KODU = 'K04'",
                  "DELETE FROM CARI WHERE CARI_KODU = 'K02'"});
    // "AHM" now matches AHMET and the renamed AHMET ALİ; the new MAHİR contains AH but not AHM,
    // and deleted K02 is gone.
    TypeText("m");
    got = column("CARI_KODU");
    got.sort();
    QCOMPARE(got, QStringList({"K01", "K04"}));
    // Back to "AH": MAHİR now appears as K08.
    PressKey(Qt::Key_Backspace);
    got = column("CARI_KODU");
    got.sort();
    QCOMPARE(got, QStringList({"K01", "K04", "K08"}));
    // The search copy was read whole only once, so all three changes reached the list without a
    // second full read.
    QCOMPARE(fx.dm()->CariQR->SearchCopyInUse()->WholeReads(), 1);
}

void TestCariAraForm::emptyTextRestoresEveryCustomer()
{
    TCariAraForm f;
    ShowActive(f);
    // F2 selects the surname; "ka" in contains mode leaves only KAYA.
    PressKey(Qt::Key_F2);
    PressKey(Qt::Key_F6);
    TypeText("ka");
    QCOMPARE(fx.dm()->CariQR->RecordCount(), 1);
    PressKey(Qt::Key_Backspace);
    QCOMPARE(fx.dm()->CariQR->RecordCount(), 3); // KAYA, ÇELİK, ÖZTÜRK
    PressKey(Qt::Key_Backspace);
    QCOMPARE(f.AramaEdit->text(), QString());
    QCOMPARE(fx.dm()->CariQR->RecordCount(), 7);
    // The restoring statement is written differently from the one a criterion key runs, yet it
    // orders by the same column.
    QCOMPARE(fx.dm()->CariQR->SQL(), QString("Select * From CARI order by SOYADI"));
    QVERIFY(turkishOrdered(column("SOYADI")));
    // After restoring, the first customer in surname order is current.
    QCOMPARE(fx.dm()->CariQR->RecNo(), 1);

    // In begins-with mode over the whole list, emptying returns to the first
    // customer without reading the rows again.
    PressKey(Qt::Key_F5);
    TypeText("y");
    QCOMPARE(current("SOYADI"), QString("YILMAZ"));
    QSignalSpy reread(fx.dm()->CariQR, &TDataSet::RowsReset);
    PressKey(Qt::Key_Backspace);
    QCOMPARE(fx.dm()->CariQR->RecNo(), 1);
    QCOMPARE(fx.dm()->CariQR->RecordCount(), 7);
    QCOMPARE(reread.count(), 0);
}

void TestCariAraForm::criterionKeyReordersAndKeepsText()
{
    TCariAraForm f;
    ShowActive(f);
    PressKey(Qt::Key_F6);
    // "ah" narrows to AHMET and AHU, two rows.
    TypeText("ah");
    QCOMPARE(fx.dm()->CariQR->RecordCount(), 2);
    // F3 selects the code criterion: the whole list is read again in code order, and the typed
    // "AH" stays in the edit without being applied again.
    PressKey(Qt::Key_F3);
    QCOMPARE(f.KistasRG->checkedId(), 2);
    QCOMPARE(CustomerSearchColumn, QString("CARI_KODU"));
    QCOMPARE(fx.dm()->CariQR->SQL(), QString("SELECT * FROM CARI ORDER BY CARI_KODU"));
    QCOMPARE(column("CARI_KODU"), QStringList({"K01", "K02", "K03", "K04", "K05", "K06", "K07"}));
    QCOMPARE(f.AramaEdit->text(), QString("AH"));
    // A click on an item is a criterion change too.
    f.KistasRG->button(3)->click();
    QCOMPARE(CustomerSearchColumn, QString("TELEFON"));
    // Telephones are checked in byte order of the WIN1254 collation, not in Turkish alphabetical
    // order.
    QVERIFY(byteOrdered(column("TELEFON")));
    QCOMPARE(fx.dm()->CariQR->RecordCount(), 7);
}

void TestCariAraForm::modeKeysRunNothing()
{
    TCariAraForm f;
    ShowActive(f);
    // "ze" positions to ZEYNEP in begins-with mode.
    TypeText("ze");
    QSignalSpy reread(fx.dm()->CariQR, &TDataSet::RowsReset);
    // Switching mode alone reads nothing again and keeps the current row.
    PressKey(Qt::Key_F6);
    QCOMPARE(f.SekilRG->checkedId(), 1);
    QCOMPARE(reread.count(), 0);
    QCOMPARE(current("ADI"), QString("ZEYNEP"));
    PressKey(Qt::Key_F5);
    QCOMPARE(f.SekilRG->checkedId(), 0);
    // F4 in the list is a criterion key, never typed text.
    PressKey(Qt::Key_F4);
    QCOMPARE(f.AramaEdit->text(), QString("ZE"));
    QCOMPARE(CustomerSearchColumn, QString("TELEFON"));
}

void TestCariAraForm::arrowsMoveTheList()
{
    TCariAraForm f;
    ShowActive(f);
    // "ahm" positions to AHMET on the first row.
    TypeText("ahm");
    // The caret is moved inside the text to show that Down and Up move the list instead of the
    // caret.
    f.AramaEdit->setCursorPosition(1);
    PressKey(Qt::Key_Down);
    QCOMPARE(current("ADI"), QString("AHU"));
    PressKey(Qt::Key_Down);
    QCOMPARE(current("ADI"), QString("ALİ"));
    PressKey(Qt::Key_Up);
    QCOMPARE(current("ADI"), QString("AHU"));
    QCOMPARE(f.AramaEdit->text(), QString("AHM"));
    // AHU is the second row, grid row 1.
    QCOMPARE(f.DBGrid1->currentIndex().row(), 1);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.AramaEdit));
}

void TestCariAraForm::chooseHandsBackCurrent_data()
{
    QTest::addColumn<QString>("how");
    // Three ways to choose: Return in the edit, the select button, or a double click on a cell.
    QTest::newRow("Enter") << "enter";
    QTest::newRow("ENTER - Seç") << "button";
    QTest::newRow("double click") << "double";
}

void TestCariAraForm::chooseHandsBackCurrent()
{
    QFETCH(QString, how);
    TCariAraForm f;
    ShowActive(f);
    TypeText("ali");
    // The OTOMATIK of the row "ali" positioned to, which the choice must hand back.
    const QString id = current("OTOMATIK");
    QVERIFY(!id.isEmpty());
    if (how == "enter") {
        PressKey(Qt::Key_Return);
    } else if (how == "button") {
        f.SecBtn->click();
    } else {
        // The grid index is RecNo minus one in column 1, the name column; a single click comes
        // before the double click at the cell's centre.
        const QModelIndex idx = f.DBGrid1->model()->index(fx.dm()->CariQR->RecNo() - 1, 1);
        const QPoint p = f.DBGrid1->visualRect(idx).center();
        QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, p);
    }
    QCOMPARE(ChosenCustomerId, id);
    // The handed-back value is looked up again to confirm it belongs to ALİ.
    QCOMPARE(fx.db().scalar("SELECT ADI FROM CARI WHERE OTOMATIK = " + id).toString(), QString("ALİ"));
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QVERIFY(!fx.dm()->CariQR->Active());
}

void TestCariAraForm::leavingWithoutChoiceHandsBackNothing_data()
{
    QTest::addColumn<QString>("how");
    // Four ways to leave without a choice; the first narrows to an empty list so Return finds
    // nothing to hand back.
    QTest::newRow("Enter on an empty result") << "empty";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("ESC - Vazgec") << "button";
    QTest::newRow("close box") << "close";
}

void TestCariAraForm::leavingWithoutChoiceHandsBackNothing()
{
    QFETCH(QString, how);
    TCariAraForm f;
    ShowActive(f);
    TypeText("ali");
    if (how == "empty") {
        PressKey(Qt::Key_F6);
        TypeText("qq");
        QCOMPARE(fx.dm()->CariQR->RecordCount(), 0);
        PressKey(Qt::Key_Return);
    } else if (how == "esc") {
        PressKey(Qt::Key_Escape);
    } else if (how == "button") {
        f.VazgecBtn->click();
    } else {
        f.close();
    }
    // The "eski" marker set in init is cleared, not kept.
    QCOMPARE(ChosenCustomerId, QString());
    QVERIFY(!f.isVisible());
    QVERIFY(!fx.dm()->CariQR->Active());
}

void TestCariAraForm::databaseErrorIsReportedAndWindowStays()
{
    TCariAraForm f;
    ShowActive(f);
    // The connection gone: the next statement fails.
    fx.dm()->TeknikDB->Close();
    PressKey(Qt::Key_F2);
    // Exactly one message box is shown for the failure.
    QCOMPARE(fx.uncheckedBoxes(), 1);
    // The box's own text is passed back, so only the title and the critical icon are checked, not
    // the wording.
    fx.expectBox(fx.boxes().shown().constLast().text, ApplicationTitle(), QMessageBox::Critical);
    // The failure leaves the window open; Esc still closes it with nothing handed back.
    QVERIFY(f.isVisible());
    PressKey(Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    QCOMPARE(ChosenCustomerId, QString());
}

QTEST_MAIN(TestCariAraForm)
#include "tst_cariaraform.moc"
