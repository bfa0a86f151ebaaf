// The customer code change, driven by keys: the look-up of the code, the
// search, the checks, and the three updates run and committed as one unit.
#include <QtTest>

#include "common/core/handover.h"
#include "common/core/utils.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/messages.h"
#include "common/ui/placement.h"
#include "data/dm.h"
#include "data/fb.h"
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
    int cari, servis, teknik;
    bool operator==(const Codes& o) const { return cari == o.cari && servis == o.servis && teknik == o.teknik; }
};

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
    void initTestCase()
    {
        PrepareTestEnvironment();
        SetSettingsDir(settings_.path());
    }
    void init()
    {
        db_ = std::make_unique<TestDb>();
        db_->exec({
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
        dm_ = db_->connect();
        // A box no test asked for is recorded here instead of blocking.
        unexpected_ = std::make_unique<Msg::Script>();
        ChosenCustomerId.clear();
    }
    void cleanup()
    {
        const QString boxes = unexpected_->shown().isEmpty() ? QString() : unexpected_->shown().first().text;
        unexpected_.reset();
        dm_.reset();
        db_.reset();
        QVERIFY2(boxes.isEmpty(), qPrintable("unexpected message: " + boxes));
    }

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
    QTemporaryDir settings_;
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<Msg::Script> unexpected_;
};

void TestCariKodForm::opensWithFocusInCode()
{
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
    QCOMPARE(f.DegistirBtn->text().remove('&'), QString("Kodu Değiştir.."));
    QCOMPARE(f.KapatBtn->text().remove('&'), QString("Kapat"));
    QCOMPARE(f.BekleLabel->text(), QString("Lütfen Bekleyiniz..."));
    QVERIFY(f.BekleLabel->isHidden());
    QCOMPARE(f.YeniKodEdit->maxLength(), 10);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.KodEdit));
    QCOMPARE(f.AdiEdit->text(), QString());
    QVERIFY(!f.CustomerFound());
    // The found customer's name, surname and telephone after the look-up;
    // Enter goes on to the new code and from there back.
    TypeText("A1");
    PressKey(Qt::Key_Return);
    QTRY_VERIFY(f.CustomerFound());
    QCOMPARE(f.AdiEdit->text(), QString("ALİ"));
    QCOMPARE(f.SoyadiEdit->text(), QString("YILMAZ"));
    QCOMPARE(f.TelefonEdit->text(), QString("05321234567"));
    QCOMPARE(Focused(), static_cast<QWidget*>(f.YeniKodEdit));
    PressKey(Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.KodEdit));
}

void TestCariKodForm::changeRewritesEverythingAndCommits_data()
{
    QTest::addColumn<QString>("oldCode");
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<bool>("byKeys");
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
    const Codes before = committed(*db_, oldCode);
    QCOMPARE(before.cari, 1);
    const int otherServis = db_->scalar("SELECT COUNT(*) FROM SERVIS WHERE CARI_KODU = 'C3'").toInt();
    const int otherTeknik = db_->scalar("SELECT COUNT(*) FROM TEKNIK WHERE CARI_KODU = 'C3'").toInt();

    TCariKodForm f;
    ShowActive(f);
    Msg::Script script;
    script.answer(QMessageBox::Yes);
    TypeText(oldCode);
    PressKey(Qt::Key_Return);
    QTRY_VERIFY(f.CustomerFound());
    TypeText(newCode);
    QCOMPARE(f.YeniKodEdit->text(), newCode);
    if (byKeys)
        QTest::keyClick(&f, Qt::Key_D, Qt::AltModifier);
    else
        f.DegistirBtn->click();

    QTRY_COMPARE(script.shown().size(), 2);
    QCOMPARE(script.shown()[0].text,
             oldCode + " olan cari kodunu " + newCode + " olarak değiştirmek istediğinizden emin misiniz ?");
    QCOMPARE(script.shown()[0].caption, QString(".:: ? ::."));
    QCOMPARE(script.shown()[0].icon, QMessageBox::Question);
    QCOMPARE(script.shown()[1].text, QString("Cari kodu başarı ile değiştirildi.."));
    QCOMPARE(script.shown()[1].caption, QString(".:: :) ::."));
    QCOMPARE(script.shown()[1].icon, QMessageBox::Information);
    QVERIFY(!f.isVisible());
    QVERIFY(!dm_->CariQR->Active());

    // Committed by the change itself: another attachment sees it now.
    QCOMPARE(committed(*db_, newCode), before);
    QCOMPARE(committed(*db_, oldCode), (Codes{0, 0, 0}));
    QCOMPARE(db_->scalar("SELECT COUNT(*) FROM SERVIS WHERE CARI_KODU = 'C3'").toInt(), otherServis);
    QCOMPARE(db_->scalar("SELECT COUNT(*) FROM TEKNIK WHERE CARI_KODU = 'C3'").toInt(), otherTeknik);
    // Nothing but the code changed.
    QCOMPARE(db_->scalar("SELECT MIN(ADI) FROM SERVIS WHERE CARI_KODU = " + QuotedStr(newCode)).toString(),
             db_->scalar("SELECT ADI FROM CARI WHERE CARI_KODU = " + QuotedStr(newCode)).toString());
}

