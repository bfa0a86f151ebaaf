// The customer card, driven by keys: new customers asked for by an opener,
// the save rules, the code of a saved customer, the search and the delete.
#include <QtTest>

#include "common/core/handover.h"
#include "common/core/utils.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/messages.h"
#include "data/dm.h"
#include "fixture.h"
#include "keys.h"
#include "masterdata/cariaraform.h"
#include "masterdata/cariform.h"
#include "modal.h"
#include "peer.h"

#include <QLCDNumber>
#include <QLabel>
#include <QPushButton>

#include <functional>

namespace {

// Editing state: new, delete, refresh and search disabled; save and cancel enabled. It is the
// exact opposite of browsingButtons on all six buttons.
bool editingButtons(TCariForm& f)
{
    return !f.YeniBtn->isEnabled() && !f.SilBtn->isEnabled() && !f.YenileBtn->isEnabled() && !f.AraBtn->isEnabled() &&
           f.KaydetBtn->isEnabled() && f.VazgecBtn->isEnabled();
}

// Browsing state: the reverse of editingButtons on each of the six buttons.
bool browsingButtons(TCariForm& f)
{
    return f.YeniBtn->isEnabled() && f.SilBtn->isEnabled() && f.YenileBtn->isEnabled() && f.AraBtn->isEnabled() &&
           !f.KaydetBtn->isEnabled() && !f.VazgecBtn->isEnabled();
}

} // namespace

class TestCariForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }
    void init()
    {
        // A1 is inserted first, but ALİ sorts before VELİ, so the card opens on B1.
        fx.setUp({"INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON, ADRES, SERVIS_SAYISI) "
                  "VALUES ('A1', 'VELİ', 'KARA', '05321234567', 'ÇARŞI CAD. 5', 12)",
                  "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON, ADRES, SERVIS_SAYISI) "
                  "VALUES ('B1', 'ALİ', 'ŞEN', '02121112233', 'MERKEZ', 3)"});
        // Both handover values are cleared, so a request left by an earlier case does not open
        // this card in insert mode.
        NewCustomerRequest.clear();
        ChosenCustomerId.clear();
    }
    void cleanup() { fx.tearDown(); }

    void opensBrowsingOnFirstCustomer();
    void presetCodeFromRequest();
    void requestWithoutCode();
    void emptyCodeWarning();
    void failedSaveKeepsEditing();
    void emptyAddressStoredAsBlank_data();
    void emptyAddressStoredAsBlank();
    void codeOfSavedCustomerStays();
    void enterMovesOnExceptInAddress();
    void pagingOnlyWhileBrowsing();
    void searchMakesChosenCurrent_data();
    void searchMakesChosenCurrent();
    void searchKeyDoesNothingWhileEditing();
    void deleteTouchesOnlyTheCustomer();
    void escDuringNewCustomerClosesWithoutSaving();
    void changeElsewhereWhileEditingIsNotLost();
    void changeElsewhereToOtherFieldsIsKept();

private:
    Fixture fx;
};

