// The main window: its sections and items, the shortcuts, the windows they ask
// for, the close question with its placement and disconnection, the typed
// characters, the maker's links and the about box.
#include "app/anaform.h"
#include "app/hakkindaform.h"
#include "app/navbar.h"
#include "app/windows.h"
#include "common/core/inifile.h"
#include "common/core/utils.h"
#include "common/core/version.h"
#include "common/ui/messages.h"
#include "common/ui/placement.h"
#include "data/dm.h"
#include "fixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// The text of the last item in every section, used to find that item and to leave it out.
const QString kExit = QStringLiteral("ÇIKIŞ");
// The close question's exact text, compared in checkCloseQuestion.
const QString kCloseQuestion = QStringLiteral("Programdan Çıkmak İstediğinizden Eminmisiniz ?");

// Matches the text exactly among the section's items. Returns nullptr when none matches, which the
// callers check.
QToolButton* findItem(TAnaForm& form, int section, const QString& text)
{
    for (QToolButton* b : form.BarMenu->Items(section))
        if (b->text() == text)
            return b;
    return nullptr;
}

// Records the key texts that reach a control.
class KeyProbe : public QObject
{
public:
    QStringList texts;

protected:
    // Returns the base result, so the event goes on to the control; the probe only notes the text
    // as it reaches the control.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            texts << static_cast<QKeyEvent*>(e)->text();
        return QObject::eventFilter(watched, e);
    }
};

// A stand-in window that counts its instances and notes its state when shown.
class DenemeForm : public QDialog
{
public:
    // Shared by every instance and reset by the test that uses them, so it can tell that each
    // opening made and destroyed a window of its own.
    static inline int created = 0;
    static inline int destroyed = 0;
    QLineEdit* Edit;

    explicit DenemeForm(QWidget* parent) : QDialog(parent)
    {
        ++created;
        // Owned by the dialog. Its text is read when the window is shown, to see whether a new
        // window starts empty.
        Edit = new QLineEdit(this);
    }
    ~DenemeForm() override { ++destroyed; }
};

} // namespace

class TestAnaForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sectionsInOrder();
    void itemsInOrder_data();
    void itemsInOrder();
    void hints_data();
    void hints();
    void oneSectionOpenAtATime_data();
    void oneSectionOpenAtATime();
    void keyboardInTheBar();
    void enterOnSectionCaption_data();
    void enterOnSectionCaption();

    void itemOpensWindow_data();
    void itemOpensWindow();
    void shortcutOpensWindow_data();
    void shortcutOpensWindow();
    void resultListOnlyThroughCtrlN();
    void shortcutsWaitWhileAWindowIsOpen();
    void windowNotReadyShowsNote();
    void reopeningStartsAfresh();

    void captionSetWhenShown();
    void typedCharactersUpperCased_data();
    void typedCharactersUpperCased();

    void closeNoKeepsRunning_data();
    void closeNoKeepsRunning();
    void closeYesSavesDisconnectsAndEnds_data();
    void closeYesSavesDisconnectsAndEnds();
    void firstTimeMaximisedThenStoredPlacement();

    void makerLinks_data();
    void makerLinks();
    void aboutBoxFromItem();
    void aboutBoxLinksAndClose_data();
    void aboutBoxLinksAndClose();
    void aboutTextScrolls();

private:
    // Shows the form and makes it the active window, as a user would see it.
    void showActive(TAnaForm& form);
    void clickItem(TAnaForm& form, int section, const QString& text);
    // Checks the note that each of these windows showed if it is not there yet.
    void expectNotReadyNotes(const QStringList& windows);

    // Set up in init and torn down in cleanup for every test function; the tests check the message
    // boxes shown through it.
    Fixture fx;
    QStringList opened_;               // class names asked for, in order
    QList<QPointer<QDialog>> windows_; // the windows that were really shown
    // Every address handed to UrlOpener, in order.
    QList<QUrl> urls_;
    // What UrlOpener answers; false plays a system that cannot open the address.
    bool urlResult_ = true;
};

// Runs once before every test, so the engine and the settings folder are set before any database
// work.
void TestAnaForm::initTestCase()
{
    PrepareTestEnvironment();
}

