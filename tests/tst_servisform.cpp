// The service call window driven as the front desk uses it: work dates, new
// calls for known and unknown customers, the save checks and the customer's
// statistics, staff selection, and carrying unfinished calls over.
#include <QtTest>

#include "common/core/codes.h"
#include "common/core/handover.h"
#include "common/core/utils.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/dbinputs.h"
#include "common/ui/messages.h"
#include "common/ui/placement.h"
#include "data/dm.h"
#include "fixture.h"
#include "keys.h"
#include "masterdata/cariaraform.h"
#include "modal.h"
#include "peer.h"
#include "servicecalls/devir.h"
#include "servicecalls/elemansecform.h"
#include "servicecalls/servisform.h"

#include <QAction>
#include <QLCDNumber>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

namespace {

// Writes a date in the dd.MM.yyyy form the date field shows and the SQL literals in these tests
// use.
QString d(const QDate& date)
{
    return date.toString("dd.MM.yyyy");
}

} // namespace

// Each slot gets fresh data from init and has it torn down by cleanup.
class TestServisForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }
    void init();
    void cleanup();

    void workDate();
    void plusDropsUnsavedCall();
    void newCallDefaultsAndLookup();
    void customerFromSearch();
    void customerWithoutCalls();
    void unknownCodeAsks();
    void f2InCodeFieldRunsNoLookup();
    void saveChecks_data();
    void saveChecks();
    void typingIntoSavedCodeEndsEdit();
    void closeQuestion();
    void twoWorkstationsRaiseCountByTwo();
    void staffSelection();
    void staffSelectionByKeys_data();
    void staffSelectionByKeys();
    void staffSelectionCutAndEmptyDay();
    void carryOverFromWindow();
    void carryOverToChosenDateReturnsToList();
    void dateDialogRefusals();
    void popupRefusals_data();
    void popupRefusals();
    void popupCarriesOverAgain();
    void listMenusByKeys_data();
    void listMenusByKeys();
    void quietCheckAndKontrol();
    void changeElsewhereWhileEditingIsNotLost();

private:
    std::unique_ptr<TServisForm> open();
    void enterCall(const QString& code);

    Fixture fx;
};

// Customer A1 has 4 calls and last call 01.02.2008; B2 has neither figure. Three staff names,
// AHMET, AHMET YILMAZ and ZEYNEP, and one problem entry are added.
void TestServisForm::init()
{
    fx.setUp({"INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON, ADRES, SERVIS_SAYISI, SON_TARIH) VALUES "
              "('A1', 'AYŞE', 'ÇELİK', '0312 111 22 33', 'ATATÜRK BULVARI NO: 5', 4, '01.02.2008')",
              "INSERT INTO CARI (CARI_KODU, ADI) VALUES ('B2', 'BERK')",
              "INSERT INTO PERSONEL (ELEMAN) VALUES ('AHMET')", "INSERT INTO PERSONEL (ELEMAN) VALUES ('AHMET YILMAZ')",
              "INSERT INTO PERSONEL (ELEMAN) VALUES ('ZEYNEP')", "INSERT INTO SORUN (SORUN) VALUES ('YAZICI')"});
}

void TestServisForm::cleanup()
{
    fx.tearDown();
}

// Shows and activates the window so that key presses sent by PressKey reach it.
std::unique_ptr<TServisForm> TestServisForm::open()
{
    auto f = std::make_unique<TServisForm>();
    f->show();
    QApplication::setActiveWindow(f.get());
    // (The quiet check may put its own window in front at once.)
    [&] { QVERIFY(QTest::qWaitForWindowExposed(f.get())); }();
    QTest::qWait(20); // the quiet check runs once the window is up
    return f;
}

// F1 starts a new call with focus in the code field; Return leaves the field and runs the customer
// look-up.
void TestServisForm::enterCall(const QString& code)
{
    PressKey(Qt::Key_F1);
    TypeText(code);
    PressKey(Qt::Key_Return); // leaves the code field: the look-up
}

void TestServisForm::workDate()
{
    // One call on 05.03.2008, so switching to that day shows as a record count of 1.
    fx.db().exec({"INSERT INTO SERVIS (TARIH, DURUM, ADI) VALUES ('05.03.2008', '3', 'X')"});
    auto f = open();
    // The window opens on today's date.
    QCOMPARE(f->DateEdit1->Text(), d(QDate::currentDate()));
    QCOMPARE(f->windowTitle(), ApplicationCaption());
    f->DateEdit1->Edit->setFocus();
    f->DateEdit1->Edit->selectAll();
    PressKey(Qt::Key_Delete);
    TypeText("05032");
    // Still being typed: nothing happens.
    QCOMPARE(fx.uncheckedBoxes(), 0);
    // The half-typed "05032" leaves the filter on today's date.
    QCOMPARE(fx.dm()->ServisTB->Filter, "TARIH='" + d(QDate::currentDate()) + "'");
    TypeText("008");
    QCOMPARE(f->TarLabel->text(), QString("05 Mart 2008 - Çarşamba"));
    QCOMPARE(f->YarinaDevretItem->text(), QString("Bu Servisi 06.03.2008 Tarihine Devret"));
    QCOMPARE(fx.dm()->ServisTB->RecordCount(), 1);
    // A complete date that does not exist.
    f->DateEdit1->Edit->selectAll();
    // A complete but nonexistent date: warned about, and both the label and the filter keep
    // 05.03.2008.
    TypeText("31022008");
    QVERIFY(fx.expectBox(QString("Girilen Tarih Geçersiz..."), QString(".::!::."), QMessageBox::Warning));
    QCOMPARE(f->TarLabel->text(), QString("05 Mart 2008 - Çarşamba"));
    QCOMPARE(fx.dm()->ServisTB->RecordCount(), 1);
    // "Yeni" with that text asks for a valid date first.
    PressKey(Qt::Key_F1);
    // F1 over an invalid date starts no call; the table stays in Browse.
    QVERIFY(fx.expectBox("Yani Kayıt Yapmadan Önce Geçerli Bir Tarih Giriniz..", ".::!::.", QMessageBox::Information));
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.dm()->ServisTB->State(), DSState::Browse);
    // "-" steps back from the last valid date.
    f->GeriBtn->click();
    // "-" steps back from the last valid date, 05.03.2008, not from the invalid text.
    QCOMPARE(f->DateEdit1->Text(), QString("04.03.2008"));
    QCOMPARE(f->TarLabel->text(), QString("04 Mart 2008 - Salı"));
    QCOMPARE(fx.dm()->ServisTB->RecordCount(), 0);
}

