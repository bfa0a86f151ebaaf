// The customer code change, driven by keys: the look-up of the code, the
// search, the checks, and the three updates run and committed as one unit.
#include <QtTest>

#include "common/core/handover.h"
#include "common/core/utils.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/messages.h"
#include "data/dm.h"
#include "data/fb.h"
#include "fixture.h"
#include "keys.h"
#include "masterdata/cariaraform.h"
#include "masterdata/carikodform.h"
#include "modal.h"
#include "testdb.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

// The codes of the three tables as another workstation sees them.
struct Codes
{
    // Row counts in CARI, SERVIS and TEKNIK whose CARI_KODU equals one code, in that order.
    int cari, servis, teknik;
    // All three counts must match, so one QCOMPARE checks a whole table set; the QTest::toString
    // specialisation below prints both sides when it fails.
    bool operator==(const Codes& o) const { return cari == o.cari && servis == o.servis && teknik == o.teknik; }
};

// Counts through the test's own database handle, fx.db(), one query per table, so only committed
// rows can be seen; the code is passed through QuotedStr because codes such as O'1 hold an
// apostrophe.
Codes committed(const TestDb& db, const QString& code)
{
    const QString where = " WHERE CARI_KODU = " + QuotedStr(code);
    return {db.scalar("SELECT COUNT(*) FROM CARI" + where).toInt(),
            db.scalar("SELECT COUNT(*) FROM SERVIS" + where).toInt(),
            db.scalar("SELECT COUNT(*) FROM TEKNIK" + where).toInt()};
}

// The same counts inside the program's own transaction, uncommitted work
// included.
Codes seenByProgram(const QString& code)
{
    // Runs on the program's DM->ServisQR: closed first in case it is open, opened on the count,
    // read through its COUNT column, and closed again before returning.
    auto count = [&](const QString& table) {
        TIBQuery* q = DM->ServisQR;
        q->Close();
        q->SetSQL("SELECT COUNT(*) FROM " + table + " WHERE CARI_KODU = " + QuotedStr(code));
        q->Open();
        const int n = q->FieldByName("COUNT")->AsInteger();
        q->Close();
        return n;
    };
    return {count("CARI"), count("SERVIS"), count("TEKNIK")};
}

} // namespace

namespace QTest {
// Lets QCOMPARE on Codes print readable values on a mismatch, for example "CARI 1, SERVIS 2,
// TEKNIK 2"; QTest frees the qstrdup copy.
template <>
char* toString(const Codes& c)
{
    return qstrdup(QString("CARI %1, SERVIS %2, TEKNIK %3").arg(c.cari).arg(c.servis).arg(c.teknik).toUtf8());
}
} // namespace QTest

class TestCariKodForm : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test.
    void initTestCase() { PrepareTestEnvironment(); }
    void init()
    {
        // Per test: A1 has one card, two calls and two forms, which is why later checks expect {1,
        // 2, 2}; C3 is a second customer whose rows must never move; O'1 (the apostrophe doubled
        // inside the SQL literal) has a card and one call but no TEKNIK row.
        fx.setUp({
            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('A1', 'ALİ', 'YILMAZ', '05321234567')",
            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('C3', 'CEM', 'KAYA', '02120000000')",
            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('O''1', 'OSMAN', 'O''NEIL', '1')",
            "INSERT INTO SERVIS (CARI_KODU, ADI, TARIH, DURUM) VALUES ('A1', 'ALİ', '01.02.2024', '3')",
            "INSERT INTO SERVIS (CARI_KODU, ADI, TARIH, DURUM) VALUES ('A1', 'ALİ', '02.02.2024', '1')",
            "INSERT INTO SERVIS (CARI_KODU, ADI, TARIH, DURUM) VALUES ('C3', 'CEM', '02.02.2024', '1')",
            "INSERT INTO SERVIS (CARI_KODU, ADI, TARIH, DURUM) VALUES ('O''1', 'OSMAN', '02.02.2024', '1')",
            "INSERT INTO TEKNIK (CARI_KODU, ADI, FORM_NO) VALUES ('A1', 'ALİ', 1)",
            "INSERT INTO TEKNIK (CARI_KODU, ADI, FORM_NO) VALUES ('A1', 'ALİ', 2)",
            "INSERT INTO TEKNIK (CARI_KODU, ADI, FORM_NO) VALUES ('C3', 'CEM', 3)",
        });
        // Emptied before every test, so each one begins without a customer chosen by an earlier
        // search.
        ChosenCustomerId.clear();
    }
    // Undoes the fixture after every test, whether it passed or failed.
    void cleanup() { fx.tearDown(); }

    void opensWithFocusInCode();
    void changeRewritesEverythingAndCommits_data();
    void changeRewritesEverythingAndCommits();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void failureInSecondUpdateUndoesAll();
    void unknownCodeWarns();
    void searchFillsCodeAndLooksUp_data();
    void searchFillsCodeAndLooksUp();
    void escDoesNothingAndCloseChangesNothing();