// Every test starts with nothing recorded and with addresses that open.
void TestAnaForm::init()
{
    fx.setUp();
    opened_.clear();
    windows_.clear();
    urls_.clear();
    urlResult_ = true;
    // Each window that is really shown closes itself once its modal loop runs.
    OnWindowOpened = [this](const QString& name, QDialog* window) {
        opened_ << name;
        windows_ << window;
        // window is null when the name has no window; only the name and the null pointer are
        // recorded then.
        if (window)
            QTimer::singleShot(0, window, [window] {
                // The timer fires inside the window's modal loop. The check confirms the window
                // was shown modally, and reject ends that loop so the opening call returns to the
                // test.
                QVERIFY(QApplication::activeModalWidget() == window);
                window->reject();
            });
    };
    // Opening an address only records it and answers urlResult_.
    UrlOpener = [this](const QUrl& url) {
        urls_ << url;
        return urlResult_;
    };
}

void TestAnaForm::cleanup()
{
    // The hooks are cleared so no later code calls into this test's lists.
    OnWindowOpened = nullptr;
    UrlOpener = nullptr;
    // Leaves the default of ending the application when its last window closes, for the next test.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    fx.tearDown();
}

// Each listed window that WindowAvailable reports missing left one note when it was opened, so one
// note is checked per such name, in opening order.
void TestAnaForm::expectNotReadyNotes(const QStringList& windows)
{
    for (const QString& window : windows)
        if (!WindowAvailable(window))
            fx.expectBox(WindowNotReadyText(), ".:: :) ::.", QMessageBox::Information);
}

void TestAnaForm::showActive(TAnaForm& form)
{
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

// The section is opened by clicking its caption first, because items of closed sections are
// hidden. The item must be visible before it is clicked.
void TestAnaForm::clickItem(TAnaForm& form, int section, const QString& text)
{
    QTest::mouseClick(form.BarMenu->SectionButton(section), Qt::LeftButton);
    QCOMPARE(form.BarMenu->OpenedSection(), section);
    QToolButton* item = findItem(form, section, text);
    QVERIFY2(item, qPrintable(text));
    QVERIFY(item->isVisible());
    QTest::mouseClick(item, Qt::LeftButton);
}

// --- sections and items ------------------------------------------------------

void TestAnaForm::sectionsInOrder()
{
    // The form is never shown here: captions and names are set when it is made.
    TAnaForm form;
    QStringList captions;
    for (int i = 0; i < form.BarMenu->SectionCount(); ++i)
        captions << form.BarMenu->SectionCaption(i);
    QCOMPARE(captions, QStringList({QStringLiteral("İŞLEMLER"), QStringLiteral("RAPORLAR"), QStringLiteral("SERVİS"),
                                    QStringLiteral("Bemara")}));
    QCOMPARE(form.BarMenu->objectName(), QStringLiteral("BarMenu"));
    QCOMPARE(form.BaslikBand->text(), QStringLiteral("Servis Takip"));
}

void TestAnaForm::itemsInOrder_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("İŞLEMLER") << 0
                              << QStringList({QStringLiteral("Servis İşlemleri"), QStringLiteral("Cari Kartı Tanımı"),
                                              QStringLiteral("Servis Elemanı Tanımı"),
                                              QStringLiteral("Sorun Tanımlama"), QStringLiteral("Servis İstek Formu"),
                                              kExit});
    QTest::newRow("RAPORLAR") << 1
                              << QStringList({QStringLiteral("Personel Raporları"), QStringLiteral("Müşteri Raporları"),
                                              QStringLiteral("En Çok Oluşan Sorunlar"), kExit});
    QTest::newRow("SERVİS") << 2
                            << QStringList({QStringLiteral("Yedekleme"), QStringLiteral("Cari Kodu Değiştirme"),
                                            QStringLiteral("Firma Bilgileri"), kExit});
    QTest::newRow("Bemara") << 3
                            << QStringList({QStringLiteral("Bemara Hakkında"), QStringLiteral("Bemara Web Sitesi"),
                                            QStringLiteral("Bemara'a E-Mail"), kExit});
}

void TestAnaForm::itemsInOrder()
{
    QFETCH(int, section);
    QFETCH(QStringList, items);
    TAnaForm form;
    QStringList texts;
    // Every item needs an icon; the failure message names the item.
    for (QToolButton* b : form.BarMenu->Items(section)) {
        texts << b->text();
        QVERIFY2(!b->icon().isNull(), qPrintable(b->text()));
    }
    QCOMPARE(texts, items);
}

