// Common utilities: Turkish upper-casing, day and month names, date
// checks, focus colouring, TypeTripleZero and ReportFilePath.
#include "common/core/utils.h"
#include "common/ui/messages.h"
#include "common/ui/widgetutils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// Counts the key presses and releases that reach a widget and their texts.
class KeyRecorder : public QObject
{
public:
    // Number of KeyPress events seen.
    int presses = 0;
    // Number of KeyRelease events seen.
    int releases = 0;
    // The texts of all key presses, joined in the order they came.
    QString texts;

protected:
    // Installed as an event filter, it sees each event before the widget does. It always returns
    // false, so every event still reaches the widget and typing works as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            ++presses;
            texts += static_cast<QKeyEvent*>(event)->text();
        } else if (event->type() == QEvent::KeyRelease) {
            ++releases;
        }
        return false;
    }
};

// The bounds are loose so that style shading and antialiasing still pass. Pure yellow (255, 255,
// 0) passes. White (255, 255, 255) fails on blue, so a field left unhighlighted is not taken for
// yellow.
bool isYellowish(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) < 120;
}

} // namespace

class TestUtils : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void captionAndTitle();

    void turkishUpperChar_data();
    void turkishUpperChar();
    void turkishUpperCharLeavesAllOthers();
    void turkishUpper_data();
    void turkishUpper();

    void dayNameTr_data();
    void dayNameTr();
    void monthNameTr_data();
    void monthNameTr();
    void monthOfDate_data();
    void monthOfDate();
    void isValidDateTime_data();
    void isValidDateTime();

    void focusHighlight_data();
    void focusHighlight();
    void focusHighlightBackToWhite();
    void focusHighlightLeavesOtherKinds_data();
    void focusHighlightLeavesOtherKinds();

    void typeTripleZero();
    void typeTripleZeroIntoSpinBox();
    void typeTripleZeroWithoutFocus();

    void reportFilePathPresent();
    void reportFilePathMissing();
};

void TestUtils::initTestCase()
{
    // Fusion paints the same on every platform, so the pixel probes in the focus tests find the
    // palette colours where they expect them.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestUtils::captionAndTitle()
{
    QCOMPARE(ApplicationTitle(), QStringLiteral("Bemara Teknik Servis Takibi"));
    const QString caption = QStringLiteral("Bemara Yazılım Teknik Servis Takibi - Sürüm (1.1.0.8) -");
    // The caption is stored as given. Setting an empty QString afterwards must give back an empty
    // caption, not the last one.
    SetApplicationCaption(caption);
    QCOMPARE(ApplicationCaption(), caption);
    SetApplicationCaption(QString());
    QCOMPARE(ApplicationCaption(), QString());
}

// Characters are given as UTF-16 code values so failures print numbers. For example, 'i' must
// become U+0130 (İ) and U+0131 (ı) must become 'I'. Letters outside the Turkish alphabet (é, â, ÿ,
// š, ß), digits, blanks and the key codes Esc 27, Enter 13 and Backspace 8 stay as they are, and
// so do letters already upper case.
void TestUtils::turkishUpperChar_data()
{
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("expected");
    QTest::newRow("a") << int('a') << int('A');
    QTest::newRow("z") << int('z') << int('Z');
    QTest::newRow("i gives dotted I") << int('i') << 0x0130;
    QTest::newRow("dotless i gives I") << 0x0131 << int('I');
    QTest::newRow("I unchanged") << int('I') << int('I');
    QTest::newRow("dotted I unchanged") << 0x0130 << 0x0130;
    QTest::newRow("c cedilla") << 0x00E7 << 0x00C7;
    QTest::newRow("g breve") << 0x011F << 0x011E;
    QTest::newRow("o umlaut") << 0x00F6 << 0x00D6;
    QTest::newRow("u umlaut") << 0x00FC << 0x00DC;
    QTest::newRow("s cedilla") << 0x015F << 0x015E;
    QTest::newRow("e acute unchanged") << 0x00E9 << 0x00E9;
    QTest::newRow("a circumflex unchanged") << 0x00E2 << 0x00E2;
    QTest::newRow("y diaeresis unchanged") << 0x00FF << 0x00FF;
    QTest::newRow("s caron unchanged") << 0x0161 << 0x0161;
    QTest::newRow("sharp s unchanged") << 0x00DF << 0x00DF;
    QTest::newRow("1 unchanged") << int('1') << int('1');
    QTest::newRow("space unchanged") << int(' ') << int(' ');
    QTest::newRow("Esc unchanged") << 27 << 27;
    QTest::newRow("Enter unchanged") << 13 << 13;
    QTest::newRow("Backspace unchanged") << 8 << 8;
    QTest::newRow("C cedilla unchanged") << 0x00C7 << 0x00C7;
    QTest::newRow("S cedilla unchanged") << 0x015E << 0x015E;
}

void TestUtils::turkishUpperChar()
{
    QFETCH(int, input);
    QFETCH(int, expected);
    QCOMPARE(int(TurkishUpperChar(QChar(char16_t(input))).unicode()), expected);
}

void TestUtils::turkishUpperCharLeavesAllOthers()
{
    // Exactly the characters of the table change.
    const QList<char16_t> changing = {0x00E7, 0x011F, 0x00F6, 0x00FC, 0x0131, 0x015F};
    // Scans all 65536 UTF-16 code values. Only a–z and the six Turkish lower-case letters listed
    // may change; every other value, upper case and surrogate halves included, must come back
    // unchanged.
    for (int u = 0; u < 0x10000; ++u) {
        const QChar c{char16_t(u)};
        const QChar upper = TurkishUpperChar(c);
        if ((u >= 'a' && u <= 'z') || changing.contains(char16_t(u)))
            QVERIFY2(upper != c, qPrintable(QString::number(u)));
        else
            QVERIFY2(upper == c, qPrintable(QString::number(u)));
    }
    // Each ASCII letter but i maps to its upper case by subtracting 32, for example 'b' (98) to
    // 'B' (66). The letter i is left out because it maps to U+0130.
    for (char c = 'a'; c <= 'z'; ++c)
        if (c != 'i')
            QCOMPARE(TurkishUpperChar(QLatin1Char(c)), QLatin1Char(char(c - 32)));
}

void TestUtils::turkishUpper_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("istanbul") << QStringLiteral("istanbul ılık") << QStringLiteral("İSTANBUL ILIK");
    QTest::newRow("letters") << QStringLiteral("çğöüşi ÇĞÖÜŞİ") << QStringLiteral("ÇĞÖÜŞİ ÇĞÖÜŞİ");
    // é is left as it is, so "café" becomes "CAFé" and only the ASCII letters change.
    QTest::newRow("others") << QStringLiteral("café 12/b") << QStringLiteral("CAFé 12/B");
}