void TestCariForm::opensBrowsingOnFirstCustomer()
{
    TCariForm f;
    ShowActive(f);
    QCOMPARE(f.TitleBand->text(), QString("Cari Kartı"));
    QCOMPARE(f.KodLabel->text(), QString("Cari Kodu  : "));
    QCOMPARE(f.AdiLabel->text(), QString("Adı / Firma : "));
    QCOMPARE(f.SoyadiLabel->text(), QString("Soyadı : "));
    QCOMPARE(f.TelefonLabel->text(), QString("Telefon : "));
    QCOMPARE(f.AdresLabel->text(), QString("Adres : "));
    QCOMPARE(f.ServisSayisiLabel->text(), QString("Gidilen Servis Sayısı : "));
    QCOMPARE(f.TavsiyeLabel->text(), QString("Tavsiye edilen kod Telefon Numarasıdır."));
    QCOMPARE(f.AraBtn->text(), QString("Ara"));
    QCOMPARE(f.StatusPanels(), QStringList({"F1 - Yeni", "F2 - Kaydet", "F3 - Sil", "F5 - Yenile", "F6 - Vazgeç",
                                            "F11 - Ara", "ESC - Kapat"}));
    QVERIFY(f.Navigator);
    QVERIFY(browsingButtons(f));
    // The order of CARI_IDX1 (name, surname): ALİ before VELİ.
    QCOMPARE(f.KodEdit->text(), QString("B1"));
    QCOMPARE(f.AdiEdit->text(), QString("ALİ"));
    QCOMPARE(f.AdresMemo->toPlainText(), QString("MERKEZ"));
    // Six digits are shown for the service count, here 3 for ALİ.
    QCOMPARE(f.ServisSayisiLcd->digitCount(), 6);
    QCOMPARE(f.ServisSayisiLcd->intValue(), 3);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.KodEdit));
    // PageDown moves to the next customer, VELİ with a count of 12.
    PressKey(Qt::Key_PageDown);
    QCOMPARE(f.AdiEdit->text(), QString("VELİ"));
    QCOMPARE(f.ServisSayisiLcd->intValue(), 12);
    // Length limits of the inputs: code 10, name 50, surname 30, telephone 15.
    QCOMPARE(f.KodEdit->maxLength(), 10);
    QCOMPARE(f.AdiEdit->maxLength(), 50);
    QCOMPARE(f.SoyadiEdit->maxLength(), 30);
    QCOMPARE(f.TelefonEdit->maxLength(), 15);
    f.close();
    // Closing deactivates CariTb.
    QVERIFY(!fx.dm()->CariTb->Active());
}

void TestCariForm::presetCodeFromRequest()
{
    // A waiting request opens the card in insert mode; "34ABC" lands in the code input, whereas
    // "SERVİS" in requestWithoutCode leaves it empty.
    NewCustomerRequest = "34ABC";
    TCariForm f;
    ShowActive(f);
    // The request is consumed as soon as the card shows.
    QVERIFY(NewCustomerRequest.isEmpty());
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Insert);
    QVERIFY(editingButtons(f));
    QCOMPARE(f.KodEdit->text(), QString("34ABC"));
    QCOMPARE(f.AdiEdit->text(), QString());
    QCOMPARE(f.ServisSayisiLcd->intValue(), 0);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.KodEdit));
    // Return moves from the code to the name; the typed text is stored uppercased with Turkish
    // letters, "YENİ MÜŞTERİ".
    PressKey(Qt::Key_Return);
    TypeText("yeni müşteri");
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Browse);
    QVERIFY(browsingButtons(f));
    QCOMPARE(fx.db().scalar("SELECT ADI FROM CARI WHERE CARI_KODU = '34ABC'").toString(), QString("YENİ MÜŞTERİ"));
    // Both new columns that the calls keep are left unset.
    QVERIFY(fx.db().scalar("SELECT SERVIS_SAYISI FROM CARI WHERE CARI_KODU = '34ABC'").isNull());
    QVERIFY(fx.db().scalar("SELECT SON_TARIH FROM CARI WHERE CARI_KODU = '34ABC'").isNull());
    f.close();
    // The request served one showing only.
    TCariForm again;
    ShowActive(again);
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Browse);
}

void TestCariForm::requestWithoutCode()
{
    NewCustomerRequest = "SERVİS";
    TCariForm f;
    ShowActive(f);
    QVERIFY(NewCustomerRequest.isEmpty());
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Insert);
    QCOMPARE(f.KodEdit->text(), QString());
    QCOMPARE(Focused(), static_cast<QWidget*>(f.KodEdit));
    // The code is typed freely in a new customer.
    TypeText("servis9");
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Insert);
    // Typed text is uppercased with the dotted capital İ for "i".
    QCOMPARE(f.KodEdit->text(), QString("SERVİS9"));
}

