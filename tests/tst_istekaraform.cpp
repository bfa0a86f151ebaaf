// The request search on a real database: the list, the criteria and manners
// by their keys, starts-with positioning, contains narrowing and the request
// handed back.
#include <QtTest>

#include "common/core/handover.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/messages.h"
#include "data/dm.h"
#include "fixture.h"
#include "keys.h"
#include "modal.h"
#include "requests/istekaraform.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The form number of the list's current row.
int currentFormNo()
{
    // Reads the global DM's TeknikQR rather than fx.dm(). The starts-with tests compare this value
    // after every typed key to see where the search moved the current row.
    return DM->TeknikQR->FieldByName("FORM_NO")->AsInteger();
}

// Reads column 0 of every grid row as an int, then sorts, so comparisons do not depend on the
// order the query returns. For the five init rows the result is {1, 7, 12, 120, 512}.
QList<int> listedFormNos(TIstekAraForm& f)
{
    QList<int> out;
    QAbstractItemModel* m = f.DBGrid1->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toInt();
    std::sort(out.begin(), out.end());
    return out;
}

// Typed into the search as the keyboard sends it; a starts-with search over
// the list read by key finds its row in the background: until it has.
void typeAndWaitForRow(const QString& text)
{
    // QTRY_VERIFY polls until Seeking() turns false. Without this wait, currentFormNo could read
    // the row before the background search has moved to it.
    TypeText(text);
    QTRY_VERIFY(!DM->TeknikQR->Seeking());
}

} // namespace

// Each test builds its own search form over the rows init puts into TEKNIK, so no test depends on
// another's position, text or statement.
class TestIstekAraForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }
    void init()
    {
        // The rows cover the cases the tests need. FORM_NO 1, 12 and 120 share leading digits.
        // AHMET and AHU share the prefix AH. 'D''ARK' stores D'ARK with an apostrophe. İLKER and
        // ŞAHİN need Turkish upper case. Row 120 has no date or total, and rows 512 and 7 have no
        // telephone.
        fx.setUp({"INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI, TELEFON, TARIH, GENEL_TOPLAM) "
                  "VALUES (1, 'K1', 'MEHMET', 'DEMİR', '02161234567', '05.03.2008', 1234.6)",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI, TELEFON, TARIH, GENEL_TOPLAM) "
                  "VALUES (12, 'AH7', 'AHMET', 'YILMAZ', '05321112233', '06.03.2008', 50)",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI, TELEFON) "
                  "VALUES (120, 'K2', 'AHU', 'KAYILIK', '05551234567')",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI) VALUES (512, 'D''A', 'JAN', 'D''ARK')",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI) VALUES (7, 'İ1', 'İLKER', 'ŞAHİN')"});
        // A non-empty marker, so a test can see that closing without a choice leaves
        // ChosenRequestId empty rather than untouched.
        ChosenRequestId = "eski";
    }
    void cleanup() { fx.tearDown(); }

    void opensWithEveryRequest();
    void keysSelectCriterionAndManner_data();
    void keysSelectCriterionAndManner();
    void startsWith_data();
    void startsWith();
    void startsWithAfterDeletingAndSwitching();
    void containsNarrows_data();
    void containsNarrows();
    void arrowsMoveTheList();
    void choosing_data();
    void choosing();
    void pastedControlCharactersDropped();

private:
    // Reads OTOMATIK for a form number straight from the database. The choosing test compares
    // ChosenRequestId with this value, so the id handed back is OTOMATIK, not FORM_NO. formNo is
    // an int, so the statement needs no quoting.
    int otomatikOf(int formNo)
    {
        return fx.db().scalar(QString("SELECT OTOMATIK FROM TEKNIK WHERE FORM_NO = %1").arg(formNo)).toInt();
    }

    Fixture fx;
};