private:
    // Set up in init and torn down in cleanup; it gives the database handle, the program's data
    // module, queued answers to message boxes and the list of boxes shown.
    Fixture fx;
};

void TestCariKodForm::opensWithFocusInCode()
{
    // The form's window title must be this application caption.
    SetApplicationCaption("Servis Takip 1.1");
    TCariKodForm f;
    ShowActive(f);
    QCOMPARE(f.windowTitle(), QString("Servis Takip 1.1"));
    QCOMPARE(f.TitleBand->text(), QString("Cari Kodu Değiştirme"));
    QCOMPARE(f.EskiGroup->title(), QString("Değiştrilecek"));
    QCOMPARE(f.YeniGroup->title(), QString("Yeni"));
    QCOMPARE(f.KodLabel->text(), QString("Cari Kodu : "));
    QCOMPARE(f.YeniKodLabel->text(), QString("Cari Kodu : "));
    QCOMPARE(f.AdiLabel->text(), QString("Adı / Firma : "));
    QCOMPARE(f.SoyadiLabel->text(), QString("Soyadı : "));
    QCOMPARE(f.TelefonLabel->text(), QString("Telefon : "));
    QCOMPARE(f.CariAraBtn->text(), QString("F12 - Cari Ara"));
    // remove('&') drops the mnemonic marker, which is what makes Alt+D press the change button in
    // the data rows below.
    QCOMPARE(f.DegistirBtn->text().remove('&'), QString("Kodu Değiştir.."));
    QCOMPARE(f.KapatBtn->text().remove('&'), QString("Kapat"));
    QCOMPARE(f.BekleLabel->text(), QString("Lütfen Bekleyiniz..."));
    QVERIFY(f.BekleLabel->isHidden());
    // New codes are limited to 10 characters.
    QCOMPARE(f.YeniKodEdit->maxLength(), 10);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.KodEdit));
    QCOMPARE(f.AdiEdit->text(), QString());
    QVERIFY(!f.CustomerFound());
    // The found customer's name, surname and telephone after the look-up;
    // Enter goes on to the new code and from there back.
    TypeText("A1");
    // Return in the code input starts the look-up; QTRY_VERIFY keeps processing events until it
    // has finished or the timeout is reached.
    PressKey(Qt::Key_Return);
    QTRY_VERIFY(f.CustomerFound());
    QCOMPARE(f.AdiEdit->text(), QString("ALİ"));
    QCOMPARE(f.SoyadiEdit->text(), QString("YILMAZ"));
    QCOMPARE(f.TelefonEdit->text(), QString("05321234567"));
    QCOMPARE(Focused(), static_cast<QWidget*>(f.YeniKodEdit));
    PressKey(Qt::Key_Return);
    // Return in the new code input sends the focus back to the old code, so the user can cycle
    // between the two.
    QCOMPARE(Focused(), static_cast<QWidget*>(f.KodEdit));
}

void TestCariKodForm::changeRewritesEverythingAndCommits_data()
{
    QTest::addColumn<QString>("oldCode");
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<bool>("byKeys");
    // byKeys chooses Alt+D over a button click; "b2x" shows the new code is stored as typed, with
    // no change of case; the last row puts an apostrophe in both codes.
    QTest::newRow("A1 to B2, button") << "A1"
                                      << "B2" << false;
    QTest::newRow("A1 to B2, Alt+D") << "A1"
                                     << "B2" << true;
    QTest::newRow("lower case kept") << "A1"
                                     << "b2x" << false;
    QTest::newRow("apostrophes") << "O'1"
                                 << "P'2" << false;
}