void TestUtils::turkishUpper()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(TurkishUpper(input), expected);
}

void TestUtils::dayNameTr_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("mixed");
    QTest::addColumn<QString>("upper");
    // 1 January 2023 fell on a Sunday, so the next six rows walk the week. An invalid QDate must
    // give empty text in both forms.
    QTest::newRow("Sunday 1 Jan 2023") << QDate(2023, 1, 1) << QStringLiteral("Pazar") << QStringLiteral("PAZAR");
    QTest::newRow("Monday") << QDate(2023, 1, 2) << QStringLiteral("Pazartesi") << QStringLiteral("PAZARTESİ");
    QTest::newRow("Tuesday") << QDate(2023, 1, 3) << QStringLiteral("Salı") << QStringLiteral("SALI");
    QTest::newRow("Wednesday") << QDate(2023, 1, 4) << QStringLiteral("Çarşamba") << QStringLiteral("ÇARŞAMBA");
    QTest::newRow("Thursday") << QDate(2023, 1, 5) << QStringLiteral("Perşembe") << QStringLiteral("PERŞEMBE");
    QTest::newRow("Friday") << QDate(2023, 1, 6) << QStringLiteral("Cuma") << QStringLiteral("CUMA");
    QTest::newRow("Saturday") << QDate(2023, 1, 7) << QStringLiteral("Cumartesi") << QStringLiteral("CUMARTESİ");
    QTest::newRow("5 March 2008") << QDate(2008, 3, 5) << QStringLiteral("Çarşamba") << QStringLiteral("ÇARŞAMBA");
    QTest::newRow("empty date of 30.12.1899")
        << QDate(1899, 12, 30) << QStringLiteral("Cumartesi") << QStringLiteral("CUMARTESİ");
    QTest::newRow("invalid") << QDate() << QString() << QString();
}

void TestUtils::dayNameTr()
{
    QFETCH(QDate, date);
    QFETCH(QString, mixed);
    QFETCH(QString, upper);
    // The second argument is "mixed case".
    QCOMPARE(DayNameTr(date, true), mixed);
    // The upper-case form uses the dotted İ, as in PAZARTESİ, because it goes through the Turkish
    // rule rather than plain ASCII.
    QCOMPARE(DayNameTr(date, false), upper);
}

