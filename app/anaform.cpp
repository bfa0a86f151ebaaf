/*
 * Builds the main window: a title band above a row holding the TNavBar on the left and a
 * TResimPanel filling the rest. Six QActions give window-wide shortcuts, and the navigation items
 * connect to the same handlers, most of which open a window class by name through OpenWindow
 * inside Msg::Guard. An application-wide event filter replaces typed characters with their
 * TurkishUpper form before the focused control of this window receives them. Placement is
 * registered with KeepPlacement in the constructor. Closing asks for confirmation, saves the
 * placement, closes the database connection and quits the application loop.
 */
#include "app/anaform.h"

#include "app/hakkindaform.h"
#include "app/navbar.h"
#include "app/windows.h"
#include "common/core/utils.h"
#include "common/core/version.h"
#include "common/ui/messages.h"
#include "common/ui/placement.h"
#include "common/ui/resimler.h"
#include "data/dm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------

TResimPanel::TResimPanel(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills every pixel with the gradient, so Qt can skip erasing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect TResimPanel::PictureRect() const
{
    // About a third of the narrower side, within sensible bounds, 4:3.
    const int w = qBound(160, qMin(width(), height() * 4 / 3) / 3, 320);
    const int h = w * 3 / 4;
    const int margin = 24;
    return QRect(width() - w - margin, height() - h - margin, w, h);
}

void TResimPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, width(), height());
    bg.setColorAt(0, QColor(250, 252, 255));
    bg.setColorAt(1, QColor(214, 226, 241));
    p.fillRect(rect(), bg);

    // A soft light behind the picture, fading out without an edge.
    const QRect pic = PictureRect();
    // The radius is 0.85 of the picture width, centred on the picture. Although the whole rect is
    // filled, the alpha falls to zero, so only the area around the picture is lightened.
    QRadialGradient glow(pic.center(), pic.width() * 0.85);
    glow.setColorAt(0, QColor(255, 255, 255, 190));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(rect(), glow);
    DrawServisResmi(p, pic);

    QFont f = font();
    f.setItalic(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    p.setFont(f);
    p.setPen(QColor(90, 110, 140));
    // The caption box starts 40 px left of the picture and ends at its right edge, just below it,
    // so right-aligned text lines up with the picture's right side.
    p.drawText(QRect(pic.left() - 40, pic.bottom() + 2, pic.width() + 40, 20), Qt::AlignRight | Qt::AlignTop,
               QStringLiteral("Bemara Yazılım"));
}

// ---------------------------------------------------------------------------

QString TAnaForm::PlacementSection()
{
    // This is the section name under which KeepPlacement stores the window's placement. Changing
    // it leaves earlier saved placements unused.
    return QStringLiteral("Servis Ana Form");
}

QString TAnaForm::CaptionText()
{
    // The version text goes inside the parentheses, and the caption ends with " -".
    return QStringLiteral("Bemara Yazılım Teknik Servis Takibi - Sürüm (") + VersionText() + QStringLiteral(") -");
}

