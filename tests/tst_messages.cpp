// The message module: the general error report's "." rule, the kinds of boxes,
// Guard, the test script, and real boxes with Turkish buttons.
#include "common/core/utils.h"
#include "common/ui/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

// Snapshot of one real message box, filled in by answerBoxLater's timer. buttonTexts is sorted so
// that comparisons do not depend on the order QMessageBox returns its buttons. parent records the
// widget the box was given, so a test can check which window owns it.
struct BoxSeen
{
    bool found = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttonTexts;
    QString defaultText;
    QWidget* parent = nullptr;
};

// Waits for the modal message box, notes what it shows and clicks the button
// with the given text.
void answerBoxLater(BoxSeen* seen, const QString& click)
{
    // The timer has no parent and lives on the heap because the calling test is about to block
    // inside the modal box's own event loop. Polling every 10 ms from that loop is how the lambda
    // finds the box once it has become the active modal widget.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [seen, click, timer] {
        // Ticks that run before the box exists find no modal widget, so they return and wait for
        // the next tick.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The timer is stopped before anything is clicked, so a later tick cannot act on the next
        // box the test opens. deleteLater frees the timer once control reaches an event loop
        // again.
        timer->stop();
        timer->deleteLater();
        seen->found = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->parent = box->parentWidget();
        for (QAbstractButton* button : box->buttons())
            seen->buttonTexts.append(button->text());
        // Sorting here is what makes the expected lists in the real-box tests alphabetical: "Evet"
        // comes before "Hayır".
        seen->buttonTexts.sort();
        if (box->defaultButton())
            seen->defaultText = box->defaultButton()->text();
        // A matching button is clicked and the lambda returns. Only when no button has the given
        // text (an empty string in realQuestionNo) is the box rejected, which stands for closing
        // it with Esc.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == click) {
                button->click();
                return;
            }
        box->reject();
    });
    timer->start();
}

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    void errorReportText_data();
    void errorReportText();
    void errorReport();
    void boxKinds_data();
    void boxKinds();
    void questionScripted();
    void questionUnscripted();
    void scriptQueueOrderAndPending();
    void nestedScripts();
    void guard_data();
    void guard();
    void guardPassesQuietly();
    void guardAfterMessage();

    void realQuestionHasTurkishButtons();
    void realQuestionNo();
    void realWarningHasTamam();
    void realErrorReportParentIsActiveWindow();
};

// The rows pin the rule by character code against '.'. A text whose last character sorts after the
// point ('/', ':', '?', digits, ASCII or Turkish letters) gets one appended. Text ending in the
// point itself, or in anything that sorts before it ('!', ',', '-', ')', blank, line break), is
// left as it is. Empty text stays empty, so "." and "Hata.." come back unchanged.
void TestMessages::errorReportText_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty stays empty") << QString() << QString();
    QTest::newRow("letter") << QStringLiteral("Hata") << QStringLiteral("Hata.");
    QTest::newRow("point") << QStringLiteral("Hata.") << QStringLiteral("Hata.");
    QTest::newRow("two points") << QStringLiteral("Hata..") << QStringLiteral("Hata..");
    QTest::newRow("digit") << QStringLiteral("Kod 123") << QStringLiteral("Kod 123.");
    QTest::newRow("slash sorts after point") << QStringLiteral("a/") << QStringLiteral("a/.");
    QTest::newRow("question mark sorts after") << QStringLiteral("Neden?") << QStringLiteral("Neden?.");
    QTest::newRow("colon sorts after") << QStringLiteral("Hata:") << QStringLiteral("Hata:.");
    QTest::newRow("exclamation sorts before") << QStringLiteral("Dikkat!") << QStringLiteral("Dikkat!");
    QTest::newRow("comma sorts before") << QStringLiteral("a,") << QStringLiteral("a,");
    QTest::newRow("hyphen sorts before") << QStringLiteral("a-") << QStringLiteral("a-");
    QTest::newRow("bracket sorts before") << QStringLiteral("(a)") << QStringLiteral("(a)");
    QTest::newRow("blank sorts before") << QStringLiteral("Hata ") << QStringLiteral("Hata ");
    QTest::newRow("line break sorts before") << QStringLiteral("Hata\n") << QStringLiteral("Hata\n");
    QTest::newRow("Turkish letter") << QStringLiteral("Bağlantı koptu: ş") << QStringLiteral("Bağlantı koptu: ş.");
    QTest::newRow("single point") << QStringLiteral(".") << QStringLiteral(".");
}

