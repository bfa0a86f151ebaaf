/*
 * Shows a modal about dialog with a gradient header, link labels routed to OpenUrl, a database
 * location line and a scrolling text box. TKayanYazi owns a QTextDocument laid out to its width
 * and paints it shifted up by offset_. A timer advances offset_ by one pixel per tick while the
 * widget is shown and not under the mouse, and wraps it to zero once the text has left the top.
 * The dialog reads the database path from DM, shows it in full as the tooltip, and re-elides the
 * label text in eventFilter whenever the label is resized.
 */
#include "app/hakkindaform.h"

#include "app/windows.h"
#include "common/core/version.h"
#include "common/ui/resimler.h"
#include "data/dm.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QEnterEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

// The document and the timer are children of the widget, so they are deleted along with it.
TKayanYazi::TKayanYazi(QWidget* parent) : QWidget(parent), doc_(new QTextDocument(this)), timer_(new QTimer(this))
{
    // At one pixel per 45 ms tick, the text moves about 22 px a second.
    timer_->setInterval(45);
    connect(timer_, &QTimer::timeout, this, &TKayanYazi::Step);
    setMinimumHeight(60);
}

TKayanYazi::~TKayanYazi() = default;

void TKayanYazi::setHtml(const QString& html)
{
    doc_->setHtml(html);
    layoutText();
    // An offset of 0 places the text's top at the widget's bottom edge, so new text starts just
    // out of sight and rises into view.
    offset_ = 0;
    update();
}

QString TKayanYazi::toPlainText() const
{
    return doc_->toPlainText();
}

void TKayanYazi::setInterval(int ms)
{
    timer_->setInterval(ms);
}

int TKayanYazi::interval() const
{
    return timer_->interval();
}

bool TKayanYazi::isRunning() const
{
    return timer_->isActive();
}

QSize TKayanYazi::sizeHint() const
{
    return {360, 120};
}

void TKayanYazi::layoutText()
{
    doc_->setDefaultFont(font());
    // 12 px of indent on each side matches the translate in paintEvent. The 40 px floor keeps the
    // width positive in a tiny widget; a 360 px widget lays out at 336.
    doc_->setTextWidth(qMax(40, width() - 24));
}

int TKayanYazi::endOffset() const
{
    // The text's bottom is at height() - offset_ + document height, which reaches 0 at this
    // offset. For example, a 130 px widget showing a 400 px document wraps after 530 ticks, about
    // 24 seconds.
    return height() + qCeil(doc_->size().height());
}

void TKayanYazi::Step()
{
    // While hovered the timer keeps ticking, but each tick does nothing, so the text pauses where
    // it is.
    if (hovered_)
        return;
    ++offset_;
    // Once the last line has left the top, start again from the bottom.
    if (offset_ > endOffset())
        offset_ = 0;
    update();
}

void TKayanYazi::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(250, 251, 253));

    p.save();
    p.setClipRect(rect().adjusted(1, 1, -1, -1));
    // With offset_ 0 the document starts at y = height(), out of view; each tick lifts it by one
    // pixel.
    p.translate(12, height() - offset_);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, QColor(40, 52, 70));
    doc_->documentLayout()->draw(&p, context);
    p.restore();

    // The text fades in at the bottom and out at the top.
    const int fade = qMin(18, height() / 4);
    QLinearGradient top(0, 0, 0, fade);
    top.setColorAt(0, QColor(250, 251, 253, 255));
    top.setColorAt(1, QColor(250, 251, 253, 0));
    // The fades are drawn after the text so they cover it, using the same colour as the
    // background.
    p.fillRect(QRect(0, 0, width(), fade), top);
    QLinearGradient bottom(0, height() - fade, 0, height());
    bottom.setColorAt(0, QColor(250, 251, 253, 0));
    bottom.setColorAt(1, QColor(250, 251, 253, 255));
    p.fillRect(QRect(0, height() - fade, width(), fade), bottom);

    p.setPen(QColor(170, 184, 204));
    p.setBrush(Qt::NoBrush);
    // Adjusting the rect by -1 keeps the right and bottom border lines inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TKayanYazi::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The layout width depends on the widget width, so it is redone on every resize; offset_ is
    // kept, so scrolling continues from where it was.
    layoutText();
}