// Checks the defaults: criterion 0 (name) and manner 0 (starts-with), focus in the search text,
// the unfiltered statement, the grid titles and the cell formatting.
void TestIstekAraForm::opensWithEveryRequest()
{
    TIstekAraForm f;
    ShowActive(f);
    QCOMPARE(f.TitleBand->text(), QString("Teknik Servis İstek Formu Arama"));
    QCOMPARE(f.KistasGroup->title(), QString("Aranacak Kıstas"));
    QCOMPARE(f.SekilGroup->title(), QString("Arama Şekli"));
    QCOMPARE(f.AranLabel->text(), QString("Aranan"));
    QCOMPARE(f.SecBtn->text(), QString("ENTER - Seç"));
    QCOMPARE(f.VazgecBtn->text(), QString("ESC - Vazgec"));
    QStringList kistas;
    // Criterion button ids run 0 to 4 in the order of their keys, F1 to F5.
    for (int i = 0; i < 5; ++i)
        kistas << f.KistasRG->button(i)->text();
    QCOMPARE(kistas,
             QStringList({"F1 - Adı / Firma", "F2 - Soyadı", "F3 - Cari Kodu", "F4 - Telefon", "F5 - Form No"}));
    QCOMPARE(f.SekilRG->button(0)->text(), QString("F6 - xx İle başlayanlar"));
    QCOMPARE(f.SekilRG->button(1)->text(), QString("F7 - xx İçinde geçenler"));
    QCOMPARE(f.KistasRG->checkedId(), 0);
    QCOMPARE(f.SekilRG->checkedId(), 0);
    QCOMPARE(f.SearchColumn(), QString("ADI"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.AramaEdit));

    // The opening statement has no ORDER BY, which is why listedFormNos sorts and the row for form
    // 1 is found by scanning.
    QCOMPARE(fx.dm()->TeknikQR->SQL(), QString("SELECT * FROM TEKNIK"));
    QAbstractItemModel* m = f.DBGrid1->model();
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, QStringList({"FORM NO", "ADI / FİRMA", "SOYADI", "TARİH", "TELEFON", "TOPLAM TUTAR"}));
    QCOMPARE(listedFormNos(f), QList<int>({1, 7, 12, 120, 512}));
    // Row stays -1 if form 1 were absent. Index(-1, …) is invalid, so the comparisons below would
    // then fail rather than read another row.
    int row = -1;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toInt() == 1)
            row = r;
    QCOMPARE(m->index(row, 1).data().toString(), QString("MEHMET"));
    // GENEL_TOPLAM 1234.6 rounds to whole liras and gets a dot thousands separator, giving "1.235
    // TL".
    QCOMPARE(m->index(row, 3).data().toString(), QString("05.03.2008"));
    // Whole liras with thousands separators.
    QCOMPARE(m->index(row, 5).data().toString(), QString("1.235 TL"));

    // Rejecting closes the query and empties ChosenRequestId, which init set to "eski".
    f.reject();
    QVERIFY(!fx.dm()->TeknikQR->Active());
    QVERIFY(ChosenRequestId.isEmpty());
}

// Each row gives the key pressed after F3 and F7, then the expected criterion id, manner id and
// search column.
void TestIstekAraForm::keysSelectCriterionAndManner_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("criterion");
    QTest::addColumn<int>("manner");
    QTest::addColumn<QString>("column");
    QTest::newRow("F1") << int(Qt::Key_F1) << 0 << 0 << "ADI";
    QTest::newRow("F2") << int(Qt::Key_F2) << 1 << 0 << "SOYADI";
    QTest::newRow("F3") << int(Qt::Key_F3) << 2 << 0 << "CARI_KODU";
    QTest::newRow("F4") << int(Qt::Key_F4) << 3 << 0 << "TELEFON";
    QTest::newRow("F5") << int(Qt::Key_F5) << 4 << 0 << "FORM_NO";
    QTest::newRow("F7") << int(Qt::Key_F7) << 0 << 1 << "ADI";
    QTest::newRow("F6 after F7") << int(Qt::Key_F6) << 0 << 0 << "ADI";
}

// F3 first sets criterion 2 (CARI_KODU) and F7 sets manner 1 (contains). This shows that F1–F5
// change only the criterion while manner stays 1, and F6/F7 change only the manner while the
// column stays CARI_KODU. In the "F6 after F7" row, manner goes from 1 back to 0.
void TestIstekAraForm::keysSelectCriterionAndManner()
{
    QFETCH(int, key);
    QFETCH(int, criterion);
    QFETCH(int, manner);
    QFETCH(QString, column);
    TIstekAraForm f;
    ShowActive(f);
    PressKey(Qt::Key_F3);
    PressKey(Qt::Key_F7);
    PressKey(key);
    if (key != Qt::Key_F6 && key != Qt::Key_F7) {
        QCOMPARE(f.KistasRG->checkedId(), criterion);
        QCOMPARE(f.SearchColumn(), column);
    } else {
        QCOMPARE(f.SearchColumn(), QString("CARI_KODU"));
    }
    if (key != Qt::Key_F6 && key != Qt::Key_F7)
        QCOMPARE(f.SekilRG->checkedId(), 1);
    else
        QCOMPARE(f.SekilRG->checkedId(), manner);
    // Selecting changes neither the list nor the text.
    QCOMPARE(f.AramaEdit->text(), QString());
    QCOMPARE(f.DBGrid1->model()->rowCount(), 5);
}