void TestUtils::monthNameTr_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("mixed");
    QTest::addColumn<QString>("upper");
    const char* const mixed[] = {"Ocak",   "Şubat",   "Mart",  "Nisan", "Mayıs", "Haziran",
                                 "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
    const char* const upper[] = {"OCAK",   "ŞUBAT",   "MART",  "NİSAN", "MAYIS", "HAZİRAN",
                                 "TEMMUZ", "AĞUSTOS", "EYLÜL", "EKİM",  "KASIM", "ARALIK"};
    for (int m = 1; m <= 12; ++m)
        QTest::addRow("%d", m) << m << QString::fromUtf8(mixed[m - 1]) << QString::fromUtf8(upper[m - 1]);
    // Any month outside 1 to 12, down to INT_MIN, gives empty text in both forms.
    QTest::newRow("0") << 0 << QString() << QString();
    QTest::newRow("13") << 13 << QString() << QString();
    QTest::newRow("-1") << -1 << QString() << QString();
    QTest::newRow("INT_MIN") << INT_MIN << QString() << QString();
}

void TestUtils::monthNameTr()
{
    QFETCH(int, month);
    QFETCH(QString, mixed);
    QFETCH(QString, upper);
    // The second argument is "upper case", the opposite sense of DayNameTr's.
    QCOMPARE(MonthNameTr(month, false), mixed);
    QCOMPARE(MonthNameTr(month, true), upper);
}

void TestUtils::monthOfDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("expected");
    QTest::newRow("March") << QDate(2008, 3, 5) << 3;
    QTest::newRow("January") << QDate(2023, 1, 1) << 1;
    QTest::newRow("December") << QDate(1899, 12, 30) << 12;
    QTest::newRow("invalid") << QDate() << -1;
    // QDate(2008, 2, 31) is invalid because February 2008 has 29 days, so it counts as an invalid
    // date and gives -1.
    QTest::newRow("31 February") << QDate(2008, 2, 31) << -1;
}

void TestUtils::monthOfDate()
{
    QFETCH(QDate, date);
    QFETCH(int, expected);
    QCOMPARE(MonthOfDate(date), expected);
    // Chains the two functions: a real month gives a name, while the -1 of an invalid date gives
    // empty text. MonthNameTr(MonthOfDate(d)) therefore never names a month for an invalid date.
    if (expected > 0)
        QVERIFY(!MonthNameTr(MonthOfDate(date), false).isEmpty());
    else
        QVERIFY(MonthNameTr(MonthOfDate(date), false).isEmpty());
}

void TestUtils::isValidDateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Accepted: day and month of one or two digits, a four-digit year, and after at least one
    // blank an optional hh:mm or hh:mm:ss, with blanks around the whole text allowed. "  .  .    "
    // is an empty masked date input and must fail. 29.02 passes in the leap year 2008 but not in
    // 2007. 24:00, minute or second 60, an hour alone, two-digit years, slashes and ISO order all
    // fail.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blank") << QStringLiteral("   ") << false;
    QTest::newRow("empty date input") << QStringLiteral("  .  .    ") << false;
    QTest::newRow("31.02.2008") << QStringLiteral("31.02.2008") << false;
    QTest::newRow("30.02.2008") << QStringLiteral("30.02.2008") << false;
    QTest::newRow("29.02.2008 leap") << QStringLiteral("29.02.2008") << true;
    QTest::newRow("29.02.2007") << QStringLiteral("29.02.2007") << false;
    QTest::newRow("05.03.2008") << QStringLiteral("05.03.2008") << true;
    QTest::newRow("31.12.1899") << QStringLiteral("30.12.1899") << true;
    QTest::newRow("with hh:mm") << QStringLiteral("05.03.2008 14:30") << true;
    QTest::newRow("with hh:mm:ss") << QStringLiteral("05.03.2008 14:30:59") << true;
    QTest::newRow("midnight") << QStringLiteral("05.03.2008 00:00") << true;
    QTest::newRow("two blanks before time") << QStringLiteral("05.03.2008  9:05") << true;
    QTest::newRow("24:00") << QStringLiteral("05.03.2008 24:00") << false;
    QTest::newRow("14:60") << QStringLiteral("05.03.2008 14:60") << false;
    QTest::newRow("14:30:60") << QStringLiteral("05.03.2008 14:30:60") << false;
    QTest::newRow("hour only") << QStringLiteral("05.03.2008 14") << false;
    QTest::newRow("time without blank") << QStringLiteral("05.03.200814:30") << false;
    QTest::newRow("single-digit day and month") << QStringLiteral("5.3.2008") << true;
    QTest::newRow("two-digit year") << QStringLiteral("05.03.08") << false;
    QTest::newRow("slashes") << QStringLiteral("05/03/2008") << false;
    QTest::newRow("ISO") << QStringLiteral("2008-03-05") << false;
    QTest::newRow("month 13") << QStringLiteral("05.13.2008") << false;
    QTest::newRow("day 0") << QStringLiteral("00.03.2008") << false;
    QTest::newRow("leading and trailing blanks") << QStringLiteral(" 05.03.2008 ") << true;
    QTest::newRow("trailing junk") << QStringLiteral("05.03.2008x") << false;
    QTest::newRow("word") << QStringLiteral("bugün") << false;
    QTest::newRow("time only") << QStringLiteral("14:30") << false;
}