void TestServisForm::plusDropsUnsavedCall()
{
    auto f = open();
    f->SetWorkDate(QDate(2008, 3, 5));
    enterCall("a1");
    QCOMPARE(fx.dm()->ServisTB->State(), DSState::Insert);
    // "+" while a new call is unsaved moves on a day and drops the call without a question;
    // nothing is written.
    f->IleriBtn->click();
    QCOMPARE(f->DateEdit1->Text(), QString("06.03.2008"));
    QCOMPARE(fx.dm()->ServisTB->State(), DSState::Browse);
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SERVIS").toInt(), 0);
    QCOMPARE(fx.uncheckedBoxes(), 0);
}

void TestServisForm::newCallDefaultsAndLookup()
{
    auto f = open();
    f->SetWorkDate(QDate(2008, 3, 5));
    // One second earlier, to allow for KAYIT_ZAMANI being stamped within the same second.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    PressKey(Qt::Key_F1);
    TIBTable* t = fx.dm()->ServisTB;
    QCOMPARE(t->State(), DSState::Insert);
    QCOMPARE(Focused(), static_cast<QWidget*>(f->LMDDBEdit1));
    // A new call takes the work date at midnight, DURUM "1" and the first radio item.
    QCOMPARE(t->FieldByName("TARIH")->AsDateTime(), QDateTime(QDate(2008, 3, 5), QTime(0, 0)));
    QVERIFY(t->FieldByName("KAYIT_ZAMANI")->AsDateTime() >= before);
    QCOMPARE(t->FieldByName("DURUM")->AsString(), QString("1"));
    QCOMPARE(f->DurumGroup->ItemIndex(), 0);
    // While inserting, only saving and the customer buttons are usable; new call, Kontrol and the
    // list are off.
    QVERIFY(!f->YeniBtn->isEnabled() && f->KaydetBtn->isEnabled() && f->CariAraBtn->isEnabled() &&
            f->YeniCariBtn->isEnabled() && !f->KontrolBTN->isEnabled() && !f->RxDBGrid1->isEnabled());
    TypeText("a1");
    // Return in the code field runs the look-up for A1 and moves on to the name.
    PressKey(Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget*>(f->AdiEdit));
    const int id = fx.db().scalar("SELECT OTOMATIK FROM CARI WHERE CARI_KODU = 'A1'").toInt();
    QCOMPARE(t->FieldByName("CARI_ID")->AsInteger(), id);
    QCOMPARE(f->AdiEdit->text(), QString("AYŞE"));
    QCOMPARE(f->SoyadiEdit->text(), QString("ÇELİK"));
    QCOMPARE(f->TelefonEdit->text(), QString("0312 111 22 33"));
    QCOMPARE(f->AdresMemo->toPlainText(), QString("ATATÜRK BULVARI NO: 5"));
    // SERVIS_SAYSIS, spelled this way in SERVIS, takes the customer's count as it stands before
    // this call.
    QCOMPARE(t->FieldByName("SERVIS_SAYSIS")->AsInteger(), 4);
    QCOMPARE(f->ServisSayisiLed->intValue(), 4);
    QCOMPARE(f->SonTarihEdit->text(), QString("01.02.2008"));
    // The rest of the call, by keys.
    PressKey(Qt::Key_Return); // SOYADI
    // Each Return moves on one field, ending in the address memo.
    PressKey(Qt::Key_Return); // TELEFON
    PressKey(Qt::Key_Return); // ADRES
    QCOMPARE(Focused(), static_cast<QWidget*>(f->AdresMemo));
    PressKey(Qt::Key_End, Qt::ControlModifier);
    TypeText("\nkat 2");
    QCOMPARE(Focused(), static_cast<QWidget*>(f->AdresMemo)); // Enter breaks the line in a memo
    // Saving raises A1's count from 4 to 5 and sets its last date to the call's date; the call
    // keeps the count 4 it was entered with, and its address is stored in capitals.
    PressKey(Qt::Key_F2);
    QCOMPARE(t->State(), DSState::Browse);
    QCOMPARE(fx.db().scalar("SELECT SERVIS_SAYISI FROM CARI WHERE CARI_KODU = 'A1'").toInt(), 5);
    QCOMPARE(fx.db().scalar("SELECT SON_TARIH FROM CARI WHERE CARI_KODU = 'A1'").toDateTime(),
             QDateTime(QDate(2008, 3, 5), QTime(0, 0)));
    QCOMPARE(fx.db().scalar("SELECT ADRES FROM SERVIS").toString(), QString("ATATÜRK BULVARI NO: 5\nKAT 2"));
    QCOMPARE(fx.db().scalar("SELECT SERVIS_SAYSIS FROM SERVIS").toInt(), 4);
    // An edit of the saved call leaves the statistics alone.
    f->SaatEdit->setFocus();
    // Typing into a saved call puts it in edit; saving that edit leaves the customer's count at 5.
    TypeText("10:30");
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.db().scalar("SELECT SAAT FROM SERVIS").toString(), QString("10:30"));
    QCOMPARE(fx.db().scalar("SELECT SERVIS_SAYISI FROM CARI WHERE CARI_KODU = 'A1'").toInt(), 5);
    QCOMPARE(f->RxDBGrid1->model()->rowCount(), 1);
}