void TestAnaForm::hints_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("hint");
    QTest::newRow("Servis İşlemleri") << 0 << QStringLiteral("Servis İşlemleri") << QStringLiteral("CTRL-S");
    QTest::newRow("Cari Kartı Tanımı") << 0 << QStringLiteral("Cari Kartı Tanımı") << QStringLiteral("CTRL-K");
    QTest::newRow("Servis Elemanı Tanımı") << 0 << QStringLiteral("Servis Elemanı Tanımı") << QStringLiteral("CTRL-E");
    QTest::newRow("Sorun Tanımlama") << 0 << QStringLiteral("Sorun Tanımlama") << QStringLiteral("CTRL-O");
    QTest::newRow("Servis İstek Formu") << 0 << QStringLiteral("Servis İstek Formu") << QStringLiteral("CTRL-F");
    // Items without a shortcut have no tooltip at all.
    QTest::newRow("ÇIKIŞ") << 0 << kExit << QString();
    QTest::newRow("Personel Raporları") << 1 << QStringLiteral("Personel Raporları") << QString();
    QTest::newRow("Yedekleme") << 2 << QStringLiteral("Yedekleme") << QString();
    QTest::newRow("Bemara Hakkında") << 3 << QStringLiteral("Bemara Hakkında") << QString();
}

void TestAnaForm::hints()
{
    QFETCH(int, section);
    QFETCH(QString, item);
    QFETCH(QString, hint);
    TAnaForm form;
    QToolButton* b = findItem(form, section, item);
    QVERIFY(b);
    QCOMPARE(b->toolTip(), hint);
}

void TestAnaForm::oneSectionOpenAtATime_data()
{
    // One row per section, 0 to 3, named by its number.
    QTest::addColumn<int>("section");
    for (int i = 0; i < 4; ++i)
        QTest::addRow("%d", i) << i;
}

void TestAnaForm::oneSectionOpenAtATime()
{
    QFETCH(int, section);
    TAnaForm form;
    showActive(form);
    // The first section is open when the window is first shown.
    QCOMPARE(form.BarMenu->OpenedSection(), 0);
    QTest::mouseClick(form.BarMenu->SectionButton(section), Qt::LeftButton);
    QCOMPARE(form.BarMenu->OpenedSection(), section);
    // Every caption stays visible; only the opened section's items are shown.
    for (int i = 0; i < form.BarMenu->SectionCount(); ++i) {
        QVERIFY(form.BarMenu->SectionButton(i)->isVisible());
        for (QToolButton* b : form.BarMenu->Items(i))
            QCOMPARE(b->isVisible(), i == section);
    }
}

void TestAnaForm::keyboardInTheBar()
{
    TAnaForm form;
    showActive(form);
    const QList<QToolButton*> items = form.BarMenu->Items(0);
    // The keyboard starts on the first item of the open section.
    QCOMPARE(QApplication::focusWidget(), items[0]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), items[1]);
    // From the second item, the first Up reaches items[0] and the second one goes round to the
    // last item.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), items.last()); // round to ÇIKIŞ
    // Down from the last item goes round to items[0], and a second Down reaches items[1].
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), items[1]);
    // Return acts on the focused item, items[1], which opens TCariForm.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(opened_, QStringList{QStringLiteral("TCariForm")});
    // Back in the main window, the keyboard is where it was; opening another
    // section with the mouse takes it along.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), items[1]);
    QTest::mouseClick(form.BarMenu->SectionButton(TAnaForm::Raporlar), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form.BarMenu->Items(TAnaForm::Raporlar).first());
    // Keypad Enter acts like Return.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(opened_.last(), QStringLiteral("TPerRapForm"));
    // Either of the two windows may not be ready; each such one left a note that must be checked.
    expectNotReadyNotes(opened_);
}

void TestAnaForm::enterOnSectionCaption_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Return on each caption, plus keypad Enter once on the second.
    for (int i = 0; i < 4; ++i)
        QTest::addRow("Return on %d", i) << i << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::addRow("keypad Enter on 1") << 1 << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TestAnaForm::enterOnSectionCaption()
{
    QFETCH(int, section);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    TAnaForm form;
    showActive(form);
    QPushButton* caption = form.BarMenu->SectionButton(section);
    // The tab reason gives the caption focus as the keyboard would.
    caption->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), caption);
    QTest::keyClick(caption, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The section opens (the first one is open already) and the keyboard goes
    // to its first item; nothing is opened yet.
    QCOMPARE(form.BarMenu->OpenedSection(), section);
    QCOMPARE(QApplication::focusWidget(), form.BarMenu->Items(section).first());
    for (int i = 0; i < form.BarMenu->SectionCount(); ++i)
        for (QToolButton* b : form.BarMenu->Items(i))
            QCOMPARE(b->isVisible(), i == section);
    QVERIFY(opened_.isEmpty());
}

// --- opening windows -----------------------------------------------------------