void TestUtils::isValidDateTime()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // script.shown() lists the messages shown while script exists. Here the list must stay empty,
    // because a check must not talk to the user.
    Msg::Script script;
    QCOMPARE(IsValidDateTime(text), valid);
    QVERIFY(script.shown().isEmpty()); // never reports
}

using WidgetFactory = std::function<QWidget*()>;
// Lets a QTest data column hold a std::function, so each row builds a fresh widget when its test
// runs.
Q_DECLARE_METATYPE(WidgetFactory)

void TestUtils::focusHighlight_data()
{
    QTest::addColumn<WidgetFactory>("make");
    QTest::newRow("QLineEdit") << WidgetFactory([] { return new QLineEdit; });
    QTest::newRow("QPlainTextEdit") << WidgetFactory([] { return new QPlainTextEdit; });
    QTest::newRow("QTextEdit") << WidgetFactory([] { return new QTextEdit; });
    QTest::newRow("QComboBox") << WidgetFactory([] {
        auto* combo = new QComboBox;
        combo->addItem(QString());
        return combo;
    });
    QTest::newRow("editable QComboBox") << WidgetFactory([] {
        auto* combo = new QComboBox;
        combo->setEditable(true);
        return combo;
    });
    QTest::newRow("QDateEdit") << WidgetFactory([] {
        auto* edit = new QDateEdit;
        // At the minimum date the special value text " " is shown, so the field is blank and the
        // probe lands on background, not on digits.
        edit->setSpecialValueText(QStringLiteral(" "));
        edit->setDate(edit->minimumDate());
        return edit;
    });
    QTest::newRow("QDateTimeEdit") << WidgetFactory([] {
        auto* edit = new QDateTimeEdit;
        edit->setSpecialValueText(QStringLiteral(" "));
        edit->setDateTime(edit->minimumDateTime());
        return edit;
    });
    QTest::newRow("QSpinBox") << WidgetFactory([] {
        auto* spin = new QSpinBox;
        // A spin box starts at its minimum of 0, where the blank special value text is shown in
        // place of the number.
        spin->setSpecialValueText(QStringLiteral(" "));
        return spin;
    });
    QTest::newRow("QDoubleSpinBox") << WidgetFactory([] {
        auto* spin = new QDoubleSpinBox;
        spin->setSpecialValueText(QStringLiteral(" "));
        return spin;
    });
    QTest::newRow("QGroupBox") << WidgetFactory([] {
        auto* group = new QGroupBox(QStringLiteral("Durum"));
        auto* radio = new QRadioButton(QStringLiteral("Bekliyor"), group);
        // The radio button covers x 10–90 and y 20–40, leaving the probe at (150, 75) on the
        // group's own background.
        radio->setGeometry(10, 20, 80, 20);
        return group;
    });
    QTest::newRow("widget hosting a QButtonGroup") << WidgetFactory([] {
        auto* host = new QWidget;
        auto* buttons = new QButtonGroup(host);
        auto* radio = new QRadioButton(QStringLiteral("Evet"), host);
        radio->setGeometry(10, 10, 80, 20);
        buttons->addButton(radio);
        return host;
    });
    QTest::newRow("opted-in input") << WidgetFactory([] {
        auto* host = new QWidget;
        // The property opts a plain host in. Its child line edit fills the whole 200×100 area, so
        // the probe falls inside the edit.
        host->setProperty("kovanetInput", true);
        auto* edit = new QLineEdit(host);
        edit->setGeometry(0, 0, 200, 100);
        return host;
    });
}