TAnaForm::TAnaForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("AnaForm"));
    setWindowIcon(ProgramIcon());

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    BaslikBand = new QLabel(QStringLiteral("Servis Takip"), central);
    BaslikBand->setObjectName(QStringLiteral("BaslikBand"));
    BaslikBand->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    BaslikBand->setFixedHeight(54);
    BaslikBand->setStyleSheet(QStringLiteral(
        "#BaslikBand { color: white; font-weight: bold; padding-left: 20px;"
        " border-bottom: 2px solid #EBA43A;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #183E70, stop:0.6 #22578F, stop:1 #2C78AA); }"));
    QFont bandFont = BaslikBand->font();
    bandFont.setPointSizeF(bandFont.pointSizeF() * 1.7);
    bandFont.setBold(true);
    BaslikBand->setFont(bandFont);
    layout->addWidget(BaslikBand);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    BarMenu = new TNavBar(central);
    BarMenu->setObjectName(QStringLiteral("BarMenu"));
    BarMenu->setFixedWidth(210);
    ResimPanel = new TResimPanel(central);
    ResimPanel->setObjectName(QStringLiteral("ResimPanel"));
    row->addWidget(BarMenu);
    row->addWidget(ResimPanel, 1);
    layout->addLayout(row, 1);
    setCentralWidget(central);

    CreateActions();
    CreateNavigation();

    // The designed placement: maximised, with a normal size that fills most of
    // the screen when the user restores it.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        QRect normal(QPoint(0, 0), area.size() * 0.85);
        normal.moveCenter(area.center());
        // This geometry becomes the normal size shown when the user restores the window. For
        // example, on a 1920x1040 available area it is 1632x884, centred.
        setGeometry(normal);
    } else {
        resize(1024, 700);
    }
    setWindowState(windowState() | Qt::WindowMaximized);

    // Restored before the window's own show handling, saved on closing.
    FormStorage1 = KeepPlacement(this, PlacementSection());

    // Typed characters are seen before the focused control gets them.
    qApp->installEventFilter(this);
}

TAnaForm::~TAnaForm()
{
    qApp->removeEventFilter(this);
}

void TAnaForm::CreateActions()
{
    ActionManager1 = new QObject(this);
    ActionManager1->setObjectName(QStringLiteral("ActionManager1"));
    // Each action is owned by ActionManager1 but also added to this window, which is what lets its
    // WindowShortcut context fire whenever focus is anywhere inside the window.
    auto add = [this](const char* name, const QString& text, QKeyCombination key, void (TAnaForm::*handler)()) {
        auto* action = new QAction(text, ActionManager1);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
        return action;
    };
    // SonucTan gets the Ctrl+N shortcut, but the navigation list below has no item for it, so it
    // is reachable only from the keyboard.
    ServisIslemi =
        add("ServisIslemi", QStringLiteral("Servis İşlemleri"), Qt::CTRL | Qt::Key_S, &TAnaForm::ServisIslemiExecute);
    CariKart = add("CariKart", QStringLiteral("Cari Kartı Tanımı"), Qt::CTRL | Qt::Key_K, &TAnaForm::CariKartExecute);
    ServisElemani = add("ServisElemani", QStringLiteral("Servis Elemanı Tanımı"), Qt::CTRL | Qt::Key_E,
                        &TAnaForm::ServisElemaniExecute);
    SorunTan = add("SorunTan", QStringLiteral("Sorun Tanımlama"), Qt::CTRL | Qt::Key_O, &TAnaForm::SorunTanExecute);
    SonucTan = add("SonucTan", QStringLiteral("Sonuç Tanımlama"), Qt::CTRL | Qt::Key_N, &TAnaForm::SonucTanExecute);
    ServisFormu =
        add("ServisFormu", QStringLiteral("Servis İstek Formu"), Qt::CTRL | Qt::Key_F, &TAnaForm::ServisFormuExecute);

    // The system's close key, also where no window manager provides it.
    auto* closeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    closeKey->setObjectName(QStringLiteral("KapatKisayol"));
    connect(closeKey, &QShortcut::activated, this, &TAnaForm::CikisClick);
}