void TestCariKodForm::changeRewritesEverythingAndCommits()
{
    QFETCH(QString, oldCode);
    QFETCH(QString, newCode);
    QFETCH(bool, byKeys);
    // Snapshot of the old code's rows: {1, 2, 2} for A1 and {1, 1, 0} for O'1; the new code must
    // end with exactly these counts.
    const Codes before = committed(fx.db(), oldCode);
    QCOMPARE(before.cari, 1);
    // C3's calls and forms are counted so the checks below can prove the update touched only the
    // old code's rows.
    const int otherServis = fx.db().scalar("SELECT COUNT(*) FROM SERVIS WHERE CARI_KODU = 'C3'").toInt();
    const int otherTeknik = fx.db().scalar("SELECT COUNT(*) FROM TEKNIK WHERE CARI_KODU = 'C3'").toInt();

    TCariKodForm f;
    ShowActive(f);
    // The answer is queued before the confirmation appears, so the modal question is answered Yes
    // without blocking the test.
    fx.answer(QMessageBox::Yes);
    TypeText(oldCode);
    PressKey(Qt::Key_Return);
    QTRY_VERIFY(f.CustomerFound());
    TypeText(newCode);
    // After the look-up the focus is in the new code input, so the typed text lands there.
    QCOMPARE(f.YeniKodEdit->text(), newCode);
    if (byKeys)
        QTest::keyClick(&f, Qt::Key_D, Qt::AltModifier);
    else
        f.DegistirBtn->click();

    // Two boxes in order, the confirmation and then the success notice; expectBox checks each
    // one's text, caption and icon.
    QTRY_COMPARE(fx.uncheckedBoxes(), 2);
    fx.expectBox(oldCode + " olan cari kodunu " + newCode + " olarak değiştirmek istediğinizden emin misiniz ?",
                 ".:: ? ::.", QMessageBox::Question);
    fx.expectBox("Cari kodu başarı ile değiştirildi..", ".:: :) ::.", QMessageBox::Information);
    // A successful change closes the form and leaves CariQR closed.
    QVERIFY(!f.isVisible());
    QVERIFY(!fx.dm()->CariQR->Active());

    // Committed by the change itself: another attachment sees it now.
    QCOMPARE(committed(fx.db(), newCode), before);
    QCOMPARE(committed(fx.db(), oldCode), (Codes{0, 0, 0}));
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SERVIS WHERE CARI_KODU = 'C3'").toInt(), otherServis);
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM TEKNIK WHERE CARI_KODU = 'C3'").toInt(), otherTeknik);
    // Nothing but the code changed.
    QCOMPARE(fx.db().scalar("SELECT MIN(ADI) FROM SERVIS WHERE CARI_KODU = " + QuotedStr(newCode)).toString(),
             fx.db().scalar("SELECT ADI FROM CARI WHERE CARI_KODU = " + QuotedStr(newCode)).toString());
}

void TestCariKodForm::refusalsChangeNothing_data()
{
    QTest::addColumn<QString>("oldCode");
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    // Each row must be refused with one box, either a warning or, for "answered No", the
    // confirmation, and must leave every table as it was.
    QTest::newRow("empty new code") << "A1"
                                    << ""
                                    << "Yeni Cari kodunu boş geçemezsiniz.."
                                    << ".:: ! ::.";
    // A code of blanks counts as empty, so it gets the same warning as "".
    QTest::newRow("blank new code") << "A1"
                                    << "  "
                                    << "Yeni Cari kodunu boş geçemezsiniz.."
                                    << ".:: ! ::.";
    QTest::newRow("equal code") << "A1"
                                << "A1"
                                << "Eski cari kodu zaten değiştirmeye çalıştığınız kodla aynı.."
                                << ".:: ! ::.";
    QTest::newRow("code of another customer")
        << "A1"
        << "C3"
        << "Bu Cari Kodu Başka Bir Cari Kartında Mevcut..\r\nLütfen değiştirip tekrar deneyiniz.."
        << ".:: ! ::.";
    // The check for a code already in use must find O'1 despite its apostrophe.
    QTest::newRow("code with apostrophe in use")
        << "A1"
        << "O'1"
        << "Bu Cari Kodu Başka Bir Cari Kartında Mevcut..\r\nLütfen değiştirip tekrar deneyiniz.."
        << ".:: ! ::.";
    QTest::newRow("no customer found") << ""
                                       << "B2"
                                       << "Lütfen önce kodu değiştirilecek cariyi bulunuz.."
                                       << ".:: ! ::.";
    QTest::newRow("answered No") << "A1"
                                 << "B2"
                                 << "A1 olan cari kodunu B2 olarak değiştirmek istediğinizden emin misiniz ?"
                                 << ".:: ? ::.";
}

