/*
 * The backup window: its constructor builds the layout, the first show fills the database name
 * from the program's connection, and both file names are chosen only through file dialogs opened
 * by a click or a key. YedekBTNClick checks client mode and the backup name, then starts a QThread
 * that runs dbbackup::Backup. Each output line and the final error text are queued back to the
 * window's thread, where ShowLine and BackupFinished run. running_, closeRequested_ and worker_
 * are shared by the start, the end, done() and the destructor: a close asked for during a backup
 * is stored and carried out by BackupFinished.
 */
#include "maintenance/yedekform.h"

#include "common/core/serverini.h"
#include "common/core/utils.h"
#include "common/ui/formbuilder.h"
#include "common/ui/messages.h"
#include "common/ui/placement.h"
#include "common/ui/recordform.h"
#include "data/dbbackup.h"
#include "data/dm.h"
#include "data/fb.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Written without the dot: it is both the dialog's default suffix and what BBtnClick appends after
// its own '.'.
const QString kBackupSuffix = QStringLiteral("gbk");

// A file-name input: the name is shown, never typed; the button inside it
// opens the dialog that chooses it.
QLineEdit* fileNameEdit(const QString& name, QPushButton** button, QWidget* parent)
{
    // Read-only, so keys never edit the name. The button is a child of the edit and is drawn
    // inside it, at a place PlaceBrowseButtons sets once the edit has a size. NoFocus keeps the
    // keyboard on the edit, whose event filter turns keys into a click on this button.
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setMinimumWidth(380);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; }"
                                    "QLineEdit:focus { background: #fff8c8; }"));
    auto* b = new QPushButton(e);
    b->setObjectName(name + QStringLiteral("Btn"));
    b->setIcon(e->style()->standardIcon(QStyle::SP_DirOpenIcon));
    b->setToolTip(QStringLiteral("Dosya seç (Enter, F4)"));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setCursor(Qt::ArrowCursor);
    *button = b;
    return e;
}

} // namespace