// The same input is checked through both paths: the pure formatter, and the box ErrorReport puts
// up. This keeps the text shown to the user identical to ErrorReportText.
void TestMessages::errorReportText()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(Msg::ErrorReportText(input), expected);

    // While a Msg::Script lives on the stack, boxes are recorded in shown() instead of being
    // displayed. Nothing is queued here, so the box takes its unscripted answer.
    Msg::Script script;
    Msg::ErrorReport(input);
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().first().text, expected);
}

// The caption is compared with both the literal title and ApplicationTitle(), which pins that
// function's value. An unanswered report records Ok as its answer, with scripted false.
void TestMessages::errorReport()
{
    Msg::Script script;
    Msg::ErrorReport(QStringLiteral("update conflicts with concurrent update"));
    QCOMPARE(script.shown().size(), 1);
    const Msg::Shown& box = script.shown().first();
    QCOMPARE(box.text, QStringLiteral("update conflicts with concurrent update."));
    QCOMPARE(box.caption, QStringLiteral("Bemara Teknik Servis Takibi"));
    QCOMPARE(box.caption, ApplicationTitle());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.answer, QMessageBox::Ok);
    QVERIFY(!box.scripted);
}

void TestMessages::boxKinds_data()
{
    // kind selects the branch in boxKinds's switch: 0 Warning, 1 Information, and any other value
    // Error. Each kind is paired with the QMessageBox icon it must carry.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("icon");
    QTest::newRow("Warning") << 0 << int(QMessageBox::Warning);
    QTest::newRow("Information") << 1 << int(QMessageBox::Information);
    QTest::newRow("Error") << 2 << int(QMessageBox::Critical);
}