void TestCariKodForm::refusalsChangeNothing()
{
    QFETCH(QString, oldCode);
    QFETCH(QString, newCode);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    TCariKodForm f;
    ShowActive(f);
    // With an old code, the look-up runs and the new code is typed; without one, the new code is
    // set directly, so the form never finds a customer.
    if (!oldCode.isEmpty()) {
        TypeText(oldCode);
        PressKey(Qt::Key_Return);
        QTRY_VERIFY(f.CustomerFound());
        TypeText(newCode);
    } else {
        // The code input never left: nothing was looked up.
        f.YeniKodEdit->setText(newCode);
    }
    // A successful look-up shows no box, so any box counted after the click comes from the change
    // button.
    QCOMPARE(fx.uncheckedBoxes(), 0);
    // Only the confirmation needs a queued answer; the warnings are shown before any question is
    // asked.
    if (caption == ".:: ? ::.")
        fx.answer(QMessageBox::No);
    f.DegistirBtn->click();
    fx.expectBox(text, caption, caption == ".:: ? ::." ? QMessageBox::Question : QMessageBox::Warning);
    // Exactly the one expected box was shown, and it has now been checked.
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QVERIFY(f.isVisible());
    QVERIFY(f.BekleLabel->isHidden());
    QCOMPARE(f.YeniKodEdit->text(), newCode);
    QCOMPARE(f.KodEdit->text(), oldCode);
    // A1 is unchanged both as committed and inside the program's own transaction, and B2 exists in
    // neither.
    QCOMPARE(committed(fx.db(), "A1"), (Codes{1, 2, 2}));
    QCOMPARE(seenByProgram("A1"), (Codes{1, 2, 2}));
    QCOMPARE(seenByProgram("B2"), (Codes{0, 0, 0}));
}

void TestCariKodForm::failureInSecondUpdateUndoesAll()
{
    TCariKodForm f;
    ShowActive(f);
    TypeText("A1");
    PressKey(Qt::Key_Return);
    QTRY_VERIFY(f.CustomerFound());
    TypeText("B2");

    // Another workstation holds a call of A1: the update of SERVIS fails
    // after TEKNIK has been rewritten.
    fb::Connection other;
    fb::ConnectParams p;
    p.database = fx.db().path();
    other.attach(p);
    fb::Transaction tr(other);
    fb::Statement::executeImmediate(tr, "UPDATE SERVIS SET SORUN = 'KİLİT' WHERE CARI_KODU = 'A1'");

    fx.answer(QMessageBox::Yes);
    f.DegistirBtn->click();
    QCOMPARE(fx.uncheckedBoxes(), 2);
    fx.expectBox("A1 olan cari kodunu B2 olarak değiştirmek istediğinizden emin misiniz ?", ".:: ? ::.",
                 QMessageBox::Question);
    // The last box is the database error, shown with the application title and the critical icon;
    // its text must contain the engine's conflict message.
    const Msg::Shown failure = fx.boxes().shown().constLast();
    QVERIFY2(failure.text.contains("update conflicts with concurrent update"), qPrintable(failure.text));
    fx.expectBox(failure.text, ApplicationTitle(), QMessageBox::Critical);
    // The form stays as it was before the click (visible, customer found, new code kept), so the
    // same change can be retried.
    QVERIFY(f.isVisible());
    QVERIFY(f.BekleLabel->isHidden());
    QVERIFY(f.CustomerFound());
    QCOMPARE(f.YeniKodEdit->text(), QString("B2"));
    // Undone, not merely uncommitted: the program's own transaction sees no
    // B2 either, and a later commit cannot carry the rewritten requests.
    QCOMPARE(seenByProgram("B2"), (Codes{0, 0, 0}));
    QCOMPARE(seenByProgram("A1"), (Codes{1, 2, 2}));
    // Committing the program's transaction now would publish any leftover TEKNIK rewrite, so the
    // committed counts after it show nothing was left pending.
    fx.dm()->TeknikTS->CommitRetaining();
    QCOMPARE(committed(fx.db(), "A1"), (Codes{1, 2, 2}));
    QCOMPARE(committed(fx.db(), "B2"), (Codes{0, 0, 0}));

    // With the call free again, the same change goes through.
    tr.rollback();
    fx.answer(QMessageBox::Yes);
    f.DegistirBtn->click();
    QCOMPARE(fx.uncheckedBoxes(), 2);
    fx.expectBox("A1 olan cari kodunu B2 olarak değiştirmek istediğinizden emin misiniz ?", ".:: ? ::.",
                 QMessageBox::Question);
    fx.expectBox("Cari kodu başarı ile değiştirildi..", ".:: :) ::.", QMessageBox::Information);
    QCOMPARE(committed(fx.db(), "B2"), (Codes{1, 2, 2}));
}