void TestAnaForm::itemOpensWindow_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window");
    QTest::newRow("Servis İşlemleri") << 0 << QStringLiteral("Servis İşlemleri") << QStringLiteral("TServisForm");
    QTest::newRow("Cari Kartı Tanımı") << 0 << QStringLiteral("Cari Kartı Tanımı") << QStringLiteral("TCariForm");
    QTest::newRow("Servis Elemanı Tanımı")
        << 0 << QStringLiteral("Servis Elemanı Tanımı") << QStringLiteral("TElemanForm");
    QTest::newRow("Sorun Tanımlama") << 0 << QStringLiteral("Sorun Tanımlama") << QStringLiteral("TSorunForm");
    QTest::newRow("Servis İstek Formu") << 0 << QStringLiteral("Servis İstek Formu") << QStringLiteral("TSIstekForm");
    QTest::newRow("Personel Raporları") << 1 << QStringLiteral("Personel Raporları") << QStringLiteral("TPerRapForm");
    QTest::newRow("Müşteri Raporları") << 1 << QStringLiteral("Müşteri Raporları") << QStringLiteral("TMusRapForm");
    QTest::newRow("En Çok Oluşan Sorunlar")
        << 1 << QStringLiteral("En Çok Oluşan Sorunlar") << QStringLiteral("TEncokSorunForm");
    QTest::newRow("Yedekleme") << 2 << QStringLiteral("Yedekleme") << QStringLiteral("TYedekForm");
    QTest::newRow("Cari Kodu Değiştirme")
        << 2 << QStringLiteral("Cari Kodu Değiştirme") << QStringLiteral("TCariKodForm");
    QTest::newRow("Firma Bilgileri") << 2 << QStringLiteral("Firma Bilgileri") << QStringLiteral("TFirmaForm");
    QTest::newRow("Bemara Hakkında") << 3 << QStringLiteral("Bemara Hakkında") << QStringLiteral("THakkindaForm");
}

void TestAnaForm::itemOpensWindow()
{
    QFETCH(int, section);
    QFETCH(QString, item);
    QFETCH(QString, window);
    TAnaForm form;
    showActive(form);
    clickItem(form, section, item);
    // Exactly one opening, of the window that belongs to the item.
    QCOMPARE(opened_, QStringList{window});
    // A window that exists was shown, closed and destroyed; one that does not
    // yet shows the note instead.
    QVERIFY(windows_.first().isNull());
    if (WindowAvailable(window))
        QCOMPARE(fx.uncheckedBoxes(), 0);
    else
        fx.expectBox(WindowNotReadyText(), ".:: :) ::.", QMessageBox::Information);
    QVERIFY(form.isVisible());
    // Opening a window leaves the main window shown and the database connected.
    QVERIFY(DM->TeknikDB->Connected());
}

void TestAnaForm::shortcutOpensWindow_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("window");
    QTest::newRow("Ctrl+S") << QStringLiteral("ServisIslemi") << int(Qt::Key_S) << QStringLiteral("TServisForm");
    QTest::newRow("Ctrl+K") << QStringLiteral("CariKart") << int(Qt::Key_K) << QStringLiteral("TCariForm");
    QTest::newRow("Ctrl+E") << QStringLiteral("ServisElemani") << int(Qt::Key_E) << QStringLiteral("TElemanForm");
    QTest::newRow("Ctrl+O") << QStringLiteral("SorunTan") << int(Qt::Key_O) << QStringLiteral("TSorunForm");
    QTest::newRow("Ctrl+N") << QStringLiteral("SonucTan") << int(Qt::Key_N) << QStringLiteral("TSonucForm");
    QTest::newRow("Ctrl+F") << QStringLiteral("ServisFormu") << int(Qt::Key_F) << QStringLiteral("TSIstekForm");
}

