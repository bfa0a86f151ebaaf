/*
 * Base of the report forms: a modal dialog whose stack holds a menu page, a summary page with a
 * sortable grid and a detail page with a choice line, a list and four count labels. Subclasses
 * fill the choice line and grids and override the virtual handlers; the base calls FormShow once
 * on the first show, FormClose once from done, and DetayPageLeft whenever the detail page is left.
 * BeginProgress, SetGaugeMax, SetGaugeShare and EndProgress drive the menu page's status line and
 * gauge during a long count and share the busy_ flag that tracks the wait cursor. The free
 * functions build grid columns and the hint shown over an empty list.
 */
#include "reports/statform.h"

#include "common/core/utils.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/keyrules.h"
#include "common/ui/messages.h"
#include "common/ui/placement.h"
#include "common/ui/recordform.h"
#include "common/ui/reportgrid.h"
#include "common/ui/resimler.h"
#include "common/ui/widgetutils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCommandLinkButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

// Shown on the menu page's status line while BeginProgress is in effect.
QString ReportBusyText()
{
    return QStringLiteral("Rapor Hazırlanıyor... Lütfen Bekleyiniz..");
}

// Null shows as an empty cell, anything else as a plain integer: 1234 gives "1234".
ReportColumn CountColumn(const QString& name, const QString& title, int width)
{
    ReportColumn c = ReportColumn::Make(name, title, GridKind::Number, width, QStringLiteral(",0"));
    c.text = [](const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toLongLong()); };
    return c;
}

// The bar's scale runs to 100, so values are percents, not fractions: 25 fills a quarter.
ReportColumn PercentColumn(const QString& name, const QString& title, int width)
{
    ReportColumn c = ReportColumn::Make(name, title, GridKind::Progress, width);
    c.maximum = 100;
    c.text = [](const QVariant& v) { return statrules::DecimalText(v.toDouble()); };
    return c;
}

// Drawn as stars on a scale of 5; the text is the integer value.
ReportColumn RatingColumn(const QString& name, const QString& title, int width)
{
    ReportColumn c = ReportColumn::Make(name, title, GridKind::Rating, width);
    c.maximum = 5;
    c.text = [](const QVariant& v) { return QString::number(v.toInt()); };
    return c;
}

// As a child of the viewport the label lies over the rows and goes with the view, and being
// transparent to the mouse it lets clicks through. Only a model present now has its signals
// connected.
EmptyListHint::EmptyListHint(QAbstractItemView* view, std::function<QString()> text)
    : QLabel(view->viewport()), view_(view), text_(std::move(text))
{
    setObjectName(QStringLiteral("EmptyListHint"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("QLabel { color: #5b6b80; font-size: 11pt; padding: 16px; }"));
    view->viewport()->installEventFilter(this);
    if (QAbstractItemModel* m = view->model()) {
        connect(m, &QAbstractItemModel::modelReset, this, &EmptyListHint::Refresh);
        connect(m, &QAbstractItemModel::layoutChanged, this, &EmptyListHint::Refresh);
        connect(m, &QAbstractItemModel::rowsInserted, this, &EmptyListHint::Refresh);
        connect(m, &QAbstractItemModel::rowsRemoved, this, &EmptyListHint::Refresh);
    }
    // Sets the first state without waiting for a model signal.
    Refresh();
}

void EmptyListHint::Refresh()
{
    // No model counts as empty; the text callback runs only then, and an empty text hides the
    // label.
    const bool empty = !view_->model() || view_->model()->rowCount() == 0;
    const QString text = empty ? text_() : QString();
    setText(text);
    setGeometry(view_->viewport()->rect());
    setVisible(!text.isEmpty());
}

// Keeps the label covering the viewport as it resizes, and hands the event on unchanged.
bool EmptyListHint::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Resize)
        setGeometry(view_->viewport()->rect());
    return QLabel::eventFilter(watched, e);
}

namespace {

QPushButton* menuLink(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QCommandLinkButton(text, parent);
    b->setObjectName(name);
    // Enter follows the link that has the focus.
    b->setAutoDefault(true);
    b->setMinimumWidth(340);
    b->setStyleSheet(QStringLiteral("QCommandLinkButton { color: #183e70; font-size: 11pt; }"
                                    "QCommandLinkButton:focus { background: #e3ecf7; border: 1px solid #9fb6d3; }"));
    return b;
}

QLabel* countCaption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLabel* countValue(const QString& name, QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("0"), parent);
    l->setObjectName(name);
    l->setMinimumWidth(56);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
    return l;
}

} // namespace

