// The record windows' shared behaviour, driven by keys through the
// definition lists.
#include <QtTest>

#include "common/core/handover.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/messages.h"
#include "data/dm.h"
#include "fixture.h"
#include "keys.h"
#include "masterdata/tanimform.h"
#include "modal.h"
#include "peer.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Snapshot of the enabled flags of the form's five toolbar buttons, one field per button and named
// after it.
struct Enabling
{
    bool yeni, kaydet, sil, yenile, vazgec;
};

// Reads each button's isEnabled() at the moment of the call, so it must be called after the key or
// action whose effect is being checked.
Enabling enabling(TRecordForm& f)
{
    return {f.YeniBtn->isEnabled(), f.KaydetBtn->isEnabled(), f.SilBtn->isEnabled(), f.YenileBtn->isEnabled(),
            f.VazgecBtn->isEnabled()};
}

// Browsing pattern: new, delete and refresh on, save and cancel off.
bool browsingButtons(TRecordForm& f)
{
    const Enabling e = enabling(f);
    return e.yeni && e.sil && e.yenile && !e.kaydet && !e.vazgec;
}

// The exact inverse of the browsing pattern, so a form can pass at most one of the two checks; a
// mixed pattern fails both.
bool editingButtons(TRecordForm& f)
{
    const Enabling e = enabling(f);
    return !e.yeni && !e.sil && !e.yenile && e.kaydet && e.vazgec;
}

} // namespace

class TestTanimForm : public QObject
{
    Q_OBJECT

private slots:
    // The environment is prepared once per run, and fixture setUp/tearDown wrap every test slot.
    // The expected row counts below assume each test starts with only the rows it inserts itself.
    void initTestCase() { PrepareTestEnvironment(); }
    void init() { fx.setUp(); }
    void cleanup() { fx.tearDown(); }

    void opensBrowsingOnFirstEntry();
    void newSaveCancelByKeys();
    void emptyInputWarning_data();
    void emptyInputWarning();
    void deleteAsksOnlyWithRows();
    void typingStartsEditingOrNewRow();
    void escDuringNewEntryClosesWithoutSaving();
    void startNewRequest();
    void otherProcessChangeAppears();
    void databaseErrorOnSaveIsReported();

private:
    // Shared by all slots; it gives database access, the data module, scripted message box answers
    // and checks on shown boxes.
    Fixture fx;
};

void TestTanimForm::opensBrowsingOnFirstEntry()
{
    // Inserted as ZEKİ then AHMET, yet the form opens on AHMET and grid row 1 is ZEKİ, so the list
    // is expected in name order, not insertion order.
    fx.db().exec({"INSERT INTO PERSONEL (ELEMAN) VALUES ('ZEKİ')", "INSERT INTO PERSONEL (ELEMAN) VALUES ('AHMET')"});
    TElemanForm f;
    ShowActive(f);
    QCOMPARE(f.TitleBand->text(), QString("Servis Elemanı Tanımlama"));
    QCOMPARE(f.Label1->text(), QString("Servis Elemanı Adı Soyadı  : "));
    QCOMPARE(f.DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QString("Servis Elemanı"));
    QCOMPARE(f.StatusPanels(),
             QStringList({"F1 - Yeni", "F2 - Kaydet", "F3 - Sil", "F5 - Yenile", "F6 - Vazgeç", "ESC - Kapat"}));
    QVERIFY(browsingButtons(f));
    QCOMPARE(f.Edit1->text(), QString("AHMET"));
    QCOMPARE(Focused(), static_cast<QWidget*>(f.Edit1));
    QVERIFY(f.DBGrid1->isEnabled());
    // Clicking a row of the list makes it current.
    f.DBGrid1->selectRow(1);
    QCOMPARE(f.Edit1->text(), QString("ZEKİ"));
    f.close();
    // Closing the window is expected to deactivate its table.
    QVERIFY(!fx.dm()->ElamanTB->Active());
}