void TKayanYazi::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The timer runs only while the widget is shown; hideEvent stops it, so a hidden box uses no
    // ticks.
    timer_->start();
}

void TKayanYazi::hideEvent(QHideEvent* e)
{
    timer_->stop();
    QWidget::hideEvent(e);
}

void TKayanYazi::enterEvent(QEnterEvent* e)
{
    // enterEvent and leaveEvent are the only places hovered_ changes, and Step reads it to pause.
    hovered_ = true;
    QWidget::enterEvent(e);
}

void TKayanYazi::leaveEvent(QEvent* e)
{
    hovered_ = false;
    QWidget::leaveEvent(e);
}

// ---------------------------------------------------------------------------

namespace {

QString aboutText()
{
    return QStringLiteral("<p align=center><b>Bemara Yazılım</b></p>"
                          "<p>Bemara Yazılım, küçük ve orta ölçekli işletmeler için kullanımı kolay ticari "
                          "yazılımlar geliştirir.</p>"
                          "<p><b>Teknik Servis Takibi</b>; bilgisayar teknik servislerinin müşteri kartlarını, "
                          "günlük servis çağrılarını, atölyeye gelen cihazların servis istek formlarını ve "
                          "personel, müşteri ve sorun istatistiklerini tek bir yerde tutar.</p>"
                          "<p>Program aynı veritabanı üzerinde birden çok bilgisayarda birlikte çalışır; bir "
                          "bilgisayarda kaydedilen her değişiklik diğerlerine anında yansır.</p>"
                          "<p>Klavyeyle hızlı çalışmak için her komutun bir kısayol tuşu vardır: "
                          "Ctrl-S servis işlemleri, Ctrl-K cari kartı, Ctrl-F servis istek formu.</p>"
                          "<p>Öneri, istek ve destek talepleriniz için destek@bemara.com.tr adresine yazabilir, "
                          "güncel sürümler için www.bemara.com.tr adresini ziyaret edebilirsiniz.</p>"
                          "<p align=center>Bizi tercih ettiğiniz için teşekkür ederiz.</p>");
}

QString link(const QString& href, const QString& text)
{
    // Both the address and the text are HTML-escaped, so characters such as & or a quote cannot
    // break the link markup.
    return QStringLiteral("<a href=\"%1\" style=\"color:#1F5FA8;\">%2</a>")
        .arg(href.toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace

THakkindaForm::THakkindaForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HakkindaForm"));
    setWindowTitle(QStringLiteral("Bemara Hakkında"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Header: the picture beside the product, version and links.
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("HakkindaBaslik"));
    header->setStyleSheet(QStringLiteral(
        "#HakkindaBaslik { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #183E70, stop:1 #2C78AA); }"
        "#HakkindaBaslik QLabel { color: white; }"));

    Image1 = new QLabel(header);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The picture is rendered at the screen's device pixel ratio, so it stays sharp at the fixed
    // 132x99 logical size.
    Image1->setPixmap(ServisResmi(QSize(132, 99), devicePixelRatioF()));
    Image1->setFixedSize(132, 99);

    BaslikLabel = new QLabel(QStringLiteral("Bemara Teknik Servis Takibi"), header);
    BaslikLabel->setObjectName(QStringLiteral("BaslikLabel"));
    QFont f = BaslikLabel->font();
    f.setPointSizeF(f.pointSizeF() * 1.35);
    f.setBold(true);
    BaslikLabel->setFont(f);

    const QString version = VersionText();
    SurumLabel =
        new QLabel(version.isEmpty() ? QStringLiteral("Bemara Yazılım") : QStringLiteral("Sürüm ") + version, header);
    SurumLabel->setObjectName(QStringLiteral("SurumLabel"));

    auto* titleBox = new QVBoxLayout;
    titleBox->setSpacing(4);
    titleBox->addStretch(1);
    titleBox->addWidget(BaslikLabel);
    titleBox->addWidget(SurumLabel);
    titleBox->addStretch(1);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 12, 16, 12);
    headerLayout->setSpacing(16);
    headerLayout->addWidget(Image1);
    headerLayout->addLayout(titleBox, 1);

    // The links.
    WebLink = new QLabel(link(MakerWebSite(), QStringLiteral("www.bemara.com.tr")), this);
    WebLink->setObjectName(QStringLiteral("WebLink"));
    EMailLink = new QLabel(link(MakerMailToUrl(), MakerEMail()), this);
    EMailLink->setObjectName(QStringLiteral("EMailLink"));
    for (QLabel* l : {WebLink, EMailLink}) {
        l->setTextFormat(Qt::RichText);
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // Links are not opened by QLabel itself; they go through LinkClick to OpenUrl, the same
        // call the main window's menu items use.
        l->setOpenExternalLinks(false);
        l->setCursor(Qt::PointingHandCursor);
        connect(l, &QLabel::linkActivated, this, &THakkindaForm::LinkClick);
    }
    // Where this workstation's data is: the file, or the server and its path.
    VeritabaniLabel = new QLabel(this);
    VeritabaniLabel->setObjectName(QStringLiteral("VeritabaniLabel"));
    VeritabaniLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    VeritabaniLabel->setMinimumWidth(120);
    // The Ignored horizontal policy stops a long path from widening the layout; the text is
    // shortened in eventFilter instead.
    VeritabaniLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The full path stays in the tooltip, while the text shown may be elided.
    VeritabaniLabel->setToolTip(DatabaseLocation());
    VeritabaniLabel->setText(DatabaseLocation());
    VeritabaniLabel->installEventFilter(this);

    auto* links = new QGridLayout;
    links->setHorizontalSpacing(10);
    links->addWidget(new QLabel(QStringLiteral("Web Sitesi:"), this), 0, 0);
    links->addWidget(WebLink, 0, 1);
    links->addWidget(new QLabel(QStringLiteral("E-Posta:"), this), 1, 0);
    links->addWidget(EMailLink, 1, 1);
    links->addWidget(new QLabel(QStringLiteral("Veritabanı:"), this), 2, 0);
    links->addWidget(VeritabaniLabel, 2, 1);
    links->setColumnStretch(1, 1);

    KayanYazi = new TKayanYazi(this);
    KayanYazi->setObjectName(QStringLiteral("KayanYazi"));
    KayanYazi->setHtml(aboutText());
    KayanYazi->setMinimumHeight(130);

    KapatBtn = new QPushButton(QStringLiteral("&Kapat"), this);
    KapatBtn->setObjectName(QStringLiteral("KapatBtn"));
    KapatBtn->setDefault(true);
    KapatBtn->setMinimumWidth(96);
    connect(KapatBtn, &QPushButton::clicked, this, &THakkindaForm::KapatBtnClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(KapatBtn);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 14);
    body->setSpacing(10);
    body->addLayout(links);
    body->addWidget(KayanYazi, 1);
    body->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addLayout(body, 1);

    // The dialog has a fixed 480x380 size, so the scrolling box gets whatever height remains below
    // the header and links.
    setFixedSize(480, 380);
    // setWindowFlags replaces every earlier flag, including the help-button setting above, and
    // leaves only a title and a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    KapatBtn->setFocus();
}

QString THakkindaForm::DatabaseLocation()
{
    // With no DM, both the label and its tooltip are empty.
    if (!DM)
        return QString();
    return QDir::toNativeSeparators(DM->TeknikDB->DatabaseName);
}

bool THakkindaForm::eventFilter(QObject* watched, QEvent* e)
{
    // A long path loses its middle rather than widening the window.
    if (watched == VeritabaniLabel && e->type() == QEvent::Resize)
        VeritabaniLabel->setText(VeritabaniLabel->fontMetrics().elidedText(DatabaseLocation(), Qt::ElideMiddle,
                                                                           qMax(40, VeritabaniLabel->width())));
    // The event is still passed on, so the label resizes normally.
    return QDialog::eventFilter(watched, e);
}

void THakkindaForm::LinkClick(const QString& link)
{
    // The link text handed over is the address that link() put in the href.
    OpenUrl(QUrl(link));
}

void THakkindaForm::KapatBtnClick()
{
    // Closing returns Accepted from exec(), like every other close of this dialog through the
    // button.
    accept();
}