void TestMessages::boxKinds()
{
    QFETCH(int, kind);
    QFETCH(int, icon);
    // The text already ends in "..". For these three calls the check is that nothing is appended
    // or trimmed.
    const QString text = QStringLiteral("Servis Elemanı Adını Boş Bırakamazsınız..");
    const QString caption = QStringLiteral(".::!::.");
    Msg::Script script;
    switch (kind) {
    case 0:
        Msg::Warning(text, caption);
        break;
    case 1:
        Msg::Information(text, caption);
        break;
    default:
        Msg::Error(text, caption);
        break;
    }
    QCOMPARE(script.shown().size(), 1);
    const Msg::Shown& box = script.shown().first();
    QCOMPARE(box.text, text); // no "." rule outside the error report
    QCOMPARE(box.caption, caption);
    QCOMPARE(int(box.icon), icon);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// Queued answers are used in order, one per box. The first Question takes Yes and returns true;
// the second takes No and returns false. Both boxes offer Yes|No with No as the default button.
void TestMessages::questionScripted()
{
    Msg::Script script;
    script.answer(QMessageBox::Yes);
    script.answer(QMessageBox::No);
    QVERIFY(Msg::Question(QStringLiteral("Programdan Çıkmak İstediğinizden Eminmisiniz ?"), QStringLiteral(".::?::.")));
    QVERIFY(!Msg::Question(QStringLiteral("Bu Cari Kartını Silmek İstediğinizden Emin misiniz ?"),
                           QStringLiteral(".::?::.")));
    QCOMPARE(script.shown().size(), 2);
    const Msg::Shown& first = script.shown().at(0);
    QCOMPARE(first.text, QStringLiteral("Programdan Çıkmak İstediğinizden Eminmisiniz ?"));
    QCOMPARE(first.caption, QStringLiteral(".::?::."));
    QCOMPARE(first.icon, QMessageBox::Question);
    QCOMPARE(first.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(first.defaultButton, QMessageBox::No);
    QCOMPARE(first.answer, QMessageBox::Yes);
    QVERIFY(first.scripted);
    QCOMPARE(script.shown().at(1).answer, QMessageBox::No);
    QVERIFY(script.shown().at(1).scripted);
}

// With an empty queue, Question records No and returns false, matching its default button, while
// Warning records Ok. Both are marked unscripted.
void TestMessages::questionUnscripted()
{
    Msg::Script script;
    QVERIFY(!Msg::Question(QStringLiteral("Emin misiniz?"), QStringLiteral(".:: ? ::.")));
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().first().answer, QMessageBox::No);
    QVERIFY(!script.shown().first().scripted);

    Msg::Warning(QStringLiteral("Uyarı"), QStringLiteral(".::!::."));
    QCOMPARE(script.shown().last().answer, QMessageBox::Ok);
    QVERIFY(!script.shown().last().scripted);
}

// A box takes the next queued answer whatever its kind: the Ok goes to the Warning and the Yes to
// the Question. pending() counts the answers still waiting, and clear() empties the list of shown
// boxes.
void TestMessages::scriptQueueOrderAndPending()
{
    Msg::Script script;
    script.answer(QMessageBox::Ok);
    script.answer(QMessageBox::Yes);
    QCOMPARE(script.pending(), 2);
    Msg::Warning(QStringLiteral("a"), QStringLiteral(".::!::."));
    QCOMPARE(script.pending(), 1);
    QVERIFY(script.shown().first().scripted);
    QVERIFY(Msg::Question(QStringLiteral("b"), QStringLiteral(".::?::.")));
    QCOMPARE(script.pending(), 0);
    script.clear();
    QVERIFY(script.shown().isEmpty());
}

// Scripts nest. current() is the innermost live one. When the inner one is destroyed, the outer
// becomes current again, and boxes shown while the inner lived are not added to the outer's list
// (it ends with 2, not 3).
void TestMessages::nestedScripts()
{
    QVERIFY(Msg::Script::current() == nullptr);
    Msg::Script outer;
    Msg::Warning(QStringLiteral("dış"), QStringLiteral(".::!::."));
    {
        Msg::Script inner;
        QVERIFY(Msg::Script::current() == &inner);
        Msg::Warning(QStringLiteral("iç"), QStringLiteral(".::!::."));
        QCOMPARE(inner.shown().size(), 1);
    }
    QVERIFY(Msg::Script::current() == &outer);
    Msg::Warning(QStringLiteral("dış 2"), QStringLiteral(".::!::."));
    QCOMPARE(outer.shown().size(), 2);
    QCOMPARE(outer.shown().at(1).text, QStringLiteral("dış 2"));
}

void TestMessages::guard_data()
{
    // kind selects the throw in guard. expected is the reported text after the "." rule. A UTF-8
    // what() is decoded and given a point; text already ending in a point is kept; a non-standard
    // exception becomes UnknownErrorText plus a point. An empty what() yields empty text, yet a
    // box is still shown.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("runtime_error UTF-8") << 0 << QStringLiteral("Veritabanı hatası: kayıt kilitli ş.");
    QTest::newRow("logic_error ending in point") << 1 << QStringLiteral("Geçersiz değer.");
    QTest::newRow("int") << 2 << Msg::UnknownErrorText() + QLatin1Char('.');
    QTest::newRow("empty what") << 3 << QString();
}

void TestMessages::guard()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    Msg::Script script;
    // after stays false because each branch throws, so the assignment is never reached. Guard
    // catches the exception and turns it into exactly one Critical box titled with
    // ApplicationTitle().
    bool after = false;
    Msg::Guard([&] {
        switch (kind) {
        case 0:
            throw std::runtime_error("Veritabanı hatası: kayıt kilitli ş");
        case 1:
            throw std::logic_error("Geçersiz değer.");
        case 2:
            throw 42;
        default:
            throw std::runtime_error("");
        }
        after = true;
    });
    QVERIFY(!after);
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().first().text, expected);
    QCOMPARE(script.shown().first().caption, ApplicationTitle());
    QCOMPARE(script.shown().first().icon, QMessageBox::Critical);
}