TStatForm::TStatForm(const StatFormTexts& texts, QWidget* parent) : QDialog(parent), texts_(texts)
{
    // Modal: the rest of the application waits while a report form is open.
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    TitleBand = new QLabel(texts.title, this);
    StyleTitleBand(TitleBand);
    main->addWidget(TitleBand);
    Sayfalar = new QStackedWidget(this);
    Sayfalar->setObjectName(QStringLiteral("Sayfalar"));
    main->addWidget(Sayfalar, 1);

    // The menu page: title and picture beside the links, status and gauge
    // underneath.
    MenuPage = new QWidget(Sayfalar);
    MenuPage->setObjectName(QStringLiteral("MenuPage"));
    auto* menu = new QVBoxLayout(MenuPage);
    menu->setContentsMargins(40, 24, 40, 20);
    menu->addStretch(1);
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    auto* left = new QVBoxLayout;
    MenuTitle = new QLabel(texts.title, MenuPage);
    MenuTitle->setObjectName(QStringLiteral("MenuTitle"));
    MenuTitle->setStyleSheet(QStringLiteral("QLabel { color: #183e70; font-size: 20pt; font-weight: bold; }"));
    MenuTitle->setAlignment(Qt::AlignCenter);
    Resim = new QLabel(MenuPage);
    Resim->setObjectName(QStringLiteral("Resim"));
    Resim->setPixmap(MenuIcon(texts.picture).pixmap(QSize(128, 128)));
    Resim->setAlignment(Qt::AlignCenter);
    left->addWidget(MenuTitle);
    left->addSpacing(12);
    left->addWidget(Resim);
    centre->addLayout(left);
    centre->addSpacing(48);
    auto* links = new QVBoxLayout;
    links->setSpacing(6);
    OzetLink = menuLink(QStringLiteral("OzetLink"), texts.summaryLink, MenuPage);
    DetayLink = menuLink(QStringLiteral("DetayLink"), texts.detailLink, MenuPage);
    KapatLink = menuLink(QStringLiteral("KapatLink"), texts.closeText, MenuPage);
    // Not autoDefault, so unlike the links it does not become the default button when focused.
    WebLink = new QPushButton(QStringLiteral("www.bemara.com.tr"), MenuPage);
    WebLink->setObjectName(QStringLiteral("WebLink"));
    WebLink->setFlat(true);
    WebLink->setAutoDefault(false);
    WebLink->setCursor(Qt::PointingHandCursor);
    WebLink->setToolTip(MakerWebSite());
    WebLink->setStyleSheet(QStringLiteral("QPushButton { color: #0645ad; text-decoration: underline; border: none; "
                                          "padding: 4px 12px; text-align: left; }"
                                          "QPushButton:focus { background: #e8eef5; }"));
    links->addWidget(OzetLink);
    links->addWidget(DetayLink);
    links->addWidget(KapatLink);
    links->addSpacing(8);
    links->addWidget(WebLink, 0, Qt::AlignLeft);
    centre->addLayout(links);
    centre->addStretch(1);
    menu->addLayout(centre);
    menu->addStretch(1);
    DurumLb = new QLabel(MenuPage);
    DurumLb->setObjectName(QStringLiteral("DurumLb"));
    DurumLb->setAlignment(Qt::AlignCenter);
    DurumLb->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; font-size: 11pt; }"));
    // Reserving the line's height keeps the menu from shifting when the status text appears and
    // clears.
    DurumLb->setMinimumHeight(DurumLb->fontMetrics().height() + 10);
    Gauge1 = new QProgressBar(MenuPage);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setTextVisible(false);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setFixedHeight(18);
    menu->addWidget(DurumLb);
    menu->addWidget(Gauge1);
    Sayfalar->addWidget(MenuPage);

    // The summary page.
    QVBoxLayout* body = nullptr;
    OzetPage = makePage(OzetDonusBtn, OzetKapatBtn, body);
    OzetPage->setObjectName(QStringLiteral("OzetPage"));
    GridView1 = new TReportGrid(OzetPage);
    GridView1->setObjectName(QStringLiteral("GridView1"));
    GridView1->SetFeatures(TReportGrid::Sorting | TReportGrid::ColumnMenu);
    body->addWidget(GridView1, 1);
    Sayfalar->addWidget(OzetPage);

    // The detail page: the choice line, the list, the counts.
    DetayPage = makePage(DetayDonusBtn, DetayKapatBtn, body);
    DetayPage->setObjectName(QStringLiteral("DetayPage"));
    DetayChoice = new QWidget(DetayPage);
    DetayChoice->setObjectName(QStringLiteral("DetayChoice"));
    ChoiceLayout = new QGridLayout(DetayChoice);
    ChoiceLayout->setContentsMargins(0, 0, 0, 0);
    ChoiceLayout->setHorizontalSpacing(8);
    ChoiceLayout->setVerticalSpacing(8);
    body->addWidget(DetayChoice);
    DetayGrid = new TDBGrid(DetayPage);
    DetayGrid->setObjectName(QStringLiteral("DetayGrid"));
    DetayGrid->setShowGrid(true);
    body->addWidget(DetayGrid, 1);
    auto* counts = new QHBoxLayout;
    counts->setSpacing(4);
    TamamLb = countValue(QStringLiteral("TamamLb"), DetayPage);
    IptalLb = countValue(QStringLiteral("IptalLb"), DetayPage);
    OlumsuzLb = countValue(QStringLiteral("OlumsuzLb"), DetayPage);
    BekleyenLb = countValue(QStringLiteral("BekleyenLb"), DetayPage);
    // Captions and labels in display order; every pair ends in a stretch, spreading the four
    // counts across the row.
    const QList<std::pair<QString, QLabel*>> pairs = {{QStringLiteral("Tamamlanan Servis Sayısı : "), TamamLb},
                                                      {QStringLiteral("İptal Edilen Servis Sayısı : "), IptalLb},
                                                      {QStringLiteral("Olumsuz Servis Sayısı : "), OlumsuzLb},
                                                      {QStringLiteral("Bekleyen Servis Sayısı : "), BekleyenLb}};
    for (const auto& [caption, value] : pairs) {
        counts->addWidget(countCaption(caption, DetayPage));
        counts->addWidget(value);
        counts->addStretch(1);
    }
    body->addLayout(counts);
    Sayfalar->addWidget(DetayPage);
    Sayfalar->setCurrentWidget(MenuPage);

    // Calling through a member pointer still dispatches virtually, so the subclass's OzetLinkClick
    // or DetayLinkClick runs, inside Msg::Guard.
    auto guarded = [this](QPushButton* b, void (TStatForm::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { Msg::Guard([this, handler] { (this->*handler)(); }); });
    };
    guarded(OzetLink, &TStatForm::OzetLinkClick);
    guarded(DetayLink, &TStatForm::DetayLinkClick);
    guarded(WebLink, &TStatForm::WebLinkClick);
    guarded(OzetDonusBtn, &TStatForm::ShowMenuPage);
    guarded(DetayDonusBtn, &TStatForm::ShowMenuPage);
    // QDialog::close goes through reject to done, so these also run FormClose.
    for (QPushButton* b : {KapatLink, OzetKapatBtn, DetayKapatBtn})
        connect(b, &QPushButton::clicked, this, &QDialog::close);

    keys_ = new KeyRules(this);
    keys_->upperCase = false;
    keys_->highlight = true;
    keys_->enter = EnterMode::None;
    // Every key the rules see is offered first to the virtual HandleKey, which subclasses extend.
    keys_->keyHook = [this](QWidget* w, QKeyEvent* e) { return HandleKey(w, e); };

    resize(960, 640);
    // No stored placement of its own: centred over the main window each time.
    KeepPlacement(this, QString());
}

