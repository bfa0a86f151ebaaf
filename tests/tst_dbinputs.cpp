// The bound inputs on a real table: what they show, what they write, and how
// they refuse bad input.
#include <QtTest>

#include "common/ui/dbinputs.h"
#include "common/ui/keyrules.h"
#include "common/ui/messages.h"
#include "data/dm.h"
#include "fixture.h"
#include "keys.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QKeyEvent>
#include <QVBoxLayout>

// Each test builds a fresh form of bound inputs over the single TEKNIK row seeded by init. It
// drives the form by focus moves and key presses, then checks three things in turn: the field
// value, the text the input shows and, after Post, the stored column.
class TestDbInputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }
    void init();
    void cleanup();

    void amountShowsAndParses_data();
    void amountShowsAndParses();
    void numberFieldRefusesText();
    void dateInput();
    void lookupChoosesAndDeleteEmpties();
    void optionGroup();
    void checkGroupBits_data();
    void checkGroupBits();
    void memoKeepsLineBreaks();
    void unstorableCharactersRefused_data();
    void unstorableCharactersRefused();

private:
    // Builds the form and binds every input to TeknikDS. It is called at the start of each test,
    // after any database changes the test needs before the inputs first show the row.
    void showForm();

    Fixture fx;
    std::unique_ptr<QWidget> form_;
    TDBEdit* formNo_ = nullptr;
    TDBAmountEdit* price_ = nullptr;
    TDBDateEdit* date_ = nullptr;
    TDBLookupCombo* staff_ = nullptr;
    TDBRadioGroup* coverage_ = nullptr;
    TDBCheckGroup* devices_ = nullptr;
    TDBMemo* fault_ = nullptr;
};

// Seeds two staff names and one TEKNIK row. The tests compare against its values: FORM_NO 7,
// YBIRIM1 1234.5, TARIH 5 March 2008, URUN '5', DURUMU 2 and TESLIM_ALAN AHMET.
void TestDbInputs::init()
{
    fx.setUp({"INSERT INTO PERSONEL (ELEMAN) VALUES ('AHMET')", "INSERT INTO PERSONEL (ELEMAN) VALUES ('ZEYNEP')",
              "INSERT INTO TEKNIK (FORM_NO, YBIRIM1, TARIH, URUN, DURUMU, TESLIM_ALAN) "
              "VALUES (7, 1234.5, '05.03.2008', '5', 2, 'AHMET')"});
}

void TestDbInputs::cleanup()
{
    // The widgets bound to the data module are destroyed before the fixture is torn down.
    form_.reset();
    fx.tearDown();
}

// QVERIFY here only leaves showForm, so after a failure the calling test carries on but is already
// marked failed.
void TestDbInputs::showForm()
{
    form_ = std::make_unique<QWidget>();
    auto* lay = new QVBoxLayout(form_.get());
    formNo_ = new TDBEdit(form_.get());
    price_ = new TDBAmountEdit(form_.get());
    date_ = new TDBDateEdit(form_.get());
    staff_ = new TDBLookupCombo(form_.get());
    // Captions pair with the values 0 to 3 by position. optionGroup relies on this: stored DURUMU
    // 2 selects index 2, and clicking button 3 stores 3.
    coverage_ = new TDBRadioGroup("DURUMU", {"Garanti Kapsamında", "Sözleşmeli", "Bakım Anlaşmalı", "Ücretli"},
                                  {0, 1, 2, 3}, 1, form_.get());
    // The eight boxes stand for bits 0 to 7 of URUN in this order. checkGroupBits relies on box i
    // matching bit i.
    devices_ = new TDBCheckGroup(
        "ÜRÜN", {"PC", "Monitör", "Printer", "UPS", "Scanner", "Speaker", "Elektrik Kablosu", "Yazıcı Kablosu"}, 2,
        form_.get());
    fault_ = new TDBMemo(form_.get());
    for (QWidget* w : std::initializer_list<QWidget*>{formNo_, price_, date_, staff_, coverage_, devices_, fault_})
        lay->addWidget(w);
    // ElamanTB is opened before the lookup is bound, since the lookup's list comes from its ELEMAN
    // column.
    fx.dm()->ElamanTB->Open();
    fx.dm()->TeknikTB->Open();
    formNo_->Bind(fx.dm()->TeknikDS, "FORM_NO");
    price_->Bind(fx.dm()->TeknikDS, "YBIRIM1");
    date_->Bind(fx.dm()->TeknikDS, "TARIH");
    staff_->Bind(fx.dm()->TeknikDS, "TESLIM_ALAN", fx.dm()->ElamanTB, "ELEMAN");
    coverage_->Bind(fx.dm()->TeknikDS, "DURUMU");
    devices_->Bind(fx.dm()->TeknikDS, "URUN");
    fault_->Bind(fx.dm()->TeknikDS, "ARIZANIN_TANIMI");
    // KeyRules is parented to the form, so it goes away with form_ in cleanup.
    auto* keys = new KeyRules(form_.get());
    keys->install();
    form_->show();
    // The tests need key events to reach the focused widget, so they wait until the window is
    // really active.
    QApplication::setActiveWindow(form_.get());
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

// Each row gives typed text, the YBIRIM1 value expected once focus leaves the input, and the text
// shown then. An invalid QVariant means the field must be null.
void TestDbInputs::amountShowsAndParses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("comma decimals") << "12,5" << QVariant(12.5) << "12,50";
    // Points group thousands and the comma is the decimal mark. The third decimal is kept in the
    // field, but the text is rounded to two places.
    QTest::newRow("grouped") << "1.234.567,891" << QVariant(1234567.891) << "1.234.567,89";
    // Here the single point followed by two digits is read as the decimal mark.
    QTest::newRow("point decimal") << "150.25" << QVariant(150.25) << "150,25";
    QTest::newRow("negative") << "-40" << QVariant(-40.0) << "-40,00";
    QTest::newRow("large") << "123456789012" << QVariant(123456789012.0) << "123.456.789.012,00";
    QTest::newRow("empty") << "" << QVariant() << "";
}