void TAnaForm::CreateNavigation()
{
    struct Item
    {
        Bolum section;
        QString text;
        const char* icon;
        QString hint;
        void (TAnaForm::*handler)();
    };
    const QString exitText = QStringLiteral("ÇIKIŞ");
    // The hint strings are shown beside the items and are not connected to the actions, so a
    // changed shortcut needs its hint edited here as well. Every section ends with the same exit
    // item.
    const Item items[] = {
        {Islemler, QStringLiteral("Servis İşlemleri"), "servis", QStringLiteral("CTRL-S"),
         &TAnaForm::ServisIslemiExecute},
        {Islemler, QStringLiteral("Cari Kartı Tanımı"), "cari", QStringLiteral("CTRL-K"), &TAnaForm::CariKartExecute},
        {Islemler, QStringLiteral("Servis Elemanı Tanımı"), "eleman", QStringLiteral("CTRL-E"),
         &TAnaForm::ServisElemaniExecute},
        {Islemler, QStringLiteral("Sorun Tanımlama"), "sorun", QStringLiteral("CTRL-O"), &TAnaForm::SorunTanExecute},
        {Islemler, QStringLiteral("Servis İstek Formu"), "istek", QStringLiteral("CTRL-F"),
         &TAnaForm::ServisFormuExecute},
        {Islemler, exitText, "cikis", QString(), &TAnaForm::CikisClick},
        {Raporlar, QStringLiteral("Personel Raporları"), "perrapor", QString(), &TAnaForm::PerRaporClick},
        {Raporlar, QStringLiteral("Müşteri Raporları"), "musrapor", QString(), &TAnaForm::MusRaporClick},
        {Raporlar, QStringLiteral("En Çok Oluşan Sorunlar"), "encok", QString(), &TAnaForm::EncokSorunClick},
        {Raporlar, exitText, "cikis", QString(), &TAnaForm::CikisClick},
        {Servis, QStringLiteral("Yedekleme"), "yedek", QString(), &TAnaForm::YedeklemeClick},
        {Servis, QStringLiteral("Cari Kodu Değiştirme"), "carikod", QString(), &TAnaForm::CariKodClick},
        {Servis, QStringLiteral("Firma Bilgileri"), "firma", QString(), &TAnaForm::FirmaClick},
        {Servis, exitText, "cikis", QString(), &TAnaForm::CikisClick},
        {Bemara, QStringLiteral("Bemara Hakkında"), "hakkinda", QString(), &TAnaForm::HakkindaClick},
        {Bemara, QStringLiteral("Bemara Web Sitesi"), "web", QString(), &TAnaForm::WebSitesiClick},
        {Bemara, QStringLiteral("Bemara'a E-Mail"), "eposta", QString(), &TAnaForm::EMailClick},
        {Bemara, exitText, "cikis", QString(), &TAnaForm::CikisClick},
    };
    // The items address sections by their Bolum values 0 to 3, so these calls must stay in the
    // enum's order.
    BarMenu->AddSection(QStringLiteral("İŞLEMLER"));
    BarMenu->AddSection(QStringLiteral("RAPORLAR"));
    BarMenu->AddSection(QStringLiteral("SERVİS"));
    BarMenu->AddSection(QStringLiteral("Bemara"));
    for (const Item& item : items) {
        QToolButton* button =
            BarMenu->AddItem(item.section, item.text, MenuIcon(QString::fromLatin1(item.icon)), item.hint);
        // Each button is connected straight to the handler, so a click and the matching shortcut
        // run the same member function.
        connect(button, &QToolButton::clicked, this, item.handler);
    }
}

// ---------------------------------------------------------------------------

void TAnaForm::showEvent(QShowEvent* e)
{
    // The placement was restored by FormStorage1 before this point.
    FormShow();
    QMainWindow::showEvent(e);
    // The keyboard starts on the first item of the open section.
    if (!focusWidget())
        BarMenu->FocusFirstItem();
}

void TAnaForm::FormShow()
{
    // The caption is stored application-wide first and then read back as the window title.
    SetApplicationCaption(CaptionText());
    setWindowTitle(ApplicationCaption());
}

void TAnaForm::closeEvent(QCloseEvent* e)
{
    // Ignoring the event keeps the window open when the answer is No or the database could not be
    // let go.
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
    e->accept();
    // Quitting ends the main event loop, so a close accepted here ends the program.
    QCoreApplication::quit();
}