TYedekForm::TYedekForm(QWidget* parent) : QDialog(parent), ProgramDir(DataDir())
{
    setObjectName(QStringLiteral("YedekForm"));
    setModal(true);
    // Can be minimised, not maximised.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(ApplicationCaption());

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    // With SetFixedSize the window takes the size its contents ask for, and the user cannot resize
    // it.
    mainLayout->setSizeConstraint(QLayout::SetFixedSize);
    TitleBand = new QLabel(QStringLiteral("Yedekleme"), this);
    StyleTitleBand(TitleBand);
    mainLayout->addWidget(TitleBand);

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("Body"));
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(14, 12, 14, 10);
    bodyLayout->setSpacing(12);

    auto* note = new QFrame(body);
    note->setObjectName(QStringLiteral("NotPanel"));
    note->setStyleSheet(QStringLiteral("#NotPanel { background: #fff7e0; border: 1px solid #e0c070; }"));
    auto* noteLayout = new QHBoxLayout(note);
    noteLayout->setContentsMargins(10, 8, 10, 8);
    noteLayout->setSpacing(10);
    NotLabel = new QLabel(QStringLiteral("NOT :"), note);
    NotLabel->setObjectName(QStringLiteral("NotLabel"));
    NotLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    NotLabel->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
    NotText = new QLabel(QStringLiteral("Yedekleme işlemi sırasında diğer kullanıcıların sistemden çıkmaları\n"
                                        "gerekmektedir. \n"
                                        "\n"
                                        "Yedekleme işleminin Server üzerinden yapılması şiddetle tavsiye edilir."),
                         note);
    NotText->setObjectName(QStringLiteral("NotText"));
    NotText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    noteLayout->addWidget(NotLabel);
    noteLayout->addWidget(NotText, 1);
    bodyLayout->addWidget(note);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    const TFormBuilder fb(body);
    VeriLabel = fb.Caption(QStringLiteral("&Veritabanı Dosyası"), QStringLiteral("VeriLabel"));
    VeriEdit = fileNameEdit(QStringLiteral("VeriEdit"), &VeriBtn, body);
    VeriLabel->setBuddy(VeriEdit);
    BLabel = fb.Caption(QStringLiteral("Yedek &Dosyası"), QStringLiteral("BLabel"));
    BEdit = fileNameEdit(QStringLiteral("BEdit"), &BBtn, body);
    BLabel->setBuddy(BEdit);
    // Aligned to the top so the caption stays level with the first line when the status wraps onto
    // two lines.
    DurumLabel = fb.Caption(QStringLiteral("Durum : "), QStringLiteral("DurumLabel"), Qt::AlignRight | Qt::AlignTop);
    DurumL = new QLabel(body);
    DurumL->setObjectName(QStringLiteral("DurumL"));
    DurumL->setWordWrap(true);
    DurumL->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    DurumL->setTextFormat(Qt::PlainText);
    // An Ignored horizontal policy lets a long service line wrap within the width the grid gives,
    // instead of widening the fixed-size window. The minimum height is two lines plus 4 pixels,
    // e.g. 16 px line spacing gives 36 px, so the row does not jump when a line wraps.
    DurumL->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    DurumL->setMinimumHeight(DurumL->fontMetrics().lineSpacing() * 2 + 4);
    QFont bold = DurumL->font();
    bold.setBold(true);
    DurumL->setFont(bold);
    grid->addWidget(VeriLabel, 0, 0);
    grid->addWidget(VeriEdit, 0, 1);
    grid->addWidget(BLabel, 1, 0);
    grid->addWidget(BEdit, 1, 1);
    grid->addWidget(DurumLabel, 2, 0);
    grid->addWidget(DurumL, 2, 1);
    grid->setColumnStretch(1, 1);
    bodyLayout->addLayout(grid);
    mainLayout->addWidget(body, 1);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("CommandRow"));
    buttons->setStyleSheet(QStringLiteral("#CommandRow { background: #e8eef5; border-top: 1px solid #c5d0dc; }"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(10, 6, 10, 6);
    row->addStretch(1);
    YedekBTN = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("&Yedeklemeye Başla"),
                               buttons);
    YedekBTN->setObjectName(QStringLiteral("YedekBTN"));
    KapatBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("&Kapat"), buttons);
    KapatBtn->setObjectName(QStringLiteral("KapatBtn"));
    for (QPushButton* b : {YedekBTN, KapatBtn}) {
        StyleCommandButton(b);
        b->setMinimumWidth(130);
        row->addWidget(b);
    }
    mainLayout->addWidget(buttons);

    SetDurum(QStringLiteral("Yedekleme için bekleniyor..."), Qt::black);

    // The two browse buttons are reached here by mouse and through eventFilter by key, which
    // clicks them.
    connect(VeriBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { VeriBtnClick(); }); });
    connect(BBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { BBtnClick(); }); });
    connect(YedekBTN, &QPushButton::clicked, this, [this] { Msg::Guard([this] { YedekBTNClick(); }); });
    connect(KapatBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { KapatBtnClick(); }); });
    // The filter re-places the buttons when an edit is resized and turns the opening keys into a
    // click.
    VeriEdit->installEventFilter(this);
    BEdit->installEventFilter(this);
    // Only the two edits take part in the tab order; the browse buttons take no focus.
    setTabOrder(VeriEdit, BEdit);

    KeepPlacement(this, QStringLiteral("Yedekleme"));
}

TYedekForm::~TYedekForm()
{
    // The window is never destroyed while its backup runs (a close waits for
    // the end); should it be, the thread is waited for, not abandoned.
    if (worker_) {
        // Blocks until the backup has returned, so the thread never outlives the window it posts
        // to.
        worker_->wait();
        delete worker_;
    }
}

QString TYedekForm::DatabaseFilter()
{
    return QStringLiteral("Interbase Veritabanı Dosyası (*.gdb)");
}

QString TYedekForm::BackupFilter()
{
    return QStringLiteral("Veritabanı Yedek Dosyası (*.gbk)");
}

void TYedekForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // shown_ limits this to the first show. A later show, e.g. restoring from minimised, does not
    // overwrite a chosen database name or move the focus. With no DM the database field stays
    // empty.
    if (!shown_) {
        shown_ = true;
        if (DM)
            VeriEdit->setText(DM->TeknikDB->DatabaseName);
        PlaceBrowseButtons();
        BEdit->setFocus();
    }
}