// formNoAfterEachKey is the current row after each character, over rows ordered 1, 7, 12, 120,
// 512. For "ahu", A and AH reach 12 (AHMET) and AHU reaches 120. For "mx", M reaches 1 and MX
// matches nothing, so the row stays at 1. For telephone "0555", 0, 05, 055 and 0555 give 1, 12,
// 120, 120. Form numbers must be equal, not prefixes: "51" never reaches 512, and 1200 stays on
// 120. Lower-case i arrives as dotted İ, so "il" finds İLKER.
void TestIstekAraForm::startsWith_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QList<int>>("formNoAfterEachKey");
    QTest::newRow("name, lower case arrives upper") << int(Qt::Key_F1) << "ah"
                                                    << "AH" << QList<int>{12, 12};
    QTest::newRow("name, then further") << int(Qt::Key_F1) << "ahu"
                                        << "AHU" << QList<int>{12, 12, 120};
    QTest::newRow("dotted İ") << int(Qt::Key_F1) << "il"
                              << "İL" << QList<int>{7, 7};
    QTest::newRow("no match stays") << int(Qt::Key_F1) << "mx"
                                    << "MX" << QList<int>{1, 1};
    QTest::newRow("no match, typing on") << int(Qt::Key_F1) << "mxy"
                                         << "MXY" << QList<int>{1, 1, 1};
    QTest::newRow("surname") << int(Qt::Key_F2) << "ka"
                             << "KA" << QList<int>{120, 120};
    QTest::newRow("surname with apostrophe") << int(Qt::Key_F2) << "d'"
                                             << "D'" << QList<int>{1, 512};
    QTest::newRow("code") << int(Qt::Key_F3) << "ah"
                          << "AH" << QList<int>{12, 12};
    QTest::newRow("telephone") << int(Qt::Key_F4) << "0555"
                               << "0555" << QList<int>{1, 12, 120, 120};
    QTest::newRow("form number whole") << int(Qt::Key_F5) << "12"
                                       << "12" << QList<int>{1, 12};
    QTest::newRow("form number, none equal") << int(Qt::Key_F5) << "51"
                                             << "51" << QList<int>{1, 1};
    QTest::newRow("form number 120 then 1200") << int(Qt::Key_F5) << "1200"
                                               << "1200" << QList<int>{1, 12, 120, 120};
}

void TestIstekAraForm::startsWith()
{
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QList<int>, formNoAfterEachKey);
    // The list in a known order, so that "the first match" is defined.
    TIstekAraForm f;
    ShowActive(f);
    // Reopened with ORDER BY FORM_NO so "the first match" is the lowest form number.
    fx.dm()->TeknikQR->Close();
    fx.dm()->TeknikQR->SetSQL("SELECT * FROM TEKNIK ORDER BY FORM_NO");
    fx.dm()->TeknikQR->Open();
    PressKey(key);
    QList<int> seen;
    for (QChar c : typed) {
        typeAndWaitForRow(QString(c));
        seen << currentFormNo();
    }
    QCOMPARE(f.AramaEdit->text(), shown);
    QCOMPARE(seen, formNoAfterEachKey);
    // Positioning keeps every row and sends no new statement.
    QCOMPARE(f.DBGrid1->model()->rowCount(), 5);
    QCOMPARE(fx.dm()->TeknikQR->SQL(), QString("SELECT * FROM TEKNIK ORDER BY FORM_NO"));
    // RecNo is 1-based and the grid row is 0-based, so the grid follows the dataset exactly one
    // behind.
    QCOMPARE(f.DBGrid1->currentIndex().row(), fx.dm()->TeknikQR->RecNo() - 1);
}