void TestCariForm::emptyCodeWarning()
{
    TCariForm f;
    ShowActive(f);
    // F1 starts a new customer with the code input focused; Return skips on without a code.
    PressKey(Qt::Key_F1);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.KodEdit));
    PressKey(Qt::Key_Return);
    TypeText("kodsuz");
    PressKey(Qt::Key_F2);
    // Saving with an empty code is refused with this warning; the record stays in insert mode and
    // no row is added, so the count stays at 2.
    fx.expectBox("Cari Kodunu Boş Bırakamazsınız..", ".::!::.", QMessageBox::Warning);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Insert);
    QCOMPARE(f.AdiEdit->text(), QString("KODSUZ"));
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM CARI").toInt(), 2);
}

void TestCariForm::failedSaveKeepsEditing()
{
    TCariForm f;
    ShowActive(f);
    PressKey(Qt::Key_F1);
    // "a1" becomes A1, the code of an existing customer, so the save below fails.
    TypeText("a1");
    PressKey(Qt::Key_Return);
    TypeText("ikinci");
    PressKey(Qt::Key_Return);
    TypeText("kişi");
    PressKey(Qt::Key_F2);
    fx.expectBox("Kayıt Hatası..\r\nBu Cari Kodu Daha Önce Tanımlanmış olabilir..", ".::!::.", QMessageBox::Warning);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Insert);
    QVERIFY(editingButtons(f));
    QCOMPARE(f.KodEdit->text(), QString("A1"));
    QCOMPARE(f.AdiEdit->text(), QString("İKİNCİ"));
    QCOMPARE(f.SoyadiEdit->text(), QString("KİŞİ"));
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM CARI").toInt(), 2);

    // Corrected, the same customer saves.
    f.KodEdit->setFocus();
    // Ctrl+A selects the whole code so "a2" replaces it.
    PressKey(Qt::Key_A, Qt::ControlModifier);
    TypeText("a2");
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Browse);
    QCOMPARE(fx.db().scalar("SELECT SOYADI FROM CARI WHERE CARI_KODU = 'A2'").toString(), QString("KİŞİ"));
    // The refused insert was never committed: only the two old customers and
    // the new one exist for others.
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM CARI").toInt(), 3);
}

void TestCariForm::emptyAddressStoredAsBlank_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // An empty address is stored as a single space; typed lines are uppercased and keep their line
    // break.
    QTest::newRow("empty") << ""
                           << " ";
    QTest::newRow("typed") << "cad. 1\nkat 2"
                           << "CAD. 1\nKAT 2";
}

void TestCariForm::emptyAddressStoredAsBlank()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TCariForm f;
    ShowActive(f);
    PressKey(Qt::Key_F1);
    // Focus is on the code after F1, so "c9" becomes the code C9.
    TypeText("c9");
    f.AdresMemo->setFocus();
    TypeText(typed);
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Browse);
    // ADRES is read through a cast to VARCHAR(100) so the stored text comes back as a string.
    QCOMPARE(fx.db().scalar("SELECT CAST(ADRES AS VARCHAR(100)) FROM CARI WHERE CARI_KODU = 'C9'").toString(), stored);
}

void TestCariForm::codeOfSavedCustomerStays()
{
    TCariForm f;
    ShowActive(f);
    QCOMPARE(f.KodEdit->text(), QString("B1"));
    // A change to the name, then a key in the code: everything unsaved goes.
    f.AdiEdit->setFocus();
    PressKey(Qt::Key_End);
    TypeText("can");
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Edit);
    QCOMPARE(f.AdiEdit->text(), QString("ALİCAN"));
    f.KodEdit->setFocus();
    PressKey(Qt::Key_End);
    // A key typed in the code of a saved customer cancels every unsaved change: back to browse,
    // with B1 and ALİ restored.
    TypeText("7");
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Browse);
    QVERIFY(browsingButtons(f));
    QCOMPARE(f.KodEdit->text(), QString("B1"));
    QCOMPARE(f.AdiEdit->text(), QString("ALİ"));
    // Deleting a character from a browsing customer's code does not stay either.
    PressKey(Qt::Key_Backspace);
    QCOMPARE(f.KodEdit->text(), QString("B1"));
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Browse);
    // F2 while browsing writes nothing; B1 still holds ALİ.
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM CARI WHERE CARI_KODU = 'B1' AND ADI = 'ALİ'").toInt(), 1);
}