void TestUtils::focusHighlight()
{
    QFETCH(WidgetFactory, make);
    std::unique_ptr<QWidget> control(make());
    // The fixed size sets the probes: (150, 75) for most widgets, and (66, 50) for a non-editable
    // combo box (200 / 3, 100 / 2).
    control->resize(200, 100);
    QVERIFY(IsHighlightableInput(control.get()));
    const bool plainCombo =
        qobject_cast<QComboBox*>(control.get()) && !static_cast<QComboBox*>(control.get())->isEditable();
    auto probeOf = [&](const QImage& image) {
        return plainCombo ? QPoint(image.width() / 3, image.height() / 2)
                          : QPoint(image.width() * 3 / 4, image.height() * 3 / 4);
    };
    const QImage plain = control->grab().toImage();
    // Before highlighting, the probe must not be yellow, so a yellow pixel later can only come
    // from FocusHighlight.
    QVERIFY(!isYellowish(plain.pixel(probeOf(plain))));

    FocusHighlight(QColor(255, 255, 0), QColor(0, 0, 0), control.get());
    const QPalette palette = control->palette();
    // Fields are coloured through Base and Text.
    const bool fieldColoured = palette.color(QPalette::Active, QPalette::Base) == QColor(255, 255, 0) &&
                               palette.color(QPalette::Active, QPalette::Text) == QColor(0, 0, 0);
    // Containers are coloured through Window and WindowText, which need autoFillBackground to
    // paint. Either way passes.
    const bool windowColoured = palette.color(QPalette::Active, QPalette::Window) == QColor(255, 255, 0) &&
                                palette.color(QPalette::Active, QPalette::WindowText) == QColor(0, 0, 0) &&
                                control->autoFillBackground();
    QVERIFY(fieldColoured || windowColoured);
    // The widget is never shown, so it is not in an active window and Qt paints it with the
    // Inactive group. The grabbed pixel below is yellow only if that group is coloured too.
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::Base) == QColor(255, 255, 0) ||
                 palette.color(QPalette::Inactive, QPalette::Window) == QColor(255, 255, 0),
             true);

    // The colour shows in the Fusion style: the middle of the control (away from
    // text and frames) is painted yellow.
    const QImage image = control->grab().toImage();
    const QRgb pixel = image.pixel(probeOf(image));
    QVERIFY2(isYellowish(pixel), qPrintable(QColor(pixel).name()));
}

void TestUtils::focusHighlightBackToWhite()
{
    QLineEdit edit;
    edit.resize(200, 30);
    FocusHighlight(QColor(255, 255, 0), Qt::black, &edit);
    // A second call must fully replace the first colours. Pixel (150, 15) lies in the empty right
    // half of the 200×30 edit.
    FocusHighlight(QColor(255, 255, 255), Qt::black, &edit);
    QCOMPARE(edit.palette().color(QPalette::Active, QPalette::Base), QColor(255, 255, 255));
    QCOMPARE(edit.palette().color(QPalette::Active, QPalette::Text), QColor(0, 0, 0));
    const QImage image = edit.grab().toImage();
    QCOMPARE(QColor(image.pixel(150, 15)), QColor(255, 255, 255));

    QGroupBox group(QStringLiteral("Seçenek"));
    group.resize(200, 100);
    FocusHighlight(QColor(255, 255, 0), Qt::black, &group);
    // For a group box the white goes back through Window, the role it was coloured through.
    FocusHighlight(QColor(255, 255, 255), Qt::black, &group);
    QCOMPARE(group.palette().color(QPalette::Active, QPalette::Window), QColor(255, 255, 255));
}

void TestUtils::focusHighlightLeavesOtherKinds_data()
{
    QTest::addColumn<WidgetFactory>("make");
    QTest::newRow("QLabel") << WidgetFactory([] { return new QLabel(QStringLiteral("Adı")); });
    QTest::newRow("QPushButton") << WidgetFactory([] { return new QPushButton(QStringLiteral("Kaydet")); });
    QTest::newRow("QCheckBox") << WidgetFactory([] { return new QCheckBox(QStringLiteral("Garanti")); });
    QTest::newRow("plain QWidget") << WidgetFactory([] { return new QWidget; });
    QTest::newRow("opted out") << WidgetFactory([] {
        auto* w = new QWidget;
        w->setProperty("kovanetInput", false);
        return w;
    });
    // An input inside a plain layout does not make its parent an input, unlike the opted-in host
    // above.
    QTest::newRow("widget with a plain layout of inputs") << WidgetFactory([] {
        auto* w = new QWidget;
        auto* layout = new QVBoxLayout(w);
        layout->addWidget(new QLineEdit);
        return w;
    });
}