void TestServisForm::customerFromSearch()
{
    // F12 in a new call: the customer chosen in the search fills the call,
    // and F2 saves it with the customer, whose count rises by one.
    auto f = open();
    // The work date fixes the day the call is entered on.
    f->SetWorkDate(QDate(2008, 3, 5));
    PressKey(Qt::Key_F1);
    QCOMPARE(Focused(), static_cast<QWidget*>(f->LMDDBEdit1));
    bool searched = false;
    // The handler runs when the search window opens modally from this one; "ay" matches only AYŞE,
    // and Return picks her.
    OnModal<TCariAraForm>(f.get(), [&searched](TCariAraForm*) {
        searched = true;
        TypeText("ay");
        PressKey(Qt::Key_Return);
    });
    PressKey(Qt::Key_F12);
    QVERIFY(searched);
    // The search needs no reading of the customer table beside its own list.
    QVERIFY(!fx.dm()->CariTb->Active());
    // The call is still unsaved, filled from the search exactly as the look-up would fill it.
    TIBTable* t = fx.dm()->ServisTB;
    const int id = fx.db().scalar("SELECT OTOMATIK FROM CARI WHERE CARI_KODU = 'A1'").toInt();
    QCOMPARE(t->State(), DSState::Insert);
    QCOMPARE(f->LMDDBEdit1->text(), QString("A1"));
    QCOMPARE(t->FieldByName("CARI_ID")->AsInteger(), id);
    QCOMPARE(f->AdiEdit->text(), QString("AYŞE"));
    QCOMPARE(f->SoyadiEdit->text(), QString("ÇELİK"));
    QCOMPARE(f->TelefonEdit->text(), QString("0312 111 22 33"));
    QCOMPARE(f->ServisSayisiLed->intValue(), 4);
    QCOMPARE(f->SonTarihEdit->text(), QString("01.02.2008"));
    QCOMPARE(Focused(), static_cast<QWidget*>(f->AdiEdit));
    QCOMPARE(fx.uncheckedBoxes(), 0);
    PressKey(Qt::Key_F2);
    QCOMPARE(t->State(), DSState::Browse);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.db().scalar("SELECT CARI_ID FROM SERVIS").toInt(), id);
    QCOMPARE(fx.db().scalar("SELECT CARI_KODU FROM SERVIS").toString(), QString("A1"));
    // Saving raises the chosen customer's count from 4 to 5.
    QCOMPARE(fx.db().scalar("SELECT SERVIS_SAYISI FROM CARI WHERE OTOMATIK = " + QString::number(id)).toInt(), 5);

    // F12 left without a choice changes nothing of the next call.
    PressKey(Qt::Key_F1);
    // Escape closes the search without a choice.
    OnModal<TCariAraForm>(f.get(), [](TCariAraForm*) { PressKey(Qt::Key_Escape); });
    PressKey(Qt::Key_F12);
    QCOMPARE(f->LMDDBEdit1->text(), QString());
    QVERIFY(t->FieldByName("CARI_ID")->IsNull());
    QCOMPARE(fx.uncheckedBoxes(), 0);
}