void TestTanimForm::newSaveCancelByKeys()
{
    TSorunForm f;
    ShowActive(f);
    // F2 while browsing does nothing.
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.dm()->SorunTB->State(), DSState::Browse);
    PressKey(Qt::Key_F1);
    QCOMPARE(fx.dm()->SorunTB->State(), DSState::Insert);
    QVERIFY(editingButtons(f));
    QVERIFY(!f.DBGrid1->isEnabled());
    QCOMPARE(Focused(), static_cast<QWidget*>(f.Edit1));
    // F1 while editing does nothing; Ctrl+F2 acts as F2.
    PressKey(Qt::Key_F1);
    // Typed text is stored upper-case with Turkish rules: "yazıcı arızası" becomes "YAZICI
    // ARIZASI", since dotless ı maps to I.
    TypeText("yazıcı arızası");
    QCOMPARE(f.Edit1->text(), QString("YAZICI ARIZASI"));
    PressKey(Qt::Key_F2, Qt::ControlModifier);
    QCOMPARE(fx.dm()->SorunTB->State(), DSState::Browse);
    QVERIFY(browsingButtons(f));
    QCOMPARE(fx.db().scalar("SELECT SORUN FROM SORUN").toString(), QString("YAZICI ARIZASI"));
    // Exactly one row, so the ignored F1 during Insert did not start a second record.
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SORUN").toInt(), 1);

    // Typing into the saved entry edits it; F6 asks and Yes drops the change.
    fx.answer(QMessageBox::Yes);
    TypeText("x");
    QCOMPARE(fx.dm()->SorunTB->State(), DSState::Edit);
    PressKey(Qt::Key_F6);
    fx.expectBox("Yapılan Değişkliklerden Vazgeçmek İstediğinizden Emin misiniz ?", ".::?::.", QMessageBox::Question);
    // Zero here, after expectBox matched the question, means no other box was raised.
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.dm()->SorunTB->State(), DSState::Browse);
    QCOMPARE(f.Edit1->text(), QString("YAZICI ARIZASI"));
    // No keeps the change.
    TypeText("y");
    fx.answer(QMessageBox::No);
    PressKey(Qt::Key_F6);
    fx.expectBox("Yapılan Değişkliklerden Vazgeçmek İstediğinizden Emin misiniz ?", ".::?::.", QMessageBox::Question);
    QCOMPARE(fx.dm()->SorunTB->State(), DSState::Edit);
    // With No the table stays in Edit and the typed "y" stays, upper-cased and appended: "YAZICI
    // ARIZASIY".
    QCOMPARE(f.Edit1->text(), QString("YAZICI ARIZASIY"));
}

// Each row pairs a form class name with the warning that form must show on an empty save.
void TestTanimForm::emptyInputWarning_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("warning");
    QTest::newRow("staff") << "TElemanForm"
                           << "Servis Elemanı Adını Boş Bırakamazsınız..";
    QTest::newRow("problem") << "TSorunForm"
                             << "Sorun Alanını Boş Bırakamazsınız..";
    QTest::newRow("result") << "TSonucForm"
                            << "Sonuc Alanını Boş Bırakamazsınız..";
}

void TestTanimForm::emptyInputWarning()
{
    QFETCH(QString, window);
    QFETCH(QString, warning);
    // Any name other than the first two falls through to TSonucForm.
    std::unique_ptr<TTanimForm> f;
    if (window == "TElemanForm")
        f = std::make_unique<TElemanForm>();
    else if (window == "TSorunForm")
        f = std::make_unique<TSorunForm>();
    else
        f = std::make_unique<TSonucForm>();
    ShowActive(*f);
    PressKey(Qt::Key_F1);
    // F2 on an empty new record shows the warning and keeps the form in editing, buttons included.
    PressKey(Qt::Key_F2);
    fx.expectBox(warning, ".::!::.", QMessageBox::Warning);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QVERIFY(f->Table()->Editing());
    QVERIFY(editingButtons(*f));
    // Text containing a space is accepted: the save returns to Browse with one row.
    TypeText("a b");
    PressKey(Qt::Key_F2);
    QCOMPARE(f->Table()->State(), DSState::Browse);
    QCOMPARE(f->Table()->RecordCount(), 1);
}

void TestTanimForm::deleteAsksOnlyWithRows()
{
    TSonucForm f;
    ShowActive(f);
    // "Sil" is enabled on an empty table but asks and does nothing.
    QVERIFY(f.SilBtn->isEnabled());
    PressKey(Qt::Key_F3);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    PressKey(Qt::Key_F1);
    TypeText("tamam");
    PressKey(Qt::Key_F2);
    // No keeps the row (count stays 1); Yes deletes it, and with no rows left the input is
    // emptied.
    fx.answer(QMessageBox::No);
    PressKey(Qt::Key_F3);
    fx.expectBox("Bu Sonuc Tanımlamasını Silmek İstediğinizden Emin misiniz ?", ".::?::.", QMessageBox::Question);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SONUC").toInt(), 1);
    fx.answer(QMessageBox::Yes);
    PressKey(Qt::Key_F3);
    fx.expectBox("Bu Sonuc Tanımlamasını Silmek İstediğinizden Emin misiniz ?", ".::?::.", QMessageBox::Question);
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SONUC").toInt(), 0);
    QCOMPARE(f.Edit1->text(), QString());
}