// AHX matches nothing and stays on 12 (found at AH). After Backspace, "u" gives AHU, which is 120.
// Then KAYILIK is the only surname starting K, giving 120. Under F3 the edit holds "K" + "1" = K1,
// giving form 1. Finally "a" typed over a selection replaces the text, and AH7 gives 12 even
// though the row was on 1.
void TestIstekAraForm::startsWithAfterDeletingAndSwitching()
{
    TIstekAraForm f;
    ShowActive(f);
    fx.dm()->TeknikQR->Close();
    fx.dm()->TeknikQR->SetSQL("SELECT * FROM TEKNIK ORDER BY FORM_NO");
    fx.dm()->TeknikQR->Open();
    typeAndWaitForRow("ahx");
    QCOMPARE(currentFormNo(), 12);
    PressKey(Qt::Key_Backspace);
    typeAndWaitForRow("u");
    QCOMPARE(f.AramaEdit->text(), QString("AHU"));
    QCOMPARE(currentFormNo(), 120);
    // The same text under another criterion is searched anew.
    f.AramaEdit->clear();
    PressKey(Qt::Key_F2);
    typeAndWaitForRow("k");
    QCOMPARE(currentFormNo(), 120);
    PressKey(Qt::Key_F3);
    typeAndWaitForRow("1");
    QCOMPARE(f.AramaEdit->text(), QString("K1"));
    QCOMPARE(currentFormNo(), 1);
    // A text typed over a selection is searched from the first row.
    f.AramaEdit->selectAll();
    typeAndWaitForRow("a");
    QCOMPARE(currentFormNo(), 12);
}

// sql is the statement TeknikQR must hold after typing, with the text upper-cased the Turkish way.
// "ki" becomes Kİ, which no name contains. The apostrophe is doubled inside the literal. FORM_NO
// is matched as text, so %12% lists 12, 120 and 512. Telephone %1234% lists 1 and 120.
void TestIstekAraForm::containsNarrows_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QList<int>>("listed");
    QTest::newRow("surname YIL") << int(Qt::Key_F2) << "yıl"
                                 << "Select * From TEKNIK WHERE SOYADI LIKE '%YIL%'" << QList<int>{12, 120};
    QTest::newRow("name, dotted İ") << int(Qt::Key_F1) << "ki"
                                    << "Select * From TEKNIK WHERE ADI LIKE '%Kİ%'" << QList<int>{};
    QTest::newRow("name ME") << int(Qt::Key_F1) << "me"
                             << "Select * From TEKNIK WHERE ADI LIKE '%ME%'" << QList<int>{1, 12};
    QTest::newRow("apostrophe found as itself") << int(Qt::Key_F2) << "'a"
                                                << "Select * From TEKNIK WHERE SOYADI LIKE '%''A%'" << QList<int>{512};
    QTest::newRow("form number as text") << int(Qt::Key_F5) << "12"
                                         << "Select * From TEKNIK WHERE FORM_NO LIKE '%12%'"
                                         << QList<int>{12, 120, 512};
    QTest::newRow("telephone") << int(Qt::Key_F4) << "1234"
                               << "Select * From TEKNIK WHERE TELEFON LIKE '%1234%'" << QList<int>{1, 120};
    // A form number holds digits only: anything else finds nothing, quietly.
    QTest::newRow("form number with a Turkish letter") << int(Qt::Key_F5) << "1ş"
                                                       << "Select * From TEKNIK WHERE 1 = 0" << QList<int>{};
    QTest::newRow("form number with a wildcard") << int(Qt::Key_F5) << "1%"
                                                 << "Select * From TEKNIK WHERE 1 = 0" << QList<int>{};
}

// F7 makes each typed key rebuild the statement. uncheckedBoxes() being 0 shows no unexpected
// message came up. After F6 the reduced list remains. Only emptying the text by Backspace restores
// the unfiltered "Select * From TEKNIK", which differs in case from the statement the form opened
// with.
void TestIstekAraForm::containsNarrows()
{
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(QString, sql);
    QFETCH(QList<int>, listed);
    TIstekAraForm f;
    ShowActive(f);
    PressKey(key);
    PressKey(Qt::Key_F7);
    TypeText(typed);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.dm()->TeknikQR->SQL(), sql);
    QCOMPARE(listedFormNos(f), listed);
    // Back to starts-with: the list stays reduced until the text is emptied.
    PressKey(Qt::Key_F6);
    QCOMPARE(listedFormNos(f), listed);
    for (int i = 0; i < typed.size(); ++i)
        PressKey(Qt::Key_Backspace);
    QCOMPARE(f.AramaEdit->text(), QString());
    QCOMPARE(fx.dm()->TeknikQR->SQL(), QString("Select * From TEKNIK"));
    QCOMPARE(listedFormNos(f), QList<int>({1, 7, 12, 120, 512}));
}