void TestCariForm::enterMovesOnExceptInAddress()
{
    TCariForm f;
    ShowActive(f);
    // From a new record, each Return moves code, name, surname, telephone, then address.
    PressKey(Qt::Key_F1);
    PressKey(Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.AdiEdit));
    PressKey(Qt::Key_Return);
    PressKey(Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.TelefonEdit));
    PressKey(Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.AdresMemo));
    // Inside the address Return inserts a line break and focus stays there.
    TypeText("a\nb");
    QCOMPARE(Focused(), static_cast<QWidget*>(f.AdresMemo));
    QCOMPARE(f.AdresMemo->toPlainText(), QString("A\nB"));
}

void TestCariForm::pagingOnlyWhileBrowsing()
{
    TCariForm f;
    ShowActive(f);
    f.AdiEdit->setFocus();
    PressKey(Qt::Key_End);
    // Typing in the name puts the card in edit mode, where PageDown is ignored: still record 1,
    // ALİX unsaved.
    TypeText("x");
    PressKey(Qt::Key_PageDown);
    QCOMPARE(f.AdiEdit->text(), QString("ALİX"));
    QCOMPARE(fx.dm()->CariTb->RecNo(), 1);
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Edit);
    // After the save PageDown works: ALİX still sorts before VELİ, so the next customer is A1.
    PressKey(Qt::Key_F2);
    PressKey(Qt::Key_PageDown);
    QCOMPARE(f.KodEdit->text(), QString("A1"));
    // Ctrl+PageUp brings the card back to B1.
    PressKey(Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(f.KodEdit->text(), QString("B1"));
}

void TestCariForm::searchMakesChosenCurrent_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code");
    // "ve" chooses VELİ (A1); "yeni" chooses N1, inserted after the card opened; an empty text
    // means Esc, and B1 stays current.
    QTest::newRow("chosen") << "ve"
                            << "A1";
    QTest::newRow("saved meanwhile elsewhere") << "yeni"
                                               << "N1";
    QTest::newRow("given up") << ""
                              << "B1";
}

void TestCariForm::searchMakesChosenCurrent()
{
    QFETCH(QString, typed);
    QFETCH(QString, code);
    TCariForm f;
    ShowActive(f);
    f.TelefonEdit->setFocus();
    // A customer saved at another workstation after the card opened; with
    // the change events unheard, only the search's own refresh brings it.
    fx.dm()->MesajAl->unregisterEvents();
    fx.db().exec({"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('N1', 'YENİ GELEN')"});
    bool searched = false;
    // The lambda plays keys in the search window and records that it was reached.
    OnModal<TCariAraForm>(&f, [&](TCariAraForm*) {
        searched = true;
        if (typed.isEmpty()) {
            PressKey(Qt::Key_Escape);
            return;
        }
        TypeText(typed);
        PressKey(Qt::Key_Return);
    });
    // F11 opens the search over the card.
    PressKey(Qt::Key_F11);
    QVERIFY(searched);
    QCOMPARE(f.KodEdit->text(), code);
    // The card takes the keyboard back, in its code input.
    QTRY_VERIFY(f.isActiveWindow());
    QTRY_COMPARE(Focused(), static_cast<QWidget*>(f.KodEdit));
    // Returning from the search leaves CariTb open and browsing.
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Browse);
    QVERIFY(fx.dm()->CariTb->Active());
}