void TestCariKodForm::refusalsChangeNothing_data()
{
    QTest::addColumn<QString>("oldCode");
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("empty new code") << "A1"
                                    << ""
                                    << "Yeni Cari kodunu boş geçemezsiniz.."
                                    << ".:: ! ::.";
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
    Msg::Script script;
    if (!oldCode.isEmpty()) {
        TypeText(oldCode);
        PressKey(Qt::Key_Return);
        QTRY_VERIFY(f.CustomerFound());
        TypeText(newCode);
    } else {
        // The code input never left: nothing was looked up.
        f.YeniKodEdit->setText(newCode);
    }
    QVERIFY(script.shown().isEmpty());
    if (caption == ".:: ? ::.")
        script.answer(QMessageBox::No);
    f.DegistirBtn->click();
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown()[0].text, text);
    QCOMPARE(script.shown()[0].caption, caption);
    QVERIFY(f.isVisible());
    QVERIFY(f.BekleLabel->isHidden());
    QCOMPARE(f.YeniKodEdit->text(), newCode);
    QCOMPARE(f.KodEdit->text(), oldCode);
    QCOMPARE(committed(*db_, "A1"), (Codes{1, 2, 2}));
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
    p.database = db_->path();
    other.attach(p);
    fb::Transaction tr(other);
    fb::Statement::executeImmediate(tr, "UPDATE SERVIS SET SORUN = 'KİLİT' WHERE CARI_KODU = 'A1'");

    Msg::Script script;
    script.answer(QMessageBox::Yes);
    f.DegistirBtn->click();
    QCOMPARE(script.shown().size(), 2);
    QCOMPARE(script.shown()[1].icon, QMessageBox::Critical);
    QCOMPARE(script.shown()[1].caption, ApplicationTitle());
    QVERIFY2(script.shown()[1].text.contains("update conflicts with concurrent update"),
             qPrintable(script.shown()[1].text));
    QVERIFY(f.isVisible());
    QVERIFY(f.BekleLabel->isHidden());
    QVERIFY(f.CustomerFound());
    QCOMPARE(f.YeniKodEdit->text(), QString("B2"));
    // Undone, not merely uncommitted: the program's own transaction sees no
    // B2 either, and a later commit cannot carry the rewritten requests.
    QCOMPARE(seenByProgram("B2"), (Codes{0, 0, 0}));
    QCOMPARE(seenByProgram("A1"), (Codes{1, 2, 2}));
    dm_->TeknikTS->CommitRetaining();
    QCOMPARE(committed(*db_, "A1"), (Codes{1, 2, 2}));
    QCOMPARE(committed(*db_, "B2"), (Codes{0, 0, 0}));

    // With the call free again, the same change goes through.
    tr.rollback();
    script.clear();
    script.answer(QMessageBox::Yes);
    f.DegistirBtn->click();
    QCOMPARE(script.shown().size(), 2);
    QCOMPARE(script.shown()[1].text, QString("Cari kodu başarı ile değiştirildi.."));
    QCOMPARE(committed(*db_, "B2"), (Codes{1, 2, 2}));
}

void TestCariKodForm::unknownCodeWarns()
{
    TCariKodForm f;
    ShowActive(f);
    TypeText("A1");
    PressKey(Qt::Key_Return);
    QTRY_VERIFY(f.CustomerFound());
    QCOMPARE(f.AdiEdit->text(), QString("ALİ"));
    Msg::Script script;
    PressKey(Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget*>(f.KodEdit));
    PressKey(Qt::Key_End);
    TypeText("9");
    // Typed as is: "a" stays lower case, and no customer has the code.
    TypeText("a");
    QCOMPARE(f.KodEdit->text(), QString("A19a"));
    PressKey(Qt::Key_Return);
    QTRY_COMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown()[0].text, QString("Aranan Kodda Cari Bulunamadı..!"));
    QCOMPARE(script.shown()[0].caption, QString(".::!::."));
    QCOMPARE(script.shown()[0].icon, QMessageBox::Warning);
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
    QCOMPARE(script.shown().size(), 1);
}

void TestCariKodForm::searchFillsCodeAndLooksUp_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code");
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
    Msg::Script script;
    bool searched = false;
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
    QVERIFY(searched);
    QCOMPARE(f.KodEdit->text(), code);
    if (code.isEmpty()) {
        QVERIFY(!f.CustomerFound());
        QVERIFY(script.shown().isEmpty());
        return;
    }
    QVERIFY(f.CustomerFound());
    QCOMPARE(dm_->CariQR->FieldByName("CARI_KODU")->AsString(), code);
    QCOMPARE(f.AdiEdit->text(), db_->scalar("SELECT ADI FROM CARI WHERE CARI_KODU = " + QuotedStr(code)).toString());
    QTRY_VERIFY(f.isActiveWindow());
    QTRY_COMPARE(Focused(), static_cast<QWidget*>(f.YeniKodEdit));
    QTest::qWait(20);
    // One look-up, no warning.
    QVERIFY(script.shown().isEmpty());
}

void TestCariKodForm::escDoesNothingAndCloseChangesNothing()
{
    TCariKodForm f;
    ShowActive(f);
    TypeText("A1");
    PressKey(Qt::Key_Return);
    QTRY_VERIFY(f.CustomerFound());
    TypeText("B2");
    Msg::Script script;
    PressKey(Qt::Key_Escape);
    QVERIFY(f.isVisible());
    QCOMPARE(f.YeniKodEdit->text(), QString("B2"));
    f.KapatBtn->click();
    QVERIFY(!f.isVisible());
    QVERIFY(script.shown().isEmpty());
    QVERIFY(!dm_->CariQR->Active());
    QCOMPARE(committed(*db_, "A1"), (Codes{1, 2, 2}));
}

QTEST_MAIN(TestCariKodForm)
#include "tst_carikodform.moc"
