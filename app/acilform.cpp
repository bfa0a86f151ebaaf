/*
 * Shows a frameless splash picture and then opens the database connection. Showing the dialog sets
 * the version label and queues FormActivate; the window-activate event also calls it, and
 * activated_ lets only the first call start a one-second single-shot timer. Timer1Timer reads
 * "Server.ini" from ProgramDir, fixes the database path, creates DM once and opens the connection,
 * moving the progress bar through 40, 50, 70, 80 and 100 as it goes. Every path ends in accept(),
 * and a failure is reported and recorded in terminate_, so the caller must check
 * TerminateRequested() after exec() returns.
 */
#include "app/acilform.h"
#include "common/core/serverini.h"

#include "common/core/utils.h"
#include "common/core/version.h"
#include "common/ui/messages.h"
#include "data/dbcreate.h"
#include "data/dm.h"
#include "data/upgrade.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// Everything is painted onto a 460x260 pixmap. The dialog takes its fixed size from this pixmap,
// and the label and bar are placed relative to its edges, so changing the size here moves them
// too.
QPixmap SplashPicture()
{
    const QSize size(460, 260);
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(24, 62, 112));
    g.setColorAt(1, QColor(44, 120, 170));
    // The gradient covers every pixel, which matters because a newly created QPixmap has undefined
    // content.
    p.fillRect(pm.rect(), g);
    // A stylised monitor with a wrench: the trade of the house.
    p.setPen(QPen(QColor(255, 255, 255, 200), 4));
    p.setBrush(QColor(255, 255, 255, 30));
    p.drawRoundedRect(QRect(30, 40, 120, 84), 8, 8);
    p.drawLine(90, 124, 90, 146);
    p.drawLine(64, 148, 116, 148);
    p.setPen(QPen(QColor(255, 204, 64), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(66, 104, 112, 60);
    p.drawEllipse(QPoint(114, 58), 9, 9);
    p.setPen(Qt::white);
    QFont title = p.font();
    title.setPointSize(20);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(170, 40, 280, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Teknik Servis"));
    QFont sub = p.font();
    sub.setPointSize(12);
    sub.setBold(false);
    p.setFont(sub);
    p.drawText(QRect(170, 80, 280, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Servis Takip Programı"));
    p.setPen(QColor(255, 255, 255, 170));
    p.drawText(QRect(170, 108, 280, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Bemara Yazılım"));
    return pm;
}

TAcilForm::TAcilForm(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("AcilForm"));
    setModal(true);
    const QPixmap picture = SplashPicture();

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(picture);
    Image1->setGeometry(0, 0, picture.width(), picture.height());

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label is right-aligned, 164 px wide and ends 16 px from the right edge. For 460x260 it
    // spans x 280–444 and y 196–216.
    Label1->setGeometry(picture.width() - 180, picture.height() - 64, 164, 20);

    Pb1 = new QProgressBar(this);
    Pb1->setObjectName(QStringLiteral("Pb1"));
    Pb1->setRange(0, 100);
    Pb1->setValue(0);
    Pb1->setTextVisible(false);
    // The bar leaves a 16 px margin on each side. For 460x260 it sits at x 16, y 226 and is 428 px
    // wide.
    Pb1->setGeometry(16, picture.height() - 34, picture.width() - 32, 14);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The connection work runs once, about a second after FormActivate starts the timer, not
    // directly inside the show or activate handling.
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TAcilForm::Timer1Timer);

    // Both values can be replaced after construction. RunProgram sets ProgramDir before exec(),
    // and it is only read when the timer fires, so such a change still takes effect.
    ProgramDir = DataDir();
    CreateMissingDatabase = UsesUserDataDir();
    setFixedSize(picture.size());
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // Centres the dialog in the primary screen's available area. With no screen, Qt's own
        // placement is kept.
        move(r.center() - rect().center());
    }
}

void TAcilForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
    // Some platforms (offscreen, a bare X server) never activate a window;
    // the step must run all the same.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

bool TAcilForm::event(QEvent* e)
{
    // Activation may arrive before or after the queued call from showEvent; either order works
    // because FormActivate ignores every call after the first.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

void TAcilForm::FormShow()
{
    Label1->setText(VersionText());
}

void TAcilForm::FormActivate()
{
    // This guard keeps a second activation, or the queued call, from restarting the timer and
    // running the connection twice.
    if (activated_)
        return;
    activated_ = true;
    Timer1->start();
    Pb1->setValue(20);
}

void TAcilForm::Timer1Timer()
{
    Timer1->stop();
    Pb1->setValue(40);
    const QString programDir = ProgramDir;
    const ServerSettings settings = ReadServerIni(QDir(programDir).filePath(QStringLiteral("Server.ini")));
    // databaseName_ is set before anything can fail, so DatabaseName() reports the path that was
    // tried even when the connection is refused.
    databaseName_ = DatabasePath(settings, programDir);
    Pb1->setValue(50);
    // A non-empty refusal means ReadServerIni rejected the settings, so no connection is attempted
    // at all.
    if (!settings.refusal.isEmpty()) {
        // A password that other users can read is no password: refuse it
        // rather than connect with it.
        Msg::Warning(settings.refusal, Msg::kBangCaptionTight);
        terminate_ = true;
    } else {
        try {
            // DM is created only once and is parented to qApp, so it outlives this dialog. Its
            // error hook sends data-module errors to Msg::ErrorReport.
            if (!DM) {
                DM = new TDM(qApp);
                TDM::ReportError = [](const QString& text) { Msg::ErrorReport(text); };
            }
            Pb1->setValue(70);
            // A missing database is created only when settings.client is false,
            // CreateMissingDatabase is set and no file exists at databaseName_. Otherwise the
            // missing file surfaces as a connection error from Open.
            if (!settings.client && CreateMissingDatabase && !QFileInfo::exists(databaseName_)) {
                // The first start of an installed program for this user.
                dbcreate::CreateDatabase(databaseName_, dbcreate::ReadSchema(ExeDir()));
            }
            // The name and the password parameters must both be in place before Open is called.
            DM->TeknikDB->DatabaseName = databaseName_;
            UseShopPassword(settings, DM->TeknikDB->Params);
            DM->TeknikDB->Open();
        } catch (const dbupgrade::Error& e) {
            // Reached, but of a form this program cannot use: say why.
            Msg::Warning(QStringLiteral("Veritabanına Bağlanılamıyor..\n\n") + e.message(), Msg::kBangCaptionTight);
            terminate_ = true;
        } catch (...) {
            Msg::Warning(QStringLiteral("Veritabanına Bağlanılamıyor.."), Msg::kBangCaptionTight);
            terminate_ = true;
        }
    }
    Pb1->setValue(80);
    Pb1->setValue(100);
    // accept() runs on success and on failure alike; only terminate_ tells the two apart.
    accept();
}