// A callable that returns normally runs once and shows nothing. A null callable is accepted
// without running anything or showing a box.
void TestMessages::guardPassesQuietly()
{
    Msg::Script script;
    int runs = 0;
    Msg::Guard([&] { ++runs; });
    Msg::Guard(nullptr);
    QCOMPARE(runs, 1);
    QVERIFY(script.shown().isEmpty());
}

// The queued Yes is used by the Question inside the callable. The throw that follows produces the
// second box, so shown() holds the question first and the report second.
void TestMessages::guardAfterMessage()
{
    Msg::Script script;
    script.answer(QMessageBox::Yes);
    Msg::Guard([] {
        if (Msg::Question(QStringLiteral("Silinsin mi?"), QStringLiteral(".::?::.")))
            throw std::runtime_error("lock conflict on no wait transaction");
    });
    QCOMPARE(script.shown().size(), 2);
    QCOMPARE(script.shown().at(1).text, QStringLiteral("lock conflict on no wait transaction."));
}

// With no Script alive, Msg shows a real modal QMessageBox. answerBoxLater must be armed before
// the call, because Question does not return until the box is closed.
void TestMessages::realQuestionHasTurkishButtons()
{
    QVERIFY(Msg::Script::current() == nullptr);
    BoxSeen seen;
    answerBoxLater(&seen, QStringLiteral("Evet"));
    const bool yes =
        Msg::Question(QStringLiteral("Programdan Çıkmak İstediğinizden Eminmisiniz ?"), QStringLiteral(".::?::."));
    QVERIFY(seen.found);
    QVERIFY(yes);
    QCOMPARE(seen.title, QStringLiteral(".::?::."));
    QCOMPARE(seen.text, QStringLiteral("Programdan Çıkmak İstediğinizden Eminmisiniz ?"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttonTexts, QStringList({QStringLiteral("Evet"), QStringLiteral("Hayır")}));
    QCOMPARE(seen.defaultText, QStringLiteral("Hayır"));
}

// The first box is closed with the "Hayır" button and the second with no button at all. Both must
// make Question return false.
void TestMessages::realQuestionNo()
{
    BoxSeen seen;
    answerBoxLater(&seen, QStringLiteral("Hayır"));
    QVERIFY(!Msg::Question(QStringLiteral("Emin misiniz ?"), QStringLiteral(".:: ? ::.")));
    QVERIFY(seen.found);

    // Closing the box without a button (Esc) is No as well.
    BoxSeen escaped;
    answerBoxLater(&escaped, QString());
    QVERIFY(!Msg::Question(QStringLiteral("Emin misiniz ?"), QStringLiteral(".:: ? ::.")));
    QVERIFY(escaped.found);
}

// A Warning carries a single button, labelled "Tamam", and uses the caption passed in rather than
// the program title.
void TestMessages::realWarningHasTamam()
{
    BoxSeen seen;
    answerBoxLater(&seen, QStringLiteral("Tamam"));
    Msg::Warning(QStringLiteral("Rapor Dosyası Bulunamıyor.."), QStringLiteral(".:: ! ::."));
    QVERIFY(seen.found);
    QCOMPARE(seen.title, QStringLiteral(".:: ! ::."));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.buttonTexts, QStringList({QStringLiteral("Tamam")}));
}

// The box is expected to take the currently active window as its parent. qWaitForWindowActive
// makes sure the window manager really has activated the window before the report is raised.
void TestMessages::realErrorReportParentIsActiveWindow()
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    BoxSeen seen;
    answerBoxLater(&seen, QStringLiteral("Tamam"));
    Msg::ErrorReport(QStringLiteral("Hata"));
    QVERIFY(seen.found);
    QCOMPARE(seen.parent, &window);
    QCOMPARE(seen.title, ApplicationTitle());
    QCOMPARE(seen.text, QStringLiteral("Hata."));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttonTexts, QStringList({QStringLiteral("Tamam")}));
}

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