void TestDbInputs::amountShowsAndParses()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    showForm();
    // The seeded 1234.5 is shown with point grouping, a decimal comma and two decimals.
    QCOMPARE(price_->text(), QString("1.234,50"));
    price_->setFocus();
    price_->selectAll();
    // Delete clears the selection, so the typed text replaces the old value instead of joining it.
    PressKey(Qt::Key_Delete);
    TypeText(typed);
    // Leaving the input writes its text to the field and puts the table into Edit state.
    formNo_->setFocus();
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Edit);
    const QVariant v = fx.dm()->TeknikTB->FieldByName("YBIRIM1")->Value();
    if (stored.isValid())
        QCOMPARE(v.toDouble(), stored.toDouble());
    else
        QVERIFY(v.isNull());
    QCOMPARE(price_->text(), shown);
    fx.dm()->TeknikTB->Post();
    // After Post the column is null exactly for the empty row.
    QCOMPARE(fx.db().scalar("SELECT YBIRIM1 FROM TEKNIK").isNull(), !stored.isValid());
}

void TestDbInputs::numberFieldRefusesText()
{
    showForm();
    formNo_->setFocus();
    formNo_->selectAll();
    // Typed letters are upper-cased, which is why the warning quotes '12A'.
    TypeText("12a");
    price_->setFocus();
    // The wait lets the refusal box come up before expectBox looks for it.
    QTest::qWait(20);
    QVERIFY(fx.expectBox("'12A' geçerli bir tam sayı değil.", "Bemara Teknik Servis Takibi", QMessageBox::Critical));
    // No box other than the expected one was shown.
    QCOMPARE(fx.uncheckedBoxes(), 0);
    // Focus is taken back to the refused input, and the field keeps its old value 7.
    QCOMPARE(Focused(), static_cast<QWidget*>(formNo_));
    QCOMPARE(fx.dm()->TeknikTB->FieldByName("FORM_NO")->AsInteger(), 7);
    // A save with the bad text still in the input refuses too, nothing lands.
    QVERIFY_THROWS_EXCEPTION(std::exception, fx.dm()->TeknikTB->Post());
    QCOMPARE(fx.db().scalar("SELECT FORM_NO FROM TEKNIK").toInt(), 7);
    // Focus is back in formNo_, so Backspace removes the trailing "A" and leaves "12". Post then
    // writes that text.
    PressKey(Qt::Key_Backspace);
    fx.dm()->TeknikTB->Post();
    QCOMPARE(fx.db().scalar("SELECT FORM_NO FROM TEKNIK").toInt(), 12);
}

void TestDbInputs::dateInput()
{
    showForm();
    QCOMPARE(date_->Text(), QString("05.03.2008"));
    date_->Edit->setFocus();
    date_->Edit->selectAll();
    // Digits fill the date mask, so "31022008" shows as "31.02.2008". That is not a real date, so
    // it is refused and TARIH keeps 5 March 2008.
    TypeText("31022008");
    formNo_->setFocus();
    QTest::qWait(20);
    QVERIFY(
        fx.expectBox("'31.02.2008' geçerli bir tarih değil.", "Bemara Teknik Servis Takibi", QMessageBox::Critical));
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.dm()->TeknikTB->FieldByName("TARIH")->AsDateTime().date(), QDate(2008, 3, 5));
    date_->Edit->selectAll();
    TypeText("01012009");
    formNo_->setFocus();
    // A valid date is stored at midnight.
    QCOMPARE(fx.dm()->TeknikTB->FieldByName("TARIH")->AsDateTime(), QDateTime(QDate(2009, 1, 1), QTime(0, 0)));
    // Emptied: no date.
    date_->Edit->setFocus();
    date_->Edit->selectAll();
    PressKey(Qt::Key_Delete);
    // An emptied date input shows only its mask separators, and leaving it stores null.
    QCOMPARE(date_->Text(), QString("  .  .    "));
    formNo_->setFocus();
    QVERIFY(fx.dm()->TeknikTB->FieldByName("TARIH")->IsNull());
}