void TestServisForm::customerWithoutCalls()
{
    auto f = open();
    f->SetWorkDate(QDate(2008, 3, 5));
    enterCall("b2");
    // B2's count is NULL, taken as 0.
    QCOMPARE(fx.dm()->ServisTB->FieldByName("SERVIS_SAYSIS")->AsInteger(), 0);
    QCOMPARE(f->ServisSayisiLed->intValue(), 0);
    // The empty date is stored, and shown as nothing.
    QCOMPARE(fx.dm()->ServisTB->FieldByName("SON_TARIH")->AsDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // 30.12.1899 stands for the empty date, so the field shows nothing.
    QCOMPARE(f->SonTarihEdit->text(), QString());
    PressKey(Qt::Key_F2);
    // B2's NULL count becomes 1 on the first saved call.
    QCOMPARE(fx.db().scalar("SELECT SERVIS_SAYISI FROM CARI WHERE CARI_KODU = 'B2'").toInt(), 1);
    QCOMPARE(fx.db().scalar("SELECT SON_TARIH FROM SERVIS").toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

void TestServisForm::unknownCodeAsks()
{
    auto f = open();
    // No to the question about opening a customer card.
    fx.answer(QMessageBox::No);
    // The code holds an apostrophe; it is put in capitals and doubled in the look-up's SQL.
    enterCall("zz'9");
    QVERIFY(fx.expectBox(QString("Aranan Kodda Cari Bulunamadı.. Cari Kartı Açılsın mı?"), QString(".::?::."),
                         QMessageBox::Question));
    // Focus stays in the code field and nothing of a customer is filled.
    QCOMPARE(Focused(), static_cast<QWidget*>(f->LMDDBEdit1));
    QVERIFY(f->AdiEdit->text().isEmpty());
    QVERIFY(fx.dm()->ServisTB->FieldByName("CARI_ID")->IsNull());
    // The typed apostrophe was searched as itself.
    QCOMPARE(fx.dm()->CariQR->SQL(), QString("SELECT * FROM CARI WHERE CARI_KODU='ZZ''9'"));
}

void TestServisForm::f2InCodeFieldRunsNoLookup()
{
    auto f = open();
    PressKey(Qt::Key_F1);
    TypeText("a1");
    PressKey(Qt::Key_F2);
    // F2 while still in the code field saves the typed code, in capitals, without a look-up, so
    // the name and customer id stay NULL.
    QCOMPARE(fx.dm()->ServisTB->State(), DSState::Browse);
    QCOMPARE(fx.db().scalar("SELECT CARI_KODU FROM SERVIS").toString(), QString("A1"));
    QVERIFY(fx.db().scalar("SELECT ADI FROM SERVIS").isNull());
    QVERIFY(fx.db().scalar("SELECT CARI_ID FROM SERVIS").isNull());
    // No customer's statistics moved.
    QCOMPARE(fx.db().scalar("SELECT SERVIS_SAYISI FROM CARI WHERE CARI_KODU = 'A1'").toInt(), 4);
    // B2's count stays NULL too.
    QVERIFY(fx.db().scalar("SELECT SERVIS_SAYISI FROM CARI WHERE CARI_KODU = 'B2'").isNull());
}

void TestServisForm::saveChecks_data()
{
    QTest::addColumn<QString>("code");
    // Index of the radio item clicked; DURUM is stored as that index plus one, as text.
    QTest::addColumn<int>("state"); // radio item
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QMessageBox::Icon>("icon");
    // An empty message means the call must save without any box.
    QTest::newRow("empty code") << "" << 0 << "Cari Kodu Boş Geçilemez.."
                                << ".::!::." << QMessageBox::Warning;
    QTest::newRow("Tamam without result")
        << "a1" << 2 << "Servis Durumu Tamam olarak işaretlendiğinden Sonuç yazmalısınız.."
        << ".:: ! ::." << QMessageBox::Information;
    QTest::newRow("Olumsuz without result saves") << "a1" << 3 << ""
                                                  << "" << QMessageBox::NoIcon;
}

void TestServisForm::saveChecks()
{
    QFETCH(QString, code);
    QFETCH(int, state);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    QFETCH(QMessageBox::Icon, icon);
    auto f = open();
    PressKey(Qt::Key_F1);
    TypeText(code);
    f->DurumGroup->Buttons()[state]->click();
    PressKey(Qt::Key_F2);
    if (message.isEmpty()) {
        QCOMPARE(fx.uncheckedBoxes(), 0);
        QCOMPARE(fx.dm()->ServisTB->State(), DSState::Browse);
        // Index 3 saves as DURUM "4".
        QCOMPARE(fx.db().scalar("SELECT DURUM FROM SERVIS").toString(), QString::number(state + 1));
        return;
    }
    QVERIFY(fx.expectBox(message, caption, icon));
    QCOMPARE(fx.uncheckedBoxes(), 0);
    // A refused save keeps the call in Insert and writes nothing.
    QCOMPARE(fx.dm()->ServisTB->State(), DSState::Insert);
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SERVIS").toInt(), 0);
    if (state == 2) {
        // With a result the call saves.
        f->SonucMemo->setFocus();
        // With a result typed, the second F2 saves; the result is stored in capitals.
        TypeText("kablo değişti");
        PressKey(Qt::Key_F2);
        QCOMPARE(fx.db().scalar("SELECT SONUC FROM SERVIS").toString(), QString("KABLO DEĞİŞTİ"));
    }
}

void TestServisForm::typingIntoSavedCodeEndsEdit()
{
    auto f = open();
    enterCall("a1");
    PressKey(Qt::Key_F2);
    f->SaatEdit->setFocus();
    // Typing into the saved call's time puts it in Edit.
    TypeText("11");
    QCOMPARE(fx.dm()->ServisTB->State(), DSState::Edit);
    f->LMDDBEdit1->setFocus();
    PressKey(Qt::Key_End);
    // Typing into the saved call's code ends the edit instead: the code stays A1, the unsaved time
    // is dropped and the table is back in Browse.
    TypeText("x");
    QCOMPARE(fx.dm()->ServisTB->State(), DSState::Browse);
    QCOMPARE(f->LMDDBEdit1->text(), QString("A1"));
    QCOMPARE(f->SaatEdit->text(), QString());
    QCOMPARE(fx.db().scalar("SELECT CARI_KODU FROM SERVIS").toString(), QString("A1"));
    // F12 is only for a new call, F9 only while editing.
    QVERIFY(!f->CariAraBtn->isEnabled());
    QVERIFY(!f->YeniCariBtn->isEnabled());
}

void TestServisForm::closeQuestion()
{
    auto f = open();
    enterCall("a1");
    // No to the exit question keeps the window open and the unsaved call as it was.
    fx.answer(QMessageBox::No);
    PressKey(Qt::Key_Escape);
    QVERIFY(fx.expectBox("Tamamlanmayan Kayıt Mevcut.. Çıkmak İstediğinizden Emin misiniz?", ".::?::.",
                         QMessageBox::Question));
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QVERIFY(f->isVisible());
    QCOMPARE(fx.dm()->ServisTB->State(), DSState::Insert);
    QCOMPARE(f->AdiEdit->text(), QString("AYŞE"));
    // Yes closes the window: its tables are closed, AfterInsert and BeforePost are cleared, and
    // nothing is saved.
    fx.answer(QMessageBox::Yes);
    PressKey(Qt::Key_Escape);
    QVERIFY(fx.expectBox("Tamamlanmayan Kayıt Mevcut.. Çıkmak İstediğinizden Emin misiniz?", ".::?::.",
                         QMessageBox::Question));
    QVERIFY(!f->isVisible());
    QVERIFY(!fx.dm()->ServisTB->Active());
    QVERIFY(!fx.dm()->SorunTB->Active() && !fx.dm()->ElamanTB->Active() && !fx.dm()->SonucTB->Active());
    QVERIFY(!fx.dm()->ServisTB->AfterInsert && !fx.dm()->ServisTB->BeforePost);
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SERVIS").toInt(), 0);
}

void TestServisForm::twoWorkstationsRaiseCountByTwo()
{
    // Two workstations enter calls for one customer at the same time.
    const QString peer = QCoreApplication::applicationDirPath() + "/kovanet-peer-ui";
    QProcess a, b;
    a.start(peer, {"save-calls", fx.db().path(), "A1", "8"});
    b.start(peer, {"save-calls", fx.db().path(), "A1", "8"});
    // Each process gets up to 60 seconds.
    QVERIFY(a.waitForFinished(60000) && b.waitForFinished(60000));
    QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
    QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());
    // 16 calls saved and the count raised by all 16, from 4 to 20, so neither workstation's
    // increment is lost.
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SERVIS").toInt(), 16);
    QCOMPARE(fx.db().scalar("SELECT SERVIS_SAYISI FROM CARI WHERE CARI_KODU = 'A1'").toInt(), 4 + 16);
}

void TestServisForm::staffSelection()
{
    auto f = open();
    enterCall("a1");
    PressKey(Qt::Key_F2);
    // Tick the third, then the first line: stored in list order.
    WhenModal<TElemanSecForm>([](TElemanSecForm* s) {
        QCOMPARE(s->Baslik->text(), QString("Servis Elemanlarını Seçiniz.."));
        QCOMPARE(s->CheckList->count(), 3);
        QVERIFY(s->Ticked().isEmpty());
        s->CheckList->item(2)->setCheckState(Qt::Checked);
        s->CheckList->item(0)->setCheckState(Qt::Checked);
        s->TamamBtn->click();
    });
    f->ElemanSecBtn->click();
    // The names are joined with " , " in list order, not in the order ticked; the call is left in
    // Edit with the list disabled.
    QCOMPARE(f->ElemanEdit->text(), QString("AHMET , ZEYNEP"));
    QCOMPARE(fx.dm()->ServisTB->State(), DSState::Edit);
    QVERIFY(f->KaydetBtn->isEnabled() && !f->RxDBGrid1->isEnabled());
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.db().scalar("SELECT SERVIS_ELAMANI FROM SERVIS").toString(), QString("AHMET , ZEYNEP"));
    // Re-opened: the same lines ticked. "Vazgeç" changes nothing.
    QStringList ticked;
    // Reopened, the dialog ticks the stored names; ticking AHMET YILMAZ and then "Vazgeç" leaves
    // the call untouched and in Browse.
    WhenModal<TElemanSecForm>([&](TElemanSecForm* s) {
        ticked = s->Ticked();
        s->CheckList->item(1)->setCheckState(Qt::Checked);
        s->VazgecBtn->click();
    });
    f->ElemanSecBtn->click();
    QCOMPARE(ticked, QStringList({"AHMET", "ZEYNEP"}));
    QCOMPARE(fx.dm()->ServisTB->State(), DSState::Browse);
    // A name inside another stored name is ticked too.
    fx.db().exec({"UPDATE SERVIS SET SERVIS_ELAMANI = 'AHMET YILMAZ'"});
    // A change written straight to the database reaches the window without any action here;
    // QTRY_COMPARE waits for it.
    QTRY_COMPARE(f->ElemanEdit->text(), QString("AHMET YILMAZ"));
    WhenModal<TElemanSecForm>([&](TElemanSecForm* s) {
        ticked = s->Ticked();
        s->KapatBtn->click();
    });
    f->ElemanSecBtn->click();
    // "AHMET" lies inside the stored "AHMET YILMAZ", so both lines come ticked.
    QCOMPARE(ticked, QStringList({"AHMET", "AHMET YILMAZ"}));
}

void TestServisForm::staffSelectionByKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Both keys open the staff dialog from the staff field.
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
}