void TestAnaForm::shortcutOpensWindow()
{
    QFETCH(QString, action);
    QFETCH(int, key);
    QFETCH(QString, window);
    TAnaForm form;
    auto* a = form.ActionManager1->findChild<QAction*>(action);
    QVERIFY(a);
    // The action's shortcut is Ctrl plus the row's letter.
    QCOMPARE(a->shortcut(), QKeySequence(Qt::CTRL | Qt::Key(key)));
    showActive(form);
    // Whatever section is open, and with the focus on any item.
    QTest::mouseClick(form.BarMenu->SectionButton(2), Qt::LeftButton);
    // The key goes to the form itself, not to a focused item.
    QTest::keyClick(&form, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(opened_, QStringList{window});
    // The same key without Ctrl opens nothing.
    QTest::keyClick(&form, Qt::Key(key));
    QCOMPARE(opened_, QStringList{window});
    // Six actions in all, one for each row of the data.
    QCOMPARE(form.ActionManager1->findChildren<QAction*>().size(), 6);
}

void TestAnaForm::resultListOnlyThroughCtrlN()
{
    TAnaForm form;
    showActive(form);
    // Every item that opens a window: none of them is the result list.
    for (int s = 0; s < form.BarMenu->SectionCount(); ++s) {
        // Each section is opened in code before its items are clicked.
        form.BarMenu->OpenSection(s);
        // Leaves out ÇIKIŞ and the last section's other items. That leaves the eleven windows of
        // the first three sections: five, three and three.
        for (QToolButton* b : form.BarMenu->Items(s))
            if (b->text() != kExit && !b->text().startsWith(QStringLiteral("Bemara ")) &&
                b->text() != QStringLiteral("Bemara'a E-Mail"))
                b->click();
    }
    QCOMPARE(opened_.size(), 11);
    QVERIFY(!opened_.contains(QStringLiteral("TSonucForm")));
    expectNotReadyNotes(opened_);
    // The main window is active again once the last window has closed.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Only this shortcut reaches TSonucForm.
    QTest::keyClick(&form, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(opened_.last(), QStringLiteral("TSonucForm"));
}

void TestAnaForm::shortcutsWaitWhileAWindowIsOpen()
{
    // While a window opened from the main window is open, the main window's
    // shortcuts do not act.
    RegisterWindow(QStringLiteral("TDenemeForm"), [](QWidget* parent) { return new DenemeForm(parent); });
    TAnaForm form;
    showActive(form);
    OnWindowOpened = [this, &form](const QString& name, QDialog* window) {
        opened_ << name;
        if (!window)
            return;
        // Inside the modal loop, Ctrl+S is sent both to the open window and to the main window.
        // opened_ must still hold only TDenemeForm, so neither key opened TServisForm.
        QTimer::singleShot(0, window, [window, &form] {
            QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
            QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
            window->reject();
        });
    };
    OpenWindow(QStringLiteral("TDenemeForm"), &form);
    // Registering nullptr removes the test window again.
    RegisterWindow(QStringLiteral("TDenemeForm"), nullptr);
    QCOMPARE(opened_, QStringList{QStringLiteral("TDenemeForm")});
}

void TestAnaForm::windowNotReadyShowsNote()
{
    // No window is registered under this name.
    QVERIFY(!WindowAvailable(QStringLiteral("TOlmayanForm")));
    OpenWindow(QStringLiteral("TOlmayanForm"), nullptr);
    QCOMPARE(opened_, QStringList{QStringLiteral("TOlmayanForm")});
    QVERIFY(windows_.first().isNull());
    // Exactly one box, with only an OK button.
    QCOMPARE(fx.uncheckedBoxes(), 1);
    QCOMPARE(fx.boxes().shown().constLast().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    fx.expectBox("Bu bölüm henüz hazırlanıyor.", ".:: :) ::.", QMessageBox::Information);
}

void TestAnaForm::reopeningStartsAfresh()
{
    RegisterWindow(QStringLiteral("TDenemeForm"), [](QWidget* parent) { return new DenemeForm(parent); });
    // Reset because earlier tests may have made windows of this type too.
    DenemeForm::created = 0;
    DenemeForm::destroyed = 0;
    TAnaForm form;
    showActive(form);
    QStringList textsAtShow;
    QList<QWidget*> parents;
    OnWindowOpened = [&](const QString& name, QDialog* window) {
        opened_ << name;
        auto* w = dynamic_cast<DenemeForm*>(window);
        QVERIFY(w);
        parents << w->parentWidget();
        // At show, the edit's text is recorded, then changed, and the window is accepted. A new
        // instance each time means the next show records an empty text again.
        QTimer::singleShot(0, w, [w, &textsAtShow] {
            QVERIFY(QApplication::activeModalWidget() == w);
            textsAtShow << w->Edit->text();
            w->Edit->setText(QStringLiteral("YAZILDI"));
            w->accept();
        });
    };
    for (int i = 0; i < 3; ++i) {
        OpenWindow(QStringLiteral("TDenemeForm"), &form);
        // When OpenWindow returns, its window has been made and destroyed, so both counts rise by
        // one per opening.
        QCOMPARE(DenemeForm::created, i + 1);
        QCOMPARE(DenemeForm::destroyed, i + 1);
    }
    RegisterWindow(QStringLiteral("TDenemeForm"), nullptr);
    QVERIFY(!WindowAvailable(QStringLiteral("TDenemeForm")));
    QCOMPARE(textsAtShow, QStringList({QString(), QString(), QString()}));
    // Each window's parent was the form passed to OpenWindow.
    QCOMPARE(parents, QList<QWidget*>({&form, &form, &form}));
    // No window is left behind as a child of the form.
    QVERIFY(form.findChildren<DenemeForm*>().isEmpty());
}

// --- caption and keyboard ------------------------------------------------------

void TestAnaForm::captionSetWhenShown()
{
    SetApplicationCaption(QStringLiteral("önceki"));
    TAnaForm form;
    // Making the form alone leaves the caption unchanged; showing it sets the caption.
    QCOMPARE(ApplicationCaption(), QStringLiteral("önceki"));
    showActive(form);
    const QString expected =
        QStringLiteral("Bemara Yazılım Teknik Servis Takibi - Sürüm (") + VersionText() + QStringLiteral(") -");
    QCOMPARE(ApplicationCaption(), expected);
    QCOMPARE(form.windowTitle(), expected);
}

void TestAnaForm::typedCharactersUpperCased_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("received");
    // Turkish casing: dotted i becomes İ, and dotless ı becomes I.
    QTest::newRow("i") << QStringLiteral("i") << QStringLiteral("İ");
    QTest::newRow("ı") << QStringLiteral("ı") << QStringLiteral("I");
    QTest::newRow("ş") << QStringLiteral("ş") << QStringLiteral("Ş");
    QTest::newRow("a") << QStringLiteral("a") << QStringLiteral("A");
    // Upper-case letters and digits pass through unchanged.
    QTest::newRow("Ü unchanged") << QStringLiteral("Ü") << QStringLiteral("Ü");
    QTest::newRow("digit") << QStringLiteral("7") << QStringLiteral("7");
}

void TestAnaForm::typedCharactersUpperCased()
{
    QFETCH(QString, typed);
    QFETCH(QString, received);
    TAnaForm form;
    showActive(form);
    QToolButton* item = form.BarMenu->Items(0).first();
    item->setFocus();
    KeyProbe probe;
    item->installEventFilter(&probe);
    // Key code 0 with only a text, so the result depends on the text alone and not on a keyboard
    // layout.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
    QApplication::sendEvent(item, &press);
    QCOMPARE(probe.texts, QStringList{received});
    // A key typed into another window is not the main window's business.
    QDialog other;
    auto* edit = new QLineEdit(&other);
    KeyProbe otherProbe;
    edit->installEventFilter(&otherProbe);
    QKeyEvent otherPress(QEvent::KeyPress, 0, Qt::NoModifier, typed);
    QApplication::sendEvent(edit, &otherPress);
    QCOMPARE(otherProbe.texts, QStringList{typed});
}

// --- closing -------------------------------------------------------------------

namespace {

// The first four values equal the section numbers 0 to 3; closeBy passes them straight to
// OpenSection and findItem.
enum CloseWay { ExitIslemler, ExitRaporlar, ExitServis, ExitBemara, TitleBar, AltF4 };

void addCloseWays()
{
    QTest::addColumn<int>("way");
    QTest::newRow("ÇIKIŞ in İŞLEMLER") << int(ExitIslemler);
    QTest::newRow("ÇIKIŞ in RAPORLAR") << int(ExitRaporlar);
    QTest::newRow("ÇIKIŞ in SERVİS") << int(ExitServis);
    QTest::newRow("ÇIKIŞ in Bemara") << int(ExitBemara);
    QTest::newRow("title bar") << int(TitleBar);
    QTest::newRow("Alt+F4") << int(AltF4);
}

void closeBy(TAnaForm& form, int way)
{
    // Ways 0 to 3 click ÇIKIŞ in the section of that number.
    if (way <= ExitBemara) {
        form.BarMenu->OpenSection(way);
        QToolButton* item = findItem(form, way, kExit);
        QVERIFY(item);
        QTest::mouseClick(item, Qt::LeftButton);
    } else if (way == TitleBar) {
        // The window system's close request, as the title bar's button sends it.
        form.windowHandle()->close();
    } else {
        // Alt+F4 is sent to the form as a key click.
        QTest::keyClick(&form, Qt::Key_F4, Qt::AltModifier);
    }
}

// Runs the program's message loop, does the step inside it and returns the
// loop's exit code: 0 when the program asked to end, 99 when it did not.
int runUntilQuit(const std::function<void()>& step)
{
    // Only the program's own request ends the loop here, not the closing of
    // its last window.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The step runs once exec below has started, so the question box it brings up and the request
    // to end both happen inside the loop.
    QTimer::singleShot(0, qApp, step);
    QTimer guard;
    guard.setSingleShot(true);
    // If nothing ends the loop within ten seconds, it is ended with 99. A program that keeps
    // running then fails the comparison instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    const int rc = QApplication::exec();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    return rc;
}

void checkCloseQuestion(Fixture& fx)
{
    // Exactly one box not yet checked, with Yes and No.
    QCOMPARE(fx.uncheckedBoxes(), 1);
    QCOMPARE(fx.boxes().shown().constLast().buttons, QMessageBox::Yes | QMessageBox::No);
    fx.expectBox(kCloseQuestion, ".::?::.", QMessageBox::Question);
}

} // namespace

void TestAnaForm::closeNoKeepsRunning_data()
{
    addCloseWays();
}

void TestAnaForm::closeNoKeepsRunning()
{
    QFETCH(int, way);
    TAnaForm form;
    showActive(form);
    // The close question is answered No.
    fx.answer(QMessageBox::No);
    closeBy(form, way);
    checkCloseQuestion(fx);
    QVERIFY(form.isVisible());
    QVERIFY(DM->TeknikDB->Connected());
    // Answering No writes no placement to the settings file.
    QVERIFY(!IniFile(SettingsFilePath()).sectionExists(TAnaForm::PlacementSection()));
    // The connection still works.
    DM->ElamanTB->Open();
    QVERIFY(DM->ElamanTB->Active());
    DM->ElamanTB->Close();
}

void TestAnaForm::closeYesSavesDisconnectsAndEnds_data()
{
    addCloseWays();
}

void TestAnaForm::closeYesSavesDisconnectsAndEnds()
{
    QFETCH(int, way);
    TAnaForm form;
    showActive(form);
    // The form is made normal first, so setGeometry applies to a normal window and NormPos later
    // holds that rectangle.
    form.showNormal();
    const QRect normal(110, 120, 700, 500);
    form.setGeometry(normal);
    // Retried until the window system has applied the geometry.
    QTRY_COMPARE(form.geometry(), normal);
    // An unsaved statement's work is committed by the disconnection.
    DM->CariKodQR->SetSQL(QStringLiteral("INSERT INTO SORUN (SORUN) VALUES ('EKRAN YOK')"));
    DM->CariKodQR->ExecSQL();

    fx.answer(QMessageBox::Yes);
    // 0 shows that the program itself asked the loop to end.
    QCOMPARE(runUntilQuit([&form, way] { closeBy(form, way); }), 0);

    checkCloseQuestion(fx);
    QVERIFY(!form.isVisible());
    QVERIFY(!DM->TeknikDB->Connected());
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT COUNT(*) FROM SORUN WHERE SORUN = 'EKRAN YOK'")).toInt(), 1);

    IniFile ini(SettingsFilePath());
    const QString section = TAnaForm::PlacementSection();
    // The placement is written with all five keys.
    QVERIFY(ini.sectionExists(section));
    for (const char* key : {"Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos", "NormPos"})
        QVERIFY2(ini.keyExists(section, QString::fromLatin1(key)), key);
    QCOMPARE(ini.readInteger(section, QStringLiteral("ShowCmd"), 0), 1);
    // NormPos holds left, top, right and bottom: 110+700=810 and 120+500=620. ShowCmd 1 goes with
    // the normal state set above.
    QCOMPARE(ini.readString(section, QStringLiteral("NormPos")), QStringLiteral("110,120,810,620"));
}

void TestAnaForm::firstTimeMaximisedThenStoredPlacement()
{
    // With no settings file yet, the form opens maximised.
    QVERIFY(!QFile::exists(SettingsFilePath()));
    {
        TAnaForm form;
        showActive(form);
        QVERIFY(form.isMaximized());
        form.showNormal();
        form.setGeometry(90, 80, 640, 480);
        QTRY_COMPARE(form.geometry(), QRect(90, 80, 640, 480));
        fx.answer(QMessageBox::Yes);
        // A plain close() raises the same question as the other ways.
        QCOMPARE(runUntilQuit([&form] { form.close(); }), 0);
        checkCloseQuestion(fx);
        QVERIFY(!form.isVisible());
    }
    QVERIFY(QFile::exists(SettingsFilePath()));
    // Afterwards it opens where it was left, not maximised.
    fx.reconnect();
    TAnaForm again;
    showActive(again);
    QVERIFY(!again.isMaximized());
    QCOMPARE(again.geometry(), QRect(90, 80, 640, 480));
}

// --- the maker -----------------------------------------------------------------

void TestAnaForm::makerLinks_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("opens");
    QTest::newRow("web") << QStringLiteral("Bemara Web Sitesi") << QUrl(QStringLiteral("https://www.bemara.com.tr"))
                         << true;
    QTest::newRow("e-mail") << QStringLiteral("Bemara'a E-Mail") << QUrl(QStringLiteral("mailto:destek@bemara.com.tr"))
                            << true;
    QTest::newRow("web, no browser") << QStringLiteral("Bemara Web Sitesi")
                                     << QUrl(QStringLiteral("https://www.bemara.com.tr")) << false;
}

void TestAnaForm::makerLinks()
{
    QFETCH(QString, item);
    QFETCH(QUrl, url);
    QFETCH(bool, opens);
    // The address opener will answer this for the click.
    urlResult_ = opens;
    TAnaForm form;
    showActive(form);
    clickItem(form, TAnaForm::Bemara, item);
    QCOMPARE(urls_, QList<QUrl>{url});
    // The links open no window.
    QVERIFY(opened_.isEmpty());
    QVERIFY(form.isVisible());
    // A system that cannot open the address says so; otherwise nothing is shown.
    QCOMPARE(fx.uncheckedBoxes(), opens ? 0 : 1);
    if (!opens)
        fx.expectBox("\"" + url.toString() + "\" açılamadı.", ".:: ! ::.", QMessageBox::Warning);
}

void TestAnaForm::aboutBoxFromItem()
{
    TAnaForm form;
    showActive(form);
    bool seen = false;
    // Here the hook checks the about box itself: its type, name and parent. Inside the box's modal
    // loop it then checks the close button.
    OnWindowOpened = [&seen, &form](const QString& name, QDialog* window) {
        auto* about = qobject_cast<THakkindaForm*>(window);
        QVERIFY(about);
        QCOMPARE(name, QStringLiteral("THakkindaForm"));
        QCOMPARE(about->parentWidget(), &form);
        QTimer::singleShot(0, about, [about, &seen] {
            QVERIFY(about->isModal());
            QVERIFY(about->isVisible());
            QCOMPARE(about->KapatBtn->text(), QStringLiteral("&Kapat"));
            seen = true;
            // Clicking the close button ends the modal loop; seen shows the timer really ran.
            QTest::mouseClick(about->KapatBtn, Qt::LeftButton);
        });
    };
    clickItem(form, TAnaForm::Bemara, QStringLiteral("Bemara Hakkında"));
    QVERIFY(seen);
    // After closing, the about box is no longer a child of the form.
    QVERIFY(form.findChildren<THakkindaForm*>().isEmpty());
}

void TestAnaForm::aboutBoxLinksAndClose_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("web") << QStringLiteral("WebLink") << QUrl(QStringLiteral("https://www.bemara.com.tr"));
    QTest::newRow("e-mail") << QStringLiteral("EMailLink") << QUrl(QStringLiteral("mailto:destek@bemara.com.tr"));
}