void TestTanimForm::typingStartsEditingOrNewRow()
{
    TElemanForm f;
    ShowActive(f);
    // On an empty table typing starts a new row; the focus stays.
    TypeText("ışık");
    QCOMPARE(fx.dm()->ElamanTB->State(), DSState::Insert);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.Edit1));
    QCOMPARE(f.Edit1->text(), QString("IŞIK"));
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.db().scalar("SELECT ELEMAN FROM PERSONEL").toString(), QString("IŞIK"));
    // The input is limited to the column's width.
    PressKey(Qt::Key_F1);
    // Forty 'i' are typed but only 30 kept, each upper-cased to İ (U+0130), and the database
    // column reports 30 characters at most.
    TypeText(QString(40, 'i'));
    QCOMPARE(f.Edit1->text(), QString(30, QChar(0x130)));
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.db().scalar("SELECT MAX(CHAR_LENGTH(ELEMAN)) FROM PERSONEL").toInt(), 30);
}

void TestTanimForm::escDuringNewEntryClosesWithoutSaving()
{
    TSorunForm f;
    ShowActive(f);
    PressKey(Qt::Key_F1);
    TypeText("yarım");
    // Escape during a new entry closes the window with no question, saves nothing and deactivates
    // the table.
    PressKey(Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SORUN").toInt(), 0);
    QVERIFY(!fx.dm()->SorunTB->Active());
}

void TestTanimForm::startNewRequest()
{
    fx.db().exec({"INSERT INTO SORUN (SORUN) VALUES ('ESKİ')"});
    // A non-empty request makes the form start a new, empty record on opening and clear the
    // request, even though a row already exists.
    NewProblemRequest = "SERVIS";
    TSorunForm f;
    ShowActive(f);
    QVERIFY(NewProblemRequest.isEmpty());
    QCOMPARE(fx.dm()->SorunTB->State(), DSState::Insert);
    QCOMPARE(f.Edit1->text(), QString());
    QCOMPARE(Focused(), static_cast<QWidget*>(f.Edit1));
}

void TestTanimForm::otherProcessChangeAppears()
{
    fx.db().exec({"INSERT INTO PERSONEL (ELEMAN) VALUES ('MEHMET')"});
    TElemanForm f;
    ShowActive(f);
    // The insert runs in a separate process. QTRY_COMPARE polls until the grid shows both rows;
    // AYŞE sorts first while the current record stays MEHMET.
    QVERIFY(Peer::run({"exec", fx.db().path(), "INSERT INTO PERSONEL (ELEMAN) VALUES ('AYŞE')"}));
    QTRY_COMPARE(f.DBGrid1->model()->rowCount(), 2);
    QCOMPARE(f.DBGrid1->model()->index(0, 0).data().toString(), QString("AYŞE"));
    QCOMPARE(f.Edit1->text(), QString("MEHMET"));
}

void TestTanimForm::databaseErrorOnSaveIsReported()
{
    fx.db().exec({"INSERT INTO PERSONEL (ELEMAN) VALUES ('ALİ')"});
    TElemanForm f;
    ShowActive(f);
    // Another workstation holds the row.
    fb::Connection other;
    fb::ConnectParams p;
    p.database = fx.db().path();
    other.attach(p);
    fb::Transaction tr(other);
    fb::Statement::executeImmediate(tr, "UPDATE PERSONEL SET ELEMAN = 'VELİ'");
    // The input arrives with its text selected, as Windows inputs do.
    QCOMPARE(f.Edit1->selectedText(), QString("ALİ"));
    PressKey(Qt::Key_End);
    TypeText("x");
    PressKey(Qt::Key_F2);
    // The failed save shows exactly one critical box under the application title. Its text holds
    // the database message and ends with a period, and the table stays in Edit with "ALİX" kept.
    QCOMPARE(fx.uncheckedBoxes(), 1);
    const Msg::Shown failure = fx.boxes().shown().constLast();
    QVERIFY(failure.text.contains("update conflicts with concurrent update"));
    QVERIFY(failure.text.endsWith('.'));
    fx.expectBox(failure.text, "Bemara Teknik Servis Takibi", QMessageBox::Critical);
    QCOMPARE(fx.dm()->ElamanTB->State(), DSState::Edit);
    QCOMPARE(f.Edit1->text(), QString("ALİX"));
    // Releasing the other transaction lets the second F2 store the edited value.
    tr.rollback();
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.db().scalar("SELECT ELEMAN FROM PERSONEL").toString(), QString("ALİX"));
}

// QTEST_MAIN supplies main() and runs the slots; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestTanimForm)
#include "tst_tanimform.moc"