void TestServisForm::staffSelectionByKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    auto f = open();
    enterCall("a1");
    // The staff field is reached by Tab from the visiting time.
    f->SaatEdit->setFocus();
    // Tab from the time field lands on the staff field.
    PressKey(Qt::Key_Tab);
    QCOMPARE(Focused(), f->ElemanEdit);
    bool shown = false;
    WhenModal<TElemanSecForm>([&](TElemanSecForm* s) {
        shown = true;
        // The dialog opens with focus on its list: Space ticks the current line and Down moves on.
        QCOMPARE(Focused(), s->CheckList);
        PressKey(Qt::Key_Space); // the first line
        PressKey(Qt::Key_Down);
        PressKey(Qt::Key_Down);
        PressKey(Qt::Key_Space); // the third line
        QCOMPARE(s->Ticked(), QStringList({"AHMET", "ZEYNEP"}));
        PressKey(Qt::Key_Return); // confirms, ticking nothing more
        if (s->isVisible())
            s->reject(); // Enter did not confirm: the checks below fail
    });
    // The key under test, sent while the staff field has focus.
    PressKey(key, Qt::KeyboardModifiers(modifiers));
    QVERIFY(shown);
    QCOMPARE(f->ElemanEdit->text(), QString("AHMET , ZEYNEP"));
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.db().scalar("SELECT SERVIS_ELAMANI FROM SERVIS").toString(), QString("AHMET , ZEYNEP"));
}

void TestServisForm::staffSelectionCutAndEmptyDay()
{
    QStringList names;
    // Six long names of 28 characters each, beside the three from init: nine lines in all.
    for (int i = 0; i < 6; ++i)
        names << QString("PERSONEL %1 UZUN BİR AD SOYAD").arg(i);
    for (const QString& n : names)
        fx.db().exec({"INSERT INTO PERSONEL (ELEMAN) VALUES ('" + n + "')"});
    auto f = open();
    f->SetWorkDate(QDate(2008, 3, 5));
    // The work date has no calls.
    QCOMPARE(fx.dm()->ServisTB->RecordCount(), 0);
    WhenModal<TElemanSecForm>([](TElemanSecForm* s) {
        for (int i = 0; i < s->CheckList->count(); ++i)
            s->CheckList->item(i)->setCheckState(Qt::Checked);
        s->TamamBtn->click();
    });
    // Choosing staff on an empty day starts a new call with its defaults.
    f->ElemanSecBtn->click();
    // On an empty day a new call starts, with its defaults.
    QCOMPARE(fx.dm()->ServisTB->State(), DSState::Insert);
    QCOMPARE(fx.dm()->ServisTB->FieldByName("DURUM")->AsString(), QString("1"));
    QCOMPARE(fx.dm()->ServisTB->FieldByName("TARIH")->AsDateTime().date(), QDate(2008, 3, 5));
    // The names in list order joined give more than 152 characters (the six long names alone are
    // 168); the field keeps only the first 152.
    const QString all = JoinStaff(QStringList({"AHMET", "AHMET YILMAZ"}) + names + QStringList("ZEYNEP"));
    QVERIFY(all.size() > 152);
    QCOMPARE(fx.dm()->ServisTB->FieldByName("SERVIS_ELAMANI")->AsString(), all.left(152));
}