// A NUL or line break pasted into the search finds as if it were not there.
void TestIstekAraForm::pastedControlCharactersDropped()
{
    TIstekAraForm f;
    ShowActive(f);
    PressKey(Qt::Key_F7);
    QApplication::clipboard()->setText(QStringLiteral("M") + QChar(0) + QStringLiteral("E\r\n"));
    PressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(f.AramaEdit->text(), QString("ME "));
    QCOMPARE(fx.dm()->TeknikQR->SQL(), QString("Select * From TEKNIK WHERE ADI LIKE '%ME %'"));
    f.AramaEdit->clear();
    QApplication::clipboard()->setText(QStringLiteral("M") + QChar(0) + QStringLiteral("E"));
    PressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.AramaEdit->text(), QString("ME"));
    QCOMPARE(listedFormNos(f), QList<int>({1, 12}));
    QCOMPARE(fx.uncheckedBoxes(), 0);
}

// Down moves RecNo from 1 to 2. Down then Up returns to 2. The grid row follows one behind, and
// focus never leaves AramaEdit.
void TestIstekAraForm::arrowsMoveTheList()
{
    TIstekAraForm f;
    ShowActive(f);
    TDataSet* q = fx.dm()->TeknikQR;
    QCOMPARE(q->RecNo(), 1);
    PressKey(Qt::Key_Down);
    QCOMPARE(q->RecNo(), 2);
    PressKey(Qt::Key_Down);
    PressKey(Qt::Key_Up);
    QCOMPARE(q->RecNo(), 2);
    QCOMPARE(f.DBGrid1->currentIndex().row(), 1);
    // The arrows went no further: the text input kept its (empty) text and focus.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.AramaEdit));
}

// how picks the way the form is closed. "yokböyle" under contains (F7) empties the list, so Enter
// has nothing to hand back.
void TestIstekAraForm::choosing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("chosenFormNo"); // 0: nothing handed back
    QTest::newRow("Enter on a match") << "jan"
                                      << "enter" << 512;
    QTest::newRow("ENTER - Seç button") << "meh"
                                        << "button" << 1;
    QTest::newRow("double click in the list") << ""
                                              << "double" << 12;
    QTest::newRow("Enter on an empty list") << "yokböyle"
                                            << "enter-contains" << 0;
    QTest::newRow("Esc") << "jan"
                         << "esc" << 0;
    QTest::newRow("ESC - Vazgec button") << "jan"
                                         << "cancel" << 0;
    QTest::newRow("close box") << "jan"
                               << "close" << 0;
}

// For "double", the row of form 12 is found by scanning the unordered list. A single click
// precedes the double click on the centre of its name cell.
void TestIstekAraForm::choosing()
{
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(int, chosenFormNo);
    TIstekAraForm f;
    ShowActive(f);
    if (how == "enter-contains")
        PressKey(Qt::Key_F7);
    TypeText(typed);
    if (how == "enter" || how == "enter-contains") {
        PressKey(Qt::Key_Return);
    } else if (how == "button") {
        f.SecBtn->click();
    } else if (how == "double") {
        int row = -1;
        for (int r = 0; r < f.DBGrid1->model()->rowCount(); ++r)
            if (f.DBGrid1->model()->index(r, 0).data().toInt() == 12)
                row = r;
        const QModelIndex idx = f.DBGrid1->model()->index(row, 1);
        const QPoint p = f.DBGrid1->visualRect(idx).center();
        QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, p);
    } else if (how == "esc") {
        PressKey(Qt::Key_Escape);
    } else if (how == "cancel") {
        f.VazgecBtn->click();
    } else {
        f.close();
    }
    // Enter typed before the row typed for is found chooses it once found.
    QTRY_VERIFY(!f.isVisible());
    // Every way of closing, chosen or not, closes the query.
    QVERIFY(!fx.dm()->TeknikQR->Active());
    // A chosen request is handed back as its OTOMATIK value in text form. Otherwise the "eski"
    // marker from init is replaced by an empty string.
    if (chosenFormNo == 0)
        QCOMPARE(ChosenRequestId, QString());
    else
        QCOMPARE(ChosenRequestId, QString::number(otomatikOf(chosenFormNo)));
}

QTEST_MAIN(TestIstekAraForm)
#include "tst_istekaraform.moc"