void TestCariForm::searchKeyDoesNothingWhileEditing()
{
    TCariForm f;
    ShowActive(f);
    bool searched = false;
    // If the search window were ever reached it would be rejected at once; searched staying false
    // proves F11 opened nothing.
    OnModal<TCariAraForm>(&f, [&](TCariAraForm* s) {
        searched = true;
        s->reject();
    });
    PressKey(Qt::Key_F1);
    // F11 while inserting does nothing, since the search button is disabled in editing state.
    PressKey(Qt::Key_F11);
    QVERIFY(!f.AraBtn->isEnabled());
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Insert);
    f.AdiEdit->setFocus();
    TypeText("ad");
    PressKey(Qt::Key_F11);
    // The short wait gives a delayed open the chance to happen before the check.
    QTest::qWait(50);
    QVERIFY(!searched);
    // F11 typed in the name input adds no text.
    QCOMPARE(f.AdiEdit->text(), QString("AD"));
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Insert);
}

void TestCariForm::deleteTouchesOnlyTheCustomer()
{
    // Rows in SERVIS and TEKNIK that name B1, which the delete must leave in place.
    fx.db().exec({"INSERT INTO SERVIS (CARI_KODU, ADI, TARIH, DURUM) VALUES ('B1', 'ALİ', '01.02.2024', '3')",
                  "INSERT INTO TEKNIK (CARI_KODU, ADI) VALUES ('B1', 'ALİ')"});
    TCariForm f;
    ShowActive(f);
    // The first answer is No: the question is asked and both customers remain.
    fx.answer(QMessageBox::No);
    PressKey(Qt::Key_F3);
    fx.expectBox("Bu Cari Kartını Silmek İstediğinizden Emin misiniz ?", ".::?::.", QMessageBox::Question);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM CARI").toInt(), 2);
    fx.answer(QMessageBox::Yes);
    PressKey(Qt::Key_F3);
    fx.expectBox("Bu Cari Kartını Silmek İstediğinizden Emin misiniz ?", ".::?::.", QMessageBox::Question);
    // With Yes only B1's CARI row goes; its SERVIS and TEKNIK rows stay, and the card moves to A1.
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM CARI WHERE CARI_KODU = 'B1'").toInt(), 0);
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM CARI").toInt(), 1);
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SERVIS WHERE CARI_KODU = 'B1' AND ADI = 'ALİ'").toInt(), 1);
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM TEKNIK WHERE CARI_KODU = 'B1'").toInt(), 1);
    QCOMPARE(f.KodEdit->text(), QString("A1"));
}