void TestServisForm::carryOverFromWindow()
{
    // Dates are relative to today, since the check looks for unfinished calls on earlier days.
    const QDate today = QDate::currentDate();
    const QString old = d(today.addDays(-3));
    // Three calls three days ago: A1's with every field set and DURUM '1', and two of B2's with
    // DURUM '1' and '3'; the one with '3' is not listed, as listed being 2 shows.
    fx.db().exec({"INSERT INTO SERVIS (CARI_ID, CARI_KODU, ADI, SOYADI, TELEFON, ADRES, SERVIS_SAYSIS, SORUN, SAAT, "
                  "SONUC, ACIKLAMA, TARIH, KAYIT_ZAMANI, DURUM, SERVIS_ELAMANI, SON_TARIH, SERVIS_EKLEYEN) VALUES "
                  "(1, 'A1', 'AYŞE', 'ÇELİK', '0312', 'ADRES', 4, 'YAZICI', '10:00', 'YARIM', 'NOT', '" +
                      old + "', '" + old + " 09:00', '1', 'AHMET', '01.02.2008', 'MERVE')",
                  "INSERT INTO SERVIS (CARI_KODU, ADI, TARIH, DURUM) VALUES ('B2', 'BERK', '" + old + "', '1')",
                  "INSERT INTO SERVIS (CARI_KODU, ADI, TARIH, DURUM) VALUES ('B2', 'BERK', '" + old + "', '3')"});
    // Found on showing: Yes to see them, then Yes to each carry-over.
    fx.answer(QMessageBox::Yes);
    // Three Yes answers: to seeing the calls, then to each of the two carry-overs.
    fx.answer(QMessageBox::Yes);
    fx.answer(QMessageBox::Yes);
    QString firstQuestion;
    int listed = -1, listedAfter = -1;
    // The first row goes to today; the question it asked is the second box shown so far. The
    // remaining row goes to tomorrow.
    WhenModal<TDevirForm>([&](TDevirForm* w) {
        listed = w->DBGrid1->model()->rowCount();
        QCOMPARE(w->DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QString("Tarih"));
        w->DBGrid1->selectRow(0);
        w->BuguneBtn->click();
        firstQuestion = fx.boxes().shown().value(1).text;
        listedAfter = w->DBGrid1->model()->rowCount();
        w->YarinaBtn->click();
    });
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    auto f = open();
    // Four boxes: the opening question, two confirmations and the closing note that nothing is
    // left.
    QTRY_COMPARE(fx.uncheckedBoxes(), 4);
    QVERIFY(fx.expectBox("Önceki Günlerden Tamamlanmamış Servisler Bulundu..\n"
                         "Bu Servisleri Görmek ve Devretmek İstermisiniz ?",
                         ".:: ! ::.", QMessageBox::Question));
    QCOMPARE(listed, 2);
    QCOMPARE(firstQuestion, "Bu Servisi " + d(today) + " tarihine devretmek istediğinizden Emin misiniz?");
    QVERIFY(fx.expectBox(firstQuestion, ".:: ? ::.", QMessageBox::Question));
    QVERIFY(fx.expectBox("Bu Servisi " + d(today.addDays(1)) + " tarihine devretmek istediğinizden Emin misiniz?",
                         ".:: ? ::.", QMessageBox::Question));
    QCOMPARE(listedAfter, 1);
    QVERIFY(fx.expectBox("Önceki Tarihlerden Tamamlanmamış Servis Kalmadı..", ".:: ! ::.", QMessageBox::Information));

    // Sources: '6' with their dates. Copies: waiting on today and tomorrow.
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SERVIS WHERE DURUM = '6'").toInt(), 2);
    // A1's call, carried first, went to today; B2's went to tomorrow. The source calls keep their
    // dates with DURUM '6'.
    QCOMPARE(fx.db().scalar("SELECT DEVIR_TARIHI FROM SERVIS WHERE DURUM = '6' AND CARI_KODU = 'A1'").toDateTime(),
             QDateTime(today, QTime(0, 0)));
    QCOMPARE(fx.db().scalar("SELECT DEVIR_TARIHI FROM SERVIS WHERE DURUM = '6' AND CARI_KODU = 'B2'").toDateTime(),
             QDateTime(today.addDays(1), QTime(0, 0)));
    const QString copy = "FROM SERVIS WHERE TARIH = '" + d(today) + "'";
    // Today's copy is a new waiting call with DURUM "1".
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) " + copy).toInt(), 1);
    QCOMPARE(fx.db().scalar("SELECT DURUM " + copy).toString(), QString("1"));
    // The copy takes over the customer, contact, count, problem, time, result and staff.
    QCOMPARE(fx.db()
                 .scalar("SELECT CARI_ID || '|' || CARI_KODU || '|' || ADI || '|' || SOYADI || '|' || TELEFON || '|' "
                         "|| SERVIS_SAYSIS || '|' || SORUN || '|' || SAAT || '|' || SONUC || '|' || "
                         "SERVIS_ELAMANI " +
                         copy)
                 .toString(),
             QString("1|A1|AYŞE|ÇELİK|0312|4|YAZICI|10:00|YARIM|AHMET"));
    QCOMPARE(fx.db().scalar("SELECT ADRES " + copy).toString(), QString("ADRES"));
    QCOMPARE(fx.db().scalar("SELECT ACIKLAMA " + copy).toString(), QString("NOT"));
    // The last date, the person who entered the call and the carry-over date are not copied; the
    // entry time is the moment of copying.
    QVERIFY(fx.db().scalar("SELECT SON_TARIH " + copy).isNull());
    QVERIFY(fx.db().scalar("SELECT SERVIS_EKLEYEN " + copy).isNull());
    QVERIFY(fx.db().scalar("SELECT DEVIR_TARIHI " + copy).isNull());
    QVERIFY(fx.db().scalar("SELECT KAYIT_ZAMANI " + copy).toDateTime() >= before);
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SERVIS WHERE TARIH = '" + d(today.addDays(1)) + "'").toInt(), 1);
    // The customer's statistics did not move; today's copy is in the list.
    QCOMPARE(fx.db().scalar("SELECT SERVIS_SAYISI FROM CARI WHERE CARI_KODU = 'A1'").toInt(), 4);
    // The customer's count did not move; the list shows today's copy, and the query used for the
    // carry-over is closed.
    QCOMPARE(f->RxDBGrid1->model()->rowCount(), 1);
    QCOMPARE(fx.dm()->ServisTB->FieldByName("ADI")->AsString(), QString("AYŞE"));
    QVERIFY(!fx.dm()->ServisQR->Active());
}

void TestServisForm::carryOverToChosenDateReturnsToList()
{
    const QDate today = QDate::currentDate();
    // One waiting call of B2's three days ago.
    fx.db().exec({"INSERT INTO SERVIS (CARI_KODU, ADI, TARIH, DURUM) VALUES ('B2', 'BERK', '" + d(today.addDays(-3)) +
                  "', '1')"});
    auto f = open();
    // The quiet check asked; declined.
    QVERIFY(fx.expectBox("Önceki Günlerden Tamamlanmamış Servisler Bulundu..\n"
                         "Bu Servisleri Görmek ve Devretmek İstermisiniz ?",
                         ".:: ! ::.", QMessageBox::Question));
    // No box is left unchecked after the declined question.
    QCOMPARE(fx.uncheckedBoxes(), 0);
    // "Kontrol": Yes; "Tarihe": the dialog proposes the day after the call;
    // step on to yesterday; Yes; the copy is waiting again, so the window stays.
    fx.answer(QMessageBox::Yes);
    fx.answer(QMessageBox::Yes);
    int listedAfter = -1;
    QString proposed;
    WhenModal<TDevirForm>([&](TDevirForm* w) {
        // Opened by "Tarihe" inside the list window: it proposes the day after the call (today -
        // 2); one step on makes today - 1.
        WhenModal<TDevirTarForm>([&](TDevirTarForm* t) {
            proposed = t->DateEdit1->Text();
            t->IleriBtn->click();
            t->TamamBtn->click();
        });
        w->TariheBtn->click();
        // A copy on yesterday is still before today, so it is listed again as waiting, and the
        // list window stays open.
        listedAfter = w->DBGrid1->model()->rowCount();
        w->CikisBtn->click();
    });
    f->KontrolBTN->click();
    // Call on today - 3, proposal on today - 2, chosen date today - 1.
    QCOMPARE(proposed, d(today.addDays(-2)));
    QCOMPARE(listedAfter, 1);
    QVERIFY(fx.expectBox("Önceki Günlerden Tamamlanmamış Servisler Bulundu..\n"
                         "Bu Servisleri Görmek ve Devretmek İstermisiniz ?",
                         ".:: ! ::.", QMessageBox::Question));
    QVERIFY(fx.expectBox("Bu Servisi " + d(today.addDays(-1)) + " tarihine devretmek istediğinizden Emin misiniz?",
                         ".:: ? ::.", QMessageBox::Question));
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.db()
                 .scalar("SELECT COUNT(*) FROM SERVIS WHERE DURUM = '1' AND TARIH = '" + d(today.addDays(-1)) + "'")
                 .toInt(),
             1);
}