void TestDbInputs::lookupChoosesAndDeleteEmpties()
{
    showForm();
    QCOMPARE(staff_->count(), 2);
    QCOMPARE(staff_->currentText(), QString("AHMET"));
    staff_->setFocus();
    // Down moves to the next name, ZEYNEP, and writes it to the field at once, with no focus
    // change.
    PressKey(Qt::Key_Down);
    QCOMPARE(fx.dm()->TeknikTB->FieldByName("TESLIM_ALAN")->AsString(), QString("ZEYNEP"));
    // Delete empties the field and leaves no entry selected.
    PressKey(Qt::Key_Delete);
    QVERIFY(fx.dm()->TeknikTB->FieldByName("TESLIM_ALAN")->IsNull());
    QCOMPARE(staff_->currentIndex(), -1);
    fx.dm()->TeknikTB->Post();
    QVERIFY(fx.db().scalar("SELECT TESLIM_ALAN FROM TEKNIK").isNull());
    // A staff member added elsewhere appears in the list.
    fx.db().exec({"INSERT INTO PERSONEL (ELEMAN) VALUES ('BURAK')"});
    // The list refreshes on its own after the insert. QTRY_COMPARE polls until the count reaches 3
    // or its default timeout ends.
    QTRY_COMPARE(staff_->count(), 3);
}

void TestDbInputs::optionGroup()
{
    showForm();
    // The seeded DURUMU 2 selects the button at index 2.
    QCOMPARE(coverage_->ItemIndex(), 2);
    coverage_->Buttons()[3]->click();
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Edit);
    QCOMPARE(fx.dm()->TeknikTB->FieldByName("DURUMU")->AsInteger(), 3);
    fx.dm()->TeknikTB->Post();
    QCOMPARE(fx.db().scalar("SELECT DURUMU FROM TEKNIK").toInt(), 3);
    // A new row has no option chosen.
    fx.dm()->TeknikTB->Append();
    // An appended row has a null DURUMU, and that shows as no button selected.
    QCOMPARE(coverage_->ItemIndex(), -1);
}

// URUN holds a bit set as decimal text, for example "5" = 1 + 4, which ticks boxes 0 and 2. NULL
// and "0" both tick none, and "255" ticks all eight.
void TestDbInputs::checkGroupBits_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<int>>("ticked");
    QTest::newRow("PC and Printer") << "5" << QList<int>{0, 2};
    QTest::newRow("empty") << "" << QList<int>{};
    QTest::newRow("zero") << "0" << QList<int>{};
    QTest::newRow("all eight") << "255" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
}

void TestDbInputs::checkGroupBits()
{
    QFETCH(QString, stored);
    QFETCH(QList<int>, ticked);
    // The empty row stores SQL NULL, not an empty string.
    fx.db().exec({"UPDATE TEKNIK SET URUN = " + (stored.isEmpty() ? QString("NULL") : "'" + stored + "'")});
    showForm();
    for (int i = 0; i < 8; ++i)
        QCOMPARE(devices_->Boxes()[i]->isChecked(), ticked.contains(i));
    // Ticking writes the decimal text of the bit set.
    devices_->Boxes()[3]->click();
    quint32 bits = 0;
    for (int i : ticked)
        bits |= 1u << i;
    // Clicking box 3 flips bit 3 (value 8), so the expected text is the ticked bits XOR 8. For
    // example, "5" gives 13, "255" gives 247 and empty gives 8.
    bits ^= 8u;
    QCOMPARE(fx.dm()->TeknikTB->FieldByName("URUN")->AsString(), QString::number(bits));
}

void TestDbInputs::memoKeepsLineBreaks()
{
    showForm();
    fault_->setFocus();
    // The memo upper-cases typed letters by Turkish rules ("i" becomes "İ") and keeps the line
    // break, both in the field and in the stored column.
    TypeText("ekran\nçizgili");
    price_->setFocus();
    QCOMPARE(fx.dm()->TeknikTB->FieldByName("ARIZANIN_TANIMI")->AsString(), QString("EKRAN\nÇİZGİLİ"));
    fx.dm()->TeknikTB->Post();
    QCOMPARE(fx.db().scalar("SELECT ARIZANIN_TANIMI FROM TEKNIK").toString(), QString("EKRAN\nÇİZGİLİ"));
}