void TestCariKodForm::unknownCodeWarns()
{
    TCariKodForm f;
    ShowActive(f);
    TypeText("A1");
    PressKey(Qt::Key_Return);
    QTRY_VERIFY(f.CustomerFound());
    QCOMPARE(f.AdiEdit->text(), QString("ALİ"));
    PressKey(Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.KodEdit));
    // End moves the cursor after "A1", so the typed characters are appended, giving "A19a".
    PressKey(Qt::Key_End);
    TypeText("9");
    // Typed as is: "a" stays lower case, and no customer has the code.
    TypeText("a");
    QCOMPARE(f.KodEdit->text(), QString("A19a"));
    PressKey(Qt::Key_Return);
    // A failed look-up raises one warning box; its caption has no spaces inside the dots.
    QTRY_COMPARE(fx.uncheckedBoxes(), 1);
    fx.expectBox("Aranan Kodda Cari Bulunamadı..!", ".::!::.", QMessageBox::Warning);
    // A failed look-up also clears the customer found earlier and empties its fields; the focus
    // returns to the code input once the box is closed.
    QVERIFY(!f.CustomerFound());
    QCOMPARE(f.AdiEdit->text(), QString());
    QCOMPARE(f.TelefonEdit->text(), QString());
    QTRY_COMPARE(Focused(), static_cast<QWidget*>(f.KodEdit));
    // A code with an apostrophe is looked up as itself.
    f.KodEdit->clear();
    TypeText("O'1");
    PressKey(Qt::Key_Return);
    QTRY_VERIFY(f.CustomerFound());
    QCOMPARE(f.SoyadiEdit->text(), QString("O'NEIL"));
    QCOMPARE(fx.uncheckedBoxes(), 0);
}

void TestCariKodForm::searchFillsCodeAndLooksUp_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code");
    // The search form is given lower-case text ("cem", "osm") and must still choose C3 and O'1; an
    // empty text means Escape is pressed instead.
    QTest::newRow("F12, chosen") << true << "cem"
                                 << "C3";
    QTest::newRow("button, chosen") << false << "osm"
                                    << "O'1";
    QTest::newRow("F12, given up") << true << ""
                                   << "";
}

void TestCariKodForm::searchFillsCodeAndLooksUp()
{
    QFETCH(bool, byKey);
    QFETCH(QString, typed);
    QFETCH(QString, code);
    TCariKodForm f;
    ShowActive(f);
    bool searched = false;
    // OnModal runs the handler when a TCariAraForm opens modally over f: it either types the
    // search and chooses with Return, or gives up with Escape.
    OnModal<TCariAraForm>(&f, [&](TCariAraForm*) {
        searched = true;
        if (typed.isEmpty()) {
            PressKey(Qt::Key_Escape);
            return;
        }
        TypeText(typed);
        PressKey(Qt::Key_Return);
    });
    if (byKey)
        PressKey(Qt::Key_F12);
    else
        f.CariAraBtn->click();
    // Proves that the key or the button really opened the search form.
    QVERIFY(searched);
    QCOMPARE(f.KodEdit->text(), code);
    if (code.isEmpty()) {
        QVERIFY(!f.CustomerFound());
        QCOMPARE(fx.uncheckedBoxes(), 0);
        return;
    }
    QVERIFY(f.CustomerFound());
    // The chosen code is looked up at once: CariQR sits on that customer and the name is filled in
    // from the card.
    QCOMPARE(fx.dm()->CariQR->FieldByName("CARI_KODU")->AsString(), code);
    QCOMPARE(f.AdiEdit->text(), fx.db().scalar("SELECT ADI FROM CARI WHERE CARI_KODU = " + QuotedStr(code)).toString());
    // After the search form closes, the change form must be active again and its focus on the new
    // code.
    QTRY_VERIFY(f.isActiveWindow());
    QTRY_COMPARE(Focused(), static_cast<QWidget*>(f.YeniKodEdit));
    // The short wait lets queued events run, so a second look-up or a late warning would be
    // counted below.
    QTest::qWait(20);
    // One look-up, no warning.
    QCOMPARE(fx.uncheckedBoxes(), 0);
}

// Escape must not close the form or clear its inputs; only Kapat closes it, and closing commits
// nothing and leaves CariQR closed.
void TestCariKodForm::escDoesNothingAndCloseChangesNothing()
{
    TCariKodForm f;
    ShowActive(f);
    TypeText("A1");
    PressKey(Qt::Key_Return);
    QTRY_VERIFY(f.CustomerFound());
    TypeText("B2");
    PressKey(Qt::Key_Escape);
    QVERIFY(f.isVisible());
    QCOMPARE(f.YeniKodEdit->text(), QString("B2"));
    f.KapatBtn->click();
    QVERIFY(!f.isVisible());
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QVERIFY(!fx.dm()->CariQR->Active());
    QCOMPARE(committed(fx.db(), "A1"), (Codes{1, 2, 2}));
}

// QTEST_MAIN builds the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCariKodForm)
#include "tst_carikodform.moc"