void TestServisForm::dateDialogRefusals()
{
    QString proposed;
    // The dialog is opened for a call dated 05.03.2008 and proposes the next day, 06.03.2008.
    WhenModal<TDevirTarForm>([&](TDevirTarForm* t) {
        QCOMPARE(t->windowTitle(), QString("Devir Tarihi"));
        proposed = t->DateEdit1->Text();
        t->GeriBtn->click(); // back to the base date itself
        t->TamamBtn->click();
        QVERIFY(t->isVisible());
        // A nonexistent date is refused as well, and the dialog stays open.
        t->DateEdit1->SetText("31.02.2010");
        t->TamamBtn->click();
        QVERIFY(t->isVisible());
        t->close(); // by its frame
    });
    // No parent window is needed; closing by the frame hands back an empty text.
    const QString result = AskCarryOverDate(QDate(2008, 3, 5), nullptr);
    QCOMPARE(proposed, QString("06.03.2008"));
    QVERIFY(result.isEmpty());
    QVERIFY(fx.expectBox(QString("Devir Tarihi Servis Tarihi ile aynı veya küçük olamaz.."), QString(".:: ! ::."),
                         QMessageBox::Warning));
    QVERIFY(fx.expectBox("Tarih Geçersiz..", ".:: ! ::.", QMessageBox::Warning));
    QCOMPARE(fx.uncheckedBoxes(), 0);
    // A later date is handed back.
    WhenModal<TDevirTarForm>([](TDevirTarForm* t) {
        // One step on from 06.03.2008 gives 07.03.2008, handed back as text.
        t->IleriBtn->click();
        t->TamamBtn->click();
    });
    QCOMPARE(AskCarryOverDate(QDate(2008, 3, 5), nullptr), QString("07.03.2008"));
}

void TestServisForm::popupRefusals_data()
{
    QTest::addColumn<QString>("durum");
    QTest::addColumn<QString>("message"); // the vocabulary's (tst_codes states them)
    // One row for each status from "2" to "5", with the message the vocabulary gives for it.
    for (const char* d : {"2", "3", "4", "5"})
        QTest::newRow(d) << QString(d) << codes::CarryOverRefusalOf(d);
}

void TestServisForm::popupRefusals()
{
    QFETCH(QString, durum);
    QFETCH(QString, message);
    // One call on 05.03.2008 with the status under test.
    fx.db().exec({"INSERT INTO SERVIS (CARI_KODU, TARIH, DURUM) VALUES ('A1', '05.03.2008', '" + durum + "')"});
    auto f = open();
    f->SetWorkDate(QDate(2008, 3, 5));
    f->YarinaDevretItemClick();
    f->TariheDevretItemClick();
    // Both menu commands, next day and chosen date, are refused with the same message.
    for (int i = 0; i < 2; ++i)
        QVERIFY(fx.expectBox(message, ".:: ! ::.", QMessageBox::Information));
    QCOMPARE(fx.uncheckedBoxes(), 0);
    // Nothing was copied and the call's status is unchanged.
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SERVIS").toInt(), 1);
    QCOMPARE(fx.db().scalar("SELECT DURUM FROM SERVIS").toString(), durum);
}

void TestServisForm::listMenusByKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("listMenu"); // the list's pop-up, else the output menu of "Rapor"
    // The menu key and Shift+F10 open the list's pop-up; F7 opens the output menu of "Rapor".
    QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
    QTest::newRow("F7") << int(Qt::Key_F7) << int(Qt::NoModifier) << false;
}

void TestServisForm::listMenusByKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, listMenu);
    // Finished and carried-over calls: the quiet check finds nothing to ask.
    fx.db().exec({"INSERT INTO SERVIS (CARI_KODU, ADI, TARIH, DURUM) VALUES ('A1', 'AYŞE', '05.03.2008', '3')",
                  "INSERT INTO SERVIS (CARI_KODU, ADI, TARIH, DURUM, DEVIR_TARIHI) "
                  "VALUES ('B2', 'BERK', '05.03.2008', '6', '09.03.2008')",
                  "INSERT INTO SERVIS (CARI_KODU, ADI, TARIH, DURUM) VALUES ('B2', 'BERK', '05.03.2008', '2')"});
    // Statuses '3', '6' and '2' only, so the check on opening has nothing to ask.
    auto f = open();
    f->SetWorkDate(QDate(2008, 3, 5));
    QCOMPARE(f->RxDBGrid1->model()->rowCount(), 3);
    f->RxDBGrid1->setFocus();
    // The call at record number 2 is the one the information line is expected to name: carried
    // over to 09.03.2008.
    fx.dm()->ServisTB->SetRecNo(2);
    PressKey(key, Qt::KeyboardModifiers(modifiers));
    QMenu* menu = listMenu ? f->PopupMenu1 : f->RaporMenu;
    // QTRY_VERIFY waits until the menu has appeared.
    QTRY_VERIFY(menu->isVisible());
    // The current call stays current; the menu speaks of it.
    QCOMPARE(fx.dm()->ServisTB->RecNo(), 2);
    if (listMenu)
        QCOMPARE(f->DevirBilgiItem->text(), QString("Devredildiği Tarih : 09.03.2008"));
    else // F7 then Enter: the preview, as the first command stands ready
        QVERIFY(menu->activeAction() && menu->activeAction()->text() == QString("Önizleme"));
    menu->close();
}