QTEST_MAIN(TestDbInputs)
#include "tst_dbinputs.moc"

// What reaches a text input by keyboard or clipboard: control characters are
// dropped; a character Windows-1254 cannot hold is refused where it is typed
// or pasted, with a warning naming it, so the row never holds a "?" the user
// did not type.
void TestDbInputs::unstorableCharactersRefused_data()
{
    // memo picks the bound TDBMemo; otherwise an extra TDBEdit bound to GETIREN is used. Each row
    // starts by typing "abc", which shows as "ABC", before the input under test.
    QTest::addColumn<bool>("memo");
    QTest::addColumn<bool>("paste"); // false: typed as one key
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("named"); // as the warning names it; empty: no warning
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The warning quotes the character and then gives its code point.
    const QString emojiNamed = "\"" + emoji + "\" (U+1F600)";
    QTest::newRow("emoji typed") << false << false << emoji << "ABC" << emojiNamed;
    QTest::newRow("emoji pasted with text") << false << true << "x" + emoji + "y"
                                            << "ABC" << emojiNamed;
    QTest::newRow("Greek letter pasted") << false << true << QString::fromUtf8("\xCE\xB1") << "ABC"
                                         << QString::fromUtf8("\"\xCE\xB1\" (U+03B1)");
    // A character that cannot be seen is named by its code point alone, without quotes.
    QTest::newRow("zero-width space pasted, named by its code")
        << false << true << QString::fromUtf8("a\xE2\x80\x8B") << "ABC"
        << "U+200B";
    // In a one-line edit NUL is dropped and "\r\n" becomes one space. Pasted text keeps its case,
    // unlike typed text.
    QTest::newRow("NUL and line break pasted") << false << true << QString("d") + QChar(0) + "e\r\nf"
                                               << "ABCde f" << QString();
    // These characters are pasted and stored as they are, and no warning is given.
    QTest::newRow("Turkish and euro pasted")
        << false << true << QString::fromUtf8("ğş€") << QString::fromUtf8("ABCğş€") << QString();
    QTest::newRow("memo: emoji typed") << true << false << emoji << "ABC" << emojiNamed;
    QTest::newRow("memo: emoji pasted") << true << true << "bir\n" + emoji << "ABC" << emojiNamed;
    // In the memo NUL and BEL are dropped, "\r\n" becomes "\n" and the tab becomes a space.
    QTest::newRow("memo: controls pasted, line breaks kept")
        << true << true << QString("bir") + QChar(0) + "\r\niki\tüç" + QChar(7) << "ABCbir\niki üç" << QString();
}

void TestDbInputs::unstorableCharactersRefused()
{
    QFETCH(bool, memo);
    QFETCH(bool, paste);
    QFETCH(QString, input);
    QFETCH(QString, stored);
    QFETCH(QString, named);
    showForm();
    TDBEdit* edit = nullptr;
    if (!memo) {
        // The form has no input for GETIREN, so one is added. It is shown explicitly because the
        // form is already visible.
        edit = new TDBEdit(form_.get());
        form_->layout()->addWidget(edit);
        edit->Bind(fx.dm()->TeknikDS, "GETIREN");
        edit->show();
    }
    const QString field = memo ? "ARIZANIN_TANIMI" : "GETIREN";
    QWidget* input_ = memo ? static_cast<QWidget*>(fault_) : static_cast<QWidget*>(edit);
    input_->setFocus();
    TypeText("abc");
    if (paste) {
        QApplication::clipboard()->setText(input);
        PressKey(Qt::Key_V, Qt::ControlModifier);
    } else {
        // One press and release whose text is the whole input. A character needing two UTF-16
        // units therefore arrives as a single key, with no key code for the key rules to act on.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, input);
        QApplication::sendEvent(input_, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, input);
        QApplication::sendEvent(input_, &release);
    }
    QTest::qWait(20); // the warning comes once the key is handled
    const QString shown = memo ? fault_->toPlainText() : edit->text();
    QCOMPARE(shown, stored);
    if (!named.isEmpty())
        QVERIFY(
            fx.expectBox(named + " karakteri veritabanına kaydedilemez; yazılmadı.", ".::!::.", QMessageBox::Warning));
    QCOMPARE(fx.uncheckedBoxes(), 0);
    // What is stored is what was shown.
    price_->setFocus();
    // Moving focus away first commits the shown text to the field, so Post stores exactly what was
    // shown.
    fx.dm()->TeknikTB->Post();
    QCOMPARE(fx.db().scalar("SELECT " + field + " FROM TEKNIK").toString(), stored);
}