void TestAnaForm::aboutBoxLinksAndClose()
{
    QFETCH(QString, label);
    QFETCH(QUrl, url);
    THakkindaForm about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    auto* link = about.findChild<QLabel*>(label);
    QVERIFY(link);
    // A click on the link's text.
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(6, link->height() / 2));
    QCOMPARE(urls_, QList<QUrl>{url});
    // A link click leaves the about box open and shows no message; KapatBtn then hides it.
    QVERIFY(about.isVisible());
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QTest::mouseClick(about.KapatBtn, Qt::LeftButton);
    QVERIFY(!about.isVisible());
}

void TestAnaForm::aboutTextScrolls()
{
    THakkindaForm about;
    TKayanYazi* text = about.KayanYazi;
    QVERIFY(text->toPlainText().contains(QStringLiteral("Bemara")));
    // The scroll does not run before the box is shown.
    QVERIFY(!text->isRunning());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // It moves by itself while shown.
    QVERIFY(text->isRunning());
    QCOMPARE(text->offset(), 0);
    // Waits for the scroll's own timer to move it more than two pixels.
    QTRY_VERIFY(text->offset() > 2);
    about.hide();
    QVERIFY(!text->isRunning());
    // One pixel a step, and round again once the whole text has left the top.
    const int end = text->endOffset();
    // A full round is longer than the visible height plus 100 pixels, so the walk below covers
    // real scrolling.
    QVERIFY(end > text->height() + 100);
    int steps = 0;
    // steps <= end stops the walk if Step ever jumped past end.
    while (text->offset() != end && steps <= end) {
        const int before = text->offset();
        text->Step();
        QCOMPARE(text->offset(), before + 1);
        ++steps;
    }
    QCOMPARE(text->offset(), end);
    // One step past end wraps back to the top, offset 0.
    text->Step();
    QCOMPARE(text->offset(), 0);
}

QTEST_MAIN(TestAnaForm)
#include "tst_anaform.moc"