void TestServisForm::popupCarriesOverAgain()
{
    // Customer C3 with 7 calls, and one call of hers already carried over (DURUM '6') to
    // 06.03.2008.
    fx.db().exec({"INSERT INTO CARI (CARI_KODU, ADI, SERVIS_SAYISI) VALUES ('C3', 'CEM', 7)",
                  "INSERT INTO SERVIS (CARI_KODU, ADI, TARIH, DURUM, DEVIR_TARIHI) "
                  "VALUES ('C3', 'CEM', '05.03.2008', '6', '06.03.2008')"});
    auto f = open();
    f->SetWorkDate(QDate(2008, 3, 5));
    // The information line of the pop-up names the carry-over date.
    f->ShowPopupMenu(QPoint(5, 5));
    // The first line names the carry-over date and cannot be chosen.
    QCOMPARE(f->DevirBilgiItem->text(), QString("Devredildiği Tarih : 06.03.2008"));
    QVERIFY(!f->DevirBilgiItem->isEnabled());
    f->PopupMenu1->close();
    // Yes to the confirmation; in the date dialog one step on from the proposed 06.03.2008 gives
    // 07.03.2008.
    fx.answer(QMessageBox::Yes);
    WhenModal<TDevirTarForm>([](TDevirTarForm* t) {
        t->IleriBtn->click();
        t->TamamBtn->click();
    });
    f->TariheDevretItemClick();
    QVERIFY(fx.expectBox("Bu Servisi 07.03.2008 tarihine devretmek istediğinizden Emin misiniz?", ".:: ? ::.",
                         QMessageBox::Question));
    QCOMPARE(fx.uncheckedBoxes(), 0);
    // A call already carried over can be carried again: it keeps DURUM '6' and its carry-over date
    // moves to the new day.
    QCOMPARE(fx.db().scalar("SELECT DEVIR_TARIHI FROM SERVIS WHERE TARIH = '05.03.2008'").toDateTime(),
             QDateTime(QDate(2008, 3, 7), QTime(0, 0)));
    QCOMPARE(fx.db().scalar("SELECT DURUM FROM SERVIS WHERE TARIH = '05.03.2008'").toString(), QString("6"));
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SERVIS WHERE TARIH = '07.03.2008' AND DURUM = '1'").toInt(), 1);
    // C3's count stays 7, and the list of 05.03.2008 still holds just the source call.
    QCOMPARE(fx.db().scalar("SELECT SERVIS_SAYISI FROM CARI WHERE CARI_KODU = 'C3'").toInt(), 7);
    QCOMPARE(f->RxDBGrid1->model()->rowCount(), 1);
    // Next day from the list.
    fx.answer(QMessageBox::Yes);
    // Next day from 05.03.2008: a copy on 06.03.2008, and the source's carry-over date goes back
    // to it.
    f->YarinaDevretItemClick();
    QVERIFY(fx.expectBox("Bu Servisi 06.03.2008 tarihine devretmek istediğinizden Emin misiniz?", ".:: ? ::.",
                         QMessageBox::Question));
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SERVIS WHERE TARIH = '06.03.2008' AND DURUM = '1'").toInt(), 1);
    QCOMPARE(fx.db().scalar("SELECT DEVIR_TARIHI FROM SERVIS WHERE TARIH = '05.03.2008'").toDateTime(),
             QDateTime(QDate(2008, 3, 6), QTime(0, 0)));
    // No: nothing is written.
    fx.answer(QMessageBox::No);
    // Answered No: the count stays 3, the source and its two copies.
    f->YarinaDevretItemClick();
    QVERIFY(fx.expectBox("Bu Servisi 06.03.2008 tarihine devretmek istediğinizden Emin misiniz?", ".:: ? ::.",
                         QMessageBox::Question));
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SERVIS").toInt(), 3);
}

void TestServisForm::quietCheckAndKontrol()
{
    auto f = open();
    QCOMPARE(fx.uncheckedBoxes(), 0);
    // Nothing unfinished was found on opening.
    QVERIFY(QuietCheck.isEmpty());
    // Kontrol with no unfinished calls says so and leaves the query closed.
    f->KontrolBTN->click();
    QVERIFY(fx.expectBox(QString("Tamamlanmamış Servis Bulunamadı.."), QString(".:: ! ::."), QMessageBox::Information));
    QVERIFY(!fx.dm()->ServisQR->Active());
    // An incomplete date runs no statement.
    const QString sql = fx.dm()->ServisQR->SQL();
    // The incomplete "1203" makes Kontrol warn and leaves the query's SQL as it was.
    f->DateEdit1->Edit->setFocus();
    f->DateEdit1->Edit->selectAll();
    PressKey(Qt::Key_Delete);
    TypeText("1203");
    f->KontrolBTN->click();
    QVERIFY(fx.expectBox("Girilen Tarih Geçersiz...", ".::!::.", QMessageBox::Warning));
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.dm()->ServisQR->SQL(), sql);
}

QTEST_MAIN(TestServisForm)
#include "tst_servisform.moc"

// Another workstation saves the call this window is editing: the save here is
// refused with a Turkish message and the edit stays; F6 shows the other's
// values; F2 again writes this one's over them, knowingly.
void TestServisForm::changeElsewhereWhileEditingIsNotLost()
{
    // One call on today's date, so it is in the list the window opens on.
    fx.db().exec({"INSERT INTO SERVIS (CARI_KODU, ADI, TARIH, DURUM, SAAT) VALUES ('A1', 'AYŞE', '" +
                  d(QDate::currentDate()) + "', '1', '10:00')"});
    // The call's OTOMATIK tells the other process which row to change.
    const QString id = fx.db().scalar("SELECT OTOMATIK FROM SERVIS").toString();
    auto f = open();
    QCOMPARE(fx.dm()->ServisTB->RecordCount(), 1);
    f->SaatEdit->setFocus();
    f->SaatEdit->selectAll();
    TypeText("11:30");
    QCOMPARE(fx.dm()->ServisTB->State(), DSState::Edit);
    QString out;
    // Another process sets the time to 09:15; its output is shown if it fails, and no box appears
    // here yet.
    QVERIFY2(Peer::run({"edit", fx.db().path(), "ServisTB", id, "SAAT", "09:15"}, &out), qPrintable(out));
    QCOMPARE(fx.uncheckedBoxes(), 0);
    // F2 sees the other change: one critical box, the database keeps 09:15, and the edit with
    // 11:30 stays.
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.uncheckedBoxes(), 1);
    const Msg::Shown conflict = fx.boxes().shown().constLast();
    QVERIFY2(conflict.text.startsWith("Bu kayıt siz düzenlerken başka bir bilgisayarda değiştirildi"),
             qPrintable(conflict.text));
    QVERIFY(fx.expectBox(conflict.text, "Bemara Teknik Servis Takibi", QMessageBox::Critical));
    QCOMPARE(fx.db().scalar("SELECT SAAT FROM SERVIS").toString(), QString("09:15"));
    QCOMPARE(fx.dm()->ServisTB->State(), DSState::Edit);
    QCOMPARE(f->SaatEdit->text(), QString("11:30"));

    // Yes to F6's question on dropping the changes: the call is read again and shows the other's
    // 09:15.
    fx.answer(QMessageBox::Yes);
    PressKey(Qt::Key_F6);
    QCOMPARE(fx.dm()->ServisTB->State(), DSState::Browse);
    QCOMPARE(f->SaatEdit->text(), QString("09:15"));

    f->SaatEdit->setFocus();
    f->SaatEdit->selectAll();
    TypeText("11:30");
    // The other process writes 08:00; F2 refuses once more with the same message.
    QVERIFY2(Peer::run({"edit", fx.db().path(), "ServisTB", id, "SAAT", "08:00"}, &out), qPrintable(out));
    PressKey(Qt::Key_F2);
    QVERIFY(fx.expectBox("Yapılan Değişiklikleri İptal Etmek İstediğinizden Emin misiniz ?", ".::?::.",
                         QMessageBox::Question));
    QVERIFY(fx.expectBox(conflict.text, "Bemara Teknik Servis Takibi", QMessageBox::Critical));
    // The second F2 saves knowingly, without a word.
    PressKey(Qt::Key_F2);
    // The second F2 writes 11:30 over it without any box.
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.dm()->ServisTB->State(), DSState::Browse);
    QCOMPARE(fx.db().scalar("SELECT SAAT FROM SERVIS").toString(), QString("11:30"));
}