void TestUtils::focusHighlightLeavesOtherKinds()
{
    QFETCH(WidgetFactory, make);
    std::unique_ptr<QWidget> control(make());
    QVERIFY(!IsHighlightableInput(control.get()));
    const QPalette before = control->palette();
    const bool autoFill = control->autoFillBackground();
    FocusHighlight(QColor(255, 255, 0), QColor(0, 0, 0), control.get());
    QVERIFY(control->palette() == before);
    // WA_SetPalette stays unset, so FocusHighlight did not call setPalette at all, not even with
    // an identical palette.
    QVERIFY(!control->testAttribute(Qt::WA_SetPalette));
    QCOMPARE(control->autoFillBackground(), autoFill);

    // A null widget must be ignored.
    FocusHighlight(QColor(255, 255, 0), QColor(0, 0, 0), nullptr); // no crash
}

void TestUtils::typeTripleZero()
{
    // TypeTripleZero types into whichever widget has the focus. The window must therefore be shown
    // and active, and the second line edit checks that no key reaches a widget without the focus.
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* edit = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(other);
    layout->addWidget(edit);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    edit->setText(QStringLiteral("12"));
    // Puts the cursor at the end without selecting, so the zeros are appended ("12" becomes
    // "12000") rather than replacing selected text.
    edit->end(false);

    KeyRecorder recorder;
    // Installed after setup, so only the three typed zeros are counted: 3 presses, 3 releases,
    // text "000".
    edit->installEventFilter(&recorder);
    TypeTripleZero();
    QCOMPARE(edit->text(), QStringLiteral("12000"));
    QCOMPARE(other->text(), QString());
    QCOMPARE(recorder.presses, 3);
    QCOMPARE(recorder.releases, 3);
    QCOMPARE(recorder.texts, QStringLiteral("000"));
}

void TestUtils::typeTripleZeroIntoSpinBox()
{
    QWidget window;
    auto* spin = new QDoubleSpinBox(&window);
    // No decimals and a range up to 1e9, so 5000 fits and the text shows no fraction: "5" plus
    // "000" gives "5000".
    spin->setRange(0, 1e9);
    spin->setDecimals(0);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(spin);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());
    spin->setValue(5);
    // The cursor is moved through the spin box's own line edit, where the typing goes.
    spin->findChild<QLineEdit*>()->end(false);
    TypeTripleZero();
    QCOMPARE(spin->text(), QStringLiteral("5000"));
}

void TestUtils::typeTripleZeroWithoutFocus()
{
    // Nothing has the focus: nothing happens, nothing crashes.
    QWidget* focus = QApplication::focusWidget();
    // There may be no focus widget at all when this test runs, hence the check.
    if (focus)
        focus->clearFocus();
    TypeTripleZero();
}

void TestUtils::reportFilePathPresent()
{
    const QString dir = ExeDir() + QStringLiteral("/Raporlar");
    QVERIFY(QDir().mkpath(dir));
    // The file name carries the process id, so two runs at once do not share a file.
    const QString name = QStringLiteral("tst_utils_%1").arg(QCoreApplication::applicationPid());
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".fr3");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html></html>");
    }
    Msg::Script script;
    const QString found = ReportFilePath(name);
    // Removed before the checks, because a failing QCOMPARE returns from the test and would leave
    // the file behind.
    QFile::remove(path);
    QCOMPARE(found, ExeDir() + QStringLiteral("/Raporlar/") + name + QStringLiteral(".fr3"));
    QVERIFY(script.shown().isEmpty());
}

void TestUtils::reportFilePathMissing()
{
    Msg::Script script;
    // A report that is not found gives an empty path and exactly one warning box, with an OK
    // button only.
    const QString found = ReportFilePath(QStringLiteral("yok_boyle_bir_rapor"));
    QVERIFY(found.isEmpty());
    QCOMPARE(script.shown().size(), 1);
    const Msg::Shown& box = script.shown().first();
    QCOMPARE(box.text, QStringLiteral("Rapor Dosyası Bulunamıyor.."));
    QCOMPARE(box.caption, QStringLiteral(".:: ! ::."));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

QTEST_MAIN(TestUtils)
#include "tst_utils.moc"