bool TAnaForm::FormCloseQuery()
{
    if (!Msg::Question(QStringLiteral("Programdan Çıkmak İstediğinizden Eminmisiniz ?"), Msg::kQuestionCaptionTight))
        return false;
    // The placement is saved as soon as the answer is Yes, even if the disconnect that follows
    // fails.
    FormStorage1->save();
    // Disconnecting commits the open transaction. When that fails the error is
    // reported and the program stays open, so that nothing is lost unseen.
    bool released = false;
    // If Close throws, Msg::Guard handles the exception, the assignment to released is never
    // reached, and the window stays open.
    Msg::Guard([&released] {
        if (DM && DM->TeknikDB && DM->TeknikDB->Connected())
            DM->TeknikDB->Close();
        released = true;
    });
    return released;
}

bool TAnaForm::eventFilter(QObject* watched, QEvent* e)
{
    // Only key presses aimed at widgets whose top-level window is this one are rewritten. Keys for
    // other top-level windows pass on unchanged.
    if (e->type() == QEvent::KeyPress && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this)
        return FormKeyPress(watched, static_cast<QKeyEvent*>(e));
    return QMainWindow::eventFilter(watched, e);
}

bool TAnaForm::FormKeyPress(QObject* receiver, QKeyEvent* e)
{
    const QString text = e->text();
    const QString upper = TurkishUpper(text);
    // Keys with no text (arrows, function keys) and text that is already upper case go on
    // untouched.
    if (text.isEmpty() || upper == text)
        return false;
    // The control receives the upper-case character instead; the replacement
    // passes this filter unchanged.
    QKeyEvent replacement(e->type(), e->key(), e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(),
                          e->nativeModifiers(), upper, e->isAutoRepeat(), e->count());
    QCoreApplication::sendEvent(receiver, &replacement);
    // The original reports whatever the control did with the replacement, and returning true keeps
    // the lower-case original from being delivered.
    e->setAccepted(replacement.isAccepted());
    return true;
}

// ---------------------------------------------------------------------------

void TAnaForm::Open(const QString& className)
{
    // Any exception raised while opening the window is handled by Msg::Guard, so it does not leave
    // this slot.
    Msg::Guard([this, &className] { OpenWindow(className, this); });
}

void TAnaForm::ServisIslemiExecute()
{
    // The class names are plain strings that OpenWindow has to recognise; a misspelt one fails
    // only at run time.
    Open(QStringLiteral("TServisForm"));
}

void TAnaForm::CariKartExecute()
{
    Open(QStringLiteral("TCariForm"));
}

void TAnaForm::ServisElemaniExecute()
{
    Open(QStringLiteral("TElemanForm"));
}

void TAnaForm::SorunTanExecute()
{
    Open(QStringLiteral("TSorunForm"));
}

void TAnaForm::SonucTanExecute()
{
    Open(QStringLiteral("TSonucForm"));
}

void TAnaForm::ServisFormuExecute()
{
    Open(QStringLiteral("TSIstekForm"));
}

void TAnaForm::PerRaporClick()
{
    Open(QStringLiteral("TPerRapForm"));
}

void TAnaForm::MusRaporClick()
{
    Open(QStringLiteral("TMusRapForm"));
}

void TAnaForm::EncokSorunClick()
{
    Open(QStringLiteral("TEncokSorunForm"));
}

void TAnaForm::YedeklemeClick()
{
    Open(QStringLiteral("TYedekForm"));
}

void TAnaForm::CariKodClick()
{
    Open(QStringLiteral("TCariKodForm"));
}

void TAnaForm::FirmaClick()
{
    Open(QStringLiteral("TFirmaForm"));
}

void TAnaForm::HakkindaClick()
{
    Open(QStringLiteral("THakkindaForm"));
}

void TAnaForm::WebSitesiClick()
{
    // Unlike the other menu handlers, this one is not wrapped in Msg::Guard.
    OpenUrl(QUrl(MakerWebSite()));
}

void TAnaForm::EMailClick()
{
    OpenUrl(QUrl(MakerMailToUrl()));
}

void TAnaForm::CikisClick()
{
    // Goes through close(), so the confirmation in closeEvent and FormCloseQuery still applies.
    close();
}