void TYedekForm::PlaceBrowseButtons()
{
    for (auto [edit, button] : {std::pair{VeriEdit, VeriBtn}, std::pair{BEdit, BBtn}}) {
        // Worked numbers: an edit 380 wide and 24 high gives h = 20 and w = 26. The button is
        // placed at x = 352, y = 2, and the text margin on the right is 28, so the name never runs
        // under the button.
        const int h = edit->height() - 4;
        const int w = h + 6;
        button->setGeometry(edit->width() - w - 2, 2, w, h);
        edit->setTextMargins(0, 0, w + 2, 0);
    }
}

bool TYedekForm::eventFilter(QObject* watched, QEvent* event)
{
    // Opening keys are consumed (true is returned), so the edit never sees them. A plain Down
    // without Alt, and every other event, goes on to QDialog.
    if (watched == VeriEdit || watched == BEdit) {
        if (event->type() == QEvent::Resize) {
            PlaceBrowseButtons();
        } else if (event->type() == QEvent::KeyPress) {
            // The name is chosen, not typed: Enter, Space, F4 or Alt+Down
            // open the dialog.
            auto* k = static_cast<QKeyEvent*>(event);
            const bool open = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Space ||
                              k->key() == Qt::Key_F4 ||
                              (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier));
            if (open) {
                QPushButton* b = watched == VeriEdit ? VeriBtn : BBtn;
                b->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString TYedekForm::RunDialog(QFileDialog& dialog)
{
    dialog.setWindowTitle(ApplicationCaption());
    dialog.setViewMode(QFileDialog::Detail);
    // A file counts as chosen only when the dialog was accepted with at least one file selected;
    // otherwise the result is empty and the caller leaves its field unchanged.
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // The window takes the keyboard back at once, whatever the window
    // manager does.
    activateWindow();
    // The path is given in the platform's form, e.g. on Windows "C:/data/x.gdb" becomes
    // "C:\data\x.gdb".
    return chosen ? QDir::toNativeSeparators(dialog.selectedFiles().constFirst()) : QString();
}

void TYedekForm::VeriBtnClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("VeriDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(DatabaseFilter());
    const QFileInfo current(VeriEdit->text());
    // The dialog starts in the shown file's folder only when that folder exists, and preselects
    // the file only when it exists too; otherwise it keeps its own start folder.
    if (!VeriEdit->text().isEmpty() && current.absoluteDir().exists()) {
        dialog.setDirectory(current.absolutePath());
        if (current.exists())
            dialog.selectFile(current.fileName());
    }
    const QString chosen = RunDialog(dialog);
    if (!chosen.isEmpty())
        VeriEdit->setText(chosen);
}

void TYedekForm::BBtnClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("BDialog"));
    // A file that does not exist yet may be named; no question is asked about
    // one that does.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilter(BackupFilter());
    dialog.setDefaultSuffix(kBackupSuffix);
    const QString start = !BEdit->text().isEmpty() ? BEdit->text() : VeriEdit->text();
    const QFileInfo info(start);
    if (!start.isEmpty() && info.absoluteDir().exists())
        dialog.setDirectory(info.absolutePath());
    if (!BEdit->text().isEmpty())
        dialog.selectFile(info.fileName());
    QString chosen = RunDialog(dialog);
    // Cancel keeps the previous backup name.
    if (chosen.isEmpty())
        return;
    // A name typed without an extension gets "gbk", whatever the dialog did.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1Char('.') + kBackupSuffix;
    // A name that already has an extension, e.g. "yedek.bak", is kept as it is; "yedek" becomes
    // "yedek.gbk".
    BEdit->setText(chosen);
}

void TYedekForm::SetDurum(const QString& text, const QColor& color)
{
    DurumL->setText(text);
    // The colour lives in the label's own palette, so it lasts until the next SetDurum; ShowLine
    // changes only the text.
    QPalette p = DurumL->palette();
    p.setColor(QPalette::WindowText, color);
    DurumL->setPalette(p);
}

void TYedekForm::YedekBTNClick()
{
    // Ignores a second click during a backup, and any click after one has ended, because
    // BackupFinished leaves the button disabled.
    if (running_ || !YedekBTN->isEnabled())
        return;
    // In client mode, per Server.ini in ProgramDir, nothing is started and the button stays
    // enabled.
    if (ReadServerIni(QDir(ProgramDir).filePath(QStringLiteral("Server.ini"))).client) {
        Msg::Warning(QStringLiteral("Yedekleme İşleminin Server üzerinde yapılması gerekmektedir.."),
                     Msg::kBangCaptionTight);
        return;
    }
    if (BEdit->text().isEmpty()) {
        // An empty backup name only sets a red status; the button stays enabled, so the user can
        // choose a name and retry.
        SetDurum(QStringLiteral("Yedek Dosyası oluşturulamıyor..."), Qt::red);
        return;
    }
    YedekBTN->setEnabled(false);

    // The names are copied here and passed to the thread by value, so the thread never reads the
    // widgets.
    const QString database = VeriEdit->text();
    const QString backupFile = BEdit->text();
    // The program's own connection tells whether a server holds its file; a
    // file held by a server is backed up by that server's service manager.
    bool throughServer = false;
    // The server path is used only when the program's connection is open and its DatabaseName is
    // the very same string. Another file, or the same file spelled differently, is backed up with
    // throughServer false.
    if (DM && DM->TeknikDB->Connected() && database == DM->TeknikDB->DatabaseName)
        throughServer = DM->TeknikDB->connection().throughServer();
    // A server checks the password: the one the program connects with.
    QString password;
    // The password is the text after the "password=" entry of Params, matched case-insensitively;
    // mid(9) drops those nine characters, e.g. "PASSWORD=abc" gives "abc". With several entries
    // the last wins; with none, or no DM, it stays empty.
    if (DM)
        for (const QString& p : DM->TeknikDB->Params)
            if (p.startsWith(QLatin1String("password="), Qt::CaseInsensitive))
                password = p.mid(9);

    // Keeps whatever text is shown but turns it black, e.g. a red "oluşturulamıyor" left by an
    // earlier click.
    SetDurum(DurumL->text(), Qt::black);
    running_ = true;
    // Cleared so a close request from an earlier backup cannot end this one.
    closeRequested_ = false;
    // The window outlives the thread (its destructor waits for it); what the
    // thread hands over runs on the window's thread, in order.
    worker_ = QThread::create([this, database, backupFile, throughServer, password] {
        QString error;
        try {
            dbbackup::Backup(
                database, backupFile, throughServer,
                [this](const QString& line) {
                    QMetaObject::invokeMethod(
                        this, [this, line] { ShowLine(line); }, Qt::QueuedConnection);
                },
                password);
        } catch (const fb::Error& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = Msg::UnknownErrorText();
        }
        QMetaObject::invokeMethod(
            this, [this, error] { BackupFinished(error); }, Qt::QueuedConnection);
    });
    worker_->setObjectName(QStringLiteral("Yedekleme"));
    worker_->start();
}

void TYedekForm::ShowLine(const QString& line)
{
    // Each line replaces the previous one and is painted at once.
    DurumL->setText(line);
    // repaint() paints the label right away rather than scheduling the paint for later.
    DurumL->repaint();
}

void TYedekForm::BackupFinished(const QString& error)
{
    if (worker_) {
        // The thread's last act is to queue this call, so the wait is short. worker_ is cleared
        // after the delete so the destructor does not wait a second time.
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
    }
    running_ = false;
    // The button stays disabled: another backup needs the window anew.
    if (error.isEmpty())
        SetDurum(QStringLiteral("YEDEKLEME İŞLEMİ SONA ERDİ."), QColor(0, 128, 0));
    else
        Msg::ErrorReport(error);
    // BackupEnded is emitted on success and on failure, before any deferred close.
    emit BackupEnded(error);
    if (closeRequested_)
        QDialog::done(QDialog::Rejected);
}

void TYedekForm::KapatBtnClick()
{
    // QDialog turns a close into reject() and so into done(); during a backup it is held back like
    // Esc or the title-bar button.
    close();
}

void TYedekForm::done(int result)
{
    // A close asked for while the backup runs takes effect at its end.
    if (running_) {
        closeRequested_ = true;
        return;
    }
    QDialog::done(result);
}