// Repeats done's uninstall for a form destroyed without being closed, and gives back a wait cursor
// that progress left set, since each override cursor needs its own restore.
TStatForm::~TStatForm()
{
    keys_->uninstall();
    if (busy_)
        QApplication::restoreOverrideCursor();
}

// Returns a page with a command row (back and close) over a padded body; back, close and body are
// out-parameters, and texts_ is already set by the constructor's initialiser.
QWidget* TStatForm::makePage(QPushButton*& back, QPushButton*& close, QVBoxLayout*& body)
{
    auto* page = new QWidget(Sayfalar);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* row = new QWidget(page);
    row->setObjectName(QStringLiteral("CommandRow"));
    row->setStyleSheet(QStringLiteral("#CommandRow { background: #e8eef5; border-bottom: 1px solid #c5d0dc; }"));
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->setSpacing(6);
    back = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Rapor Sayfasına &Dönüş"), row);
    close = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), texts_.closeText, row);
    back->setObjectName(QStringLiteral("DonusBtn"));
    close->setObjectName(QStringLiteral("KapatBtn"));
    for (QPushButton* b : {back, close}) {
        StyleCommandButton(b);
        b->setMinimumWidth(190);
    }
    buttons->addWidget(back);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addWidget(row);
    auto* inner = new QWidget(page);
    body = new QVBoxLayout(inner);
    body->setContentsMargins(10, 8, 10, 8);
    body->setSpacing(8);
    layout->addWidget(inner, 1);
    return page;
}