void TestCariForm::escDuringNewCustomerClosesWithoutSaving()
{
    TCariForm f;
    ShowActive(f);
    PressKey(Qt::Key_F1);
    TypeText("z9");
    // Esc during a new customer closes the card without a question box; no row is written and
    // CariTb closes.
    PressKey(Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QVERIFY(!fx.dm()->CariTb->Active());
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM CARI").toInt(), 2);
}

QTEST_MAIN(TestCariForm)
#include "tst_cariform.moc"

// Another workstation saves the customer this card is editing: the save here
// does not silently undo that change. It is refused with a Turkish message and
// the edit stays; F6 shows what the other saved; F2 again writes this one's
// values over it, knowingly.
void TestCariForm::changeElsewhereWhileEditingIsNotLost()
{
    // A1's OTOMATIK identifies the row for the separate process.
    const QString id = fx.db().scalar("SELECT OTOMATIK FROM CARI WHERE CARI_KODU = 'A1'").toString();
    TCariForm f;
    ShowActive(f);
    QVERIFY(fx.dm()->CariTb->Locate("CARI_KODU", "A1"));
    f.TelefonEdit->setFocus();
    f.TelefonEdit->selectAll();
    // Replacing the selected telephone puts the card in edit mode with 111 unsaved.
    TypeText("111");
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Edit);
    // B, a separate process, changes and saves the telephone meanwhile.
    QString out;
    QVERIFY2(Peer::run({"edit", fx.db().path(), "CariTb", id, "TELEFON", "222"}, &out), qPrintable(out));
    PressKey(Qt::Key_F2);
    // The save is refused because the row changed since it was read; the database keeps 222.
    fx.expectBox(Msg::ErrorReportText(RowChangedText()), ApplicationTitle(), QMessageBox::Critical);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    // Nothing written; the edit stays with what was typed here.
    QCOMPARE(fx.db().scalar("SELECT TELEFON FROM CARI WHERE CARI_KODU = 'A1'").toString(), QString("222"));
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Edit);
    QCOMPARE(f.TelefonEdit->text(), QString("111"));
    QVERIFY(editingButtons(f));

    // F6 (and Yes): what B saved.
    fx.answer(QMessageBox::Yes);
    // F6 asks before cancelling; after Yes the card shows the value the other process saved.
    PressKey(Qt::Key_F6);
    fx.expectBox("Yapılan Değişklikleri İptal Etmek İstediğinizden Emin misiniz?", ".::?::.", QMessageBox::Question);
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Browse);
    QCOMPARE(f.TelefonEdit->text(), QString("222"));
    QCOMPARE(f.KodEdit->text(), QString("A1"));

    // Typed again, changed elsewhere again: refused once more; saved again:
    // this time on purpose over the other's value.
    f.TelefonEdit->setFocus();
    f.TelefonEdit->selectAll();
    TypeText("111");
    // The other process now saves 333 while 111 is typed again, so the first F2 is refused once
    // more.
    QVERIFY2(Peer::run({"edit", fx.db().path(), "CariTb", id, "TELEFON", "333"}, &out), qPrintable(out));
    PressKey(Qt::Key_F2);
    fx.expectBox(Msg::ErrorReportText(RowChangedText()), ApplicationTitle(), QMessageBox::Critical);
    QCOMPARE(f.TelefonEdit->text(), QString("111"));
    // A second F2 right after a refusal writes 111 over the other process's value.
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Browse);
    QCOMPARE(fx.db().scalar("SELECT TELEFON FROM CARI WHERE CARI_KODU = 'A1'").toString(), QString("111"));
}

// A change elsewhere to other fields than this card changes is no conflict:
// both are kept, and the card shows both.
void TestCariForm::changeElsewhereToOtherFieldsIsKept()
{
    // A1's OTOMATIK identifies the row for the separate process.
    const QString id = fx.db().scalar("SELECT OTOMATIK FROM CARI WHERE CARI_KODU = 'A1'").toString();
    TCariForm f;
    ShowActive(f);
    QVERIFY(fx.dm()->CariTb->Locate("CARI_KODU", "A1"));
    f.SoyadiEdit->setFocus();
    f.SoyadiEdit->selectAll();
    // Only the surname is changed here, to AK.
    TypeText("ak");
    QString out;
    QVERIFY2(Peer::run({"edit", fx.db().path(), "CariTb", id, "TELEFON", "444"}, &out), qPrintable(out));
    // The call window of another workstation raises the count meanwhile.
    fx.db().exec({"UPDATE CARI SET SERVIS_SAYISI = SERVIS_SAYISI + 1 WHERE CARI_KODU = 'A1'"});
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.dm()->CariTb->State(), DSState::Browse);
    // Both outside changes survive alongside this card's surname: AK, 444 and 13.
    QCOMPARE(fx.db()
                 .scalar("SELECT SOYADI || '/' || TELEFON || '/' || SERVIS_SAYISI FROM CARI WHERE CARI_KODU = 'A1'")
                 .toString(),
             QString("AK/444/13"));
    // The card shows the other process's telephone once it refreshes; the check retries until
    // then.
    QTRY_COMPARE(f.TelefonEdit->text(), QString("444"));
    QCOMPARE(f.SoyadiEdit->text(), QString("AK"));
}