// The key rules are installed on every show; the dynamic property lets the rest run only on the
// first one.
void TStatForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    keys_->install();
    if (!property("kovanetShown").toBool()) {
        setProperty("kovanetShown", true);
        setWindowTitle(ApplicationCaption());
        Sayfalar->setCurrentWidget(MenuPage);
        OzetLink->setFocus();
        Msg::Guard([this] { FormShow(); });
    }
}

// closing_ makes FormClose run once, even if done is called again.
void TStatForm::done(int result)
{
    if (!closing_) {
        closing_ = true;
        keys_->uninstall();
        Msg::Guard([this] { FormClose(); });
    }
    QDialog::done(result);
}

// Showing the current page again does nothing, so DetayPageLeft runs only when the detail page is
// really left, after the switch. The detail page's focus is left to the subclass.
void TStatForm::ShowPage(QWidget* page)
{
    QWidget* from = Sayfalar->currentWidget();
    if (from == page)
        return;
    Sayfalar->setCurrentWidget(page);
    if (from == DetayPage)
        Msg::Guard([this] { DetayPageLeft(); });
    if (page == MenuPage)
        OzetLink->setFocus();
    else if (page == OzetPage)
        GridView1->View()->setFocus();
}

void TStatForm::ShowMenuPage()
{
    ShowPage(MenuPage);
}

void TStatForm::DetayPageLeft() {}

// With the flag set, the form closes once the site is opened.
void TStatForm::WebLinkClick()
{
    OpenUrl(QUrl(MakerWebSite()));
    if (texts_.webLinkCloses)
        close();
}

// State codes: 1 pending, 2 cancelled, 3 done, 4 negative; code 5 is not shown here.
void TStatForm::ShowCounts(const statrules::StateCounts& c)
{
    TamamLb->setText(statrules::ThousandsText(c.at(3)));
    IptalLb->setText(statrules::ThousandsText(c.at(2)));
    OlumsuzLb->setText(statrules::ThousandsText(c.at(4)));
    BekleyenLb->setText(statrules::ThousandsText(c.at(1)));
}

// Both press and release of Up or Down on a link are consumed, but only the press moves; any other
// key is left to normal handling.
bool TStatForm::HandleKey(QWidget* receiver, QKeyEvent* e)
{
    // The arrows walk the menu's links, round from the last to the first.
    const QList<QWidget*> links = {OzetLink, DetayLink, KapatLink, WebLink};
    const int at = links.indexOf(receiver);
    if (at >= 0 && (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up)) {
        if (e->type() == QEvent::KeyPress) {
            const int step = e->key() == Qt::Key_Down ? 1 : -1;
            // Adding the size keeps the left side positive, since % keeps a negative sign: Up on
            // OzetLink gives (0 - 1 + 4) % 4 = 3, WebLink, and Down on WebLink gives (3 + 1 + 4) %
            // 4 = 0.
            links[(at + step + links.size()) % links.size()]->setFocus(Qt::TabFocusReason);
        }
        return true;
    }
    return false;
}

void TStatForm::BeginProgress()
{
    // repaint draws at once, so the text and empty gauge appear before the count blocks the event
    // loop.
    DurumLb->setText(ReportBusyText());
    DurumLb->repaint();
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->repaint();
    // busy_ keeps a second BeginProgress from stacking a second override cursor that one
    // EndProgress would not restore.
    if (!busy_) {
        busy_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    repainted_.start();
}

void TStatForm::SetGaugeMax(int max)
{
    // Zero rows becomes 1, since a 0 to 0 range makes QProgressBar show a busy indicator.
    Gauge1->setRange(0, std::max(1, max));
    Gauge1->setValue(0);
    Gauge1->repaint();
}

void TStatForm::SetGaugeShare(double done)
{
    // Scaled and clamped: with maximum 250, 0.4 gives 100 and 1.2 is held at 250.
    const int position = std::clamp(qRound(done * Gauge1->maximum()), 0, Gauge1->maximum());
    Gauge1->setValue(position);
    // Drawn at once, a few times a second at most: the counting runs on.
    if (repainted_.elapsed() >= 40 || position >= Gauge1->maximum()) {
        Gauge1->repaint();
        repainted_.restart();
    }
}

// Resets the gauge and status line and restores the cursor only if BeginProgress set it.
void TStatForm::EndProgress()
{
    Gauge1->setValue(0);
    DurumLb->clear();
    if (busy_) {
        busy_ = false;
        QApplication::restoreOverrideCursor();
    }
}
