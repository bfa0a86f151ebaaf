// The backup window, driven by keys and buttons: the file names chosen only
// through their dialogs, the refusals (client mode, no backup file), a backup
// whose lines arrive while the window stays usable, its errors, a close asked
// for while it runs, and a backup taken while another workstation keeps
// saving calls, restored and opened by the data module.
#include <QtTest>

#include "common/core/utils.h"
#include "common/ui/placement.h"
#include "data/dbbackup.h"
#include "data/dm.h"
#include "data/fb.h"
#include "fixture.h"
#include "keys.h"
#include "maintenance/yedekform.h"
#include "modal.h"
#include "peer.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

const QStringList kSeed = {
    "INSERT INTO PERSONEL (ELEMAN) VALUES ('ŞÜKRÜ ÇAĞLAR')",
    "INSERT INTO SORUN (SORUN) VALUES ('YAZICI ÇALIŞMIYOR')",
    "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('000001', 'İSMAİL', 'ÖZTÜRK', '2125550101')",
    "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('000002', 'AYŞE', 'IŞIK', '2125550102')",
    "INSERT INTO SERVIS (CARI_KODU, ADI, TARIH, DURUM, SORUN) VALUES ('000001', 'İSMAİL', '05.03.2008', '1', "
    "'YAZICI ÇALIŞMIYOR')",
    "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI) VALUES (1, '000002', 'AYŞE')",
};

// Records the label's text each time it is painted.
struct PaintedTexts : QObject
{
    explicit PaintedTexts(QLabel* label) : label_(label) { label->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == label_ && e->type() == QEvent::Paint && (texts.isEmpty() || texts.constLast() != label_->text()))
            texts << label_->text();
        return false;
    }
    QLabel* label_;
    QStringList texts;
};

QColor textColour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

// Answers the next file dialog: checks what it offers, then chooses name
// (a full path, or a name typed into its folder) or cancels when name is
// empty. A dialog the answer did not close is cancelled (left is set), so a
// wrong answer fails the test instead of leaving it waiting.
struct DialogSeen
{
    bool shown = false;
    bool left = false;
    QStringList filters;
    QString directory;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString suffix;
};

std::shared_ptr<DialogSeen> AnswerFileDialog(const QString& name)
{
    auto seen = std::make_shared<DialogSeen>();
    WhenModal<QFileDialog>([seen, name](QFileDialog* d) {
        seen->shown = true;
        seen->filters = d->nameFilters();
        seen->directory = d->directory().absolutePath();
        seen->mode = d->acceptMode();
        seen->suffix = d->defaultSuffix();
        if (name.isEmpty()) {
            d->reject();
            return;
        }
        // Typed into the name field, as the user does in the active dialog.
        // (selectFile() leaves the field as it is once it has the focus,
        // which it gets when the dialog is activated: an answer coming after
        // that chose the folder, not the name.)
        auto* field = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!field) {
            seen->left = true;
            d->reject();
            return;
        }
        QApplication::setActiveWindow(d);
        field->setFocus();
        field->setText(name);
        // What the dialog's own button does (QFileDialog::accept is protected).
        static_cast<QDialog*>(d)->accept();
        if (d->isVisible()) {
            seen->left = true;
            d->reject();
        }
    });
    return seen;
}

} // namespace

class TestYedekForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }
    void init()
    {
        fx.setUp(kSeed);
        out_ = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        out_.reset();
        fx.tearDown();
    }

    void opensReady();
    void inputsAreChosenThroughTheirDialogs_data();
    void inputsAreChosenThroughTheirDialogs();
    void typingChangesNoInput();
    void clientModeRefuses_data();
    void clientModeRefuses();
    void noBackupFileShowsRedText();
    void unwritableBackupFileIsReported();
    void backupShowsLinesAndRestores();
    void closeWaitsForTheEnd_data();
    void closeWaitsForTheEnd();
    void backupWhileAnotherWorkstationSaves();

private:
    // Shows the window with a backup file already chosen (through its dialog).
    void chooseBackupFile(TYedekForm& f, const QString& path);
    // Presses "Yedeklemeye Başla" by its key and waits for the end of the
    // backup it starts.
    void startAndWait(TYedekForm& f);

    Fixture fx;
    std::unique_ptr<QTemporaryDir> out_;
};

void TestYedekForm::chooseBackupFile(TYedekForm& f, const QString& path)
{
    auto seen = AnswerFileDialog(path);
    f.BEdit->setFocus();
    PressKey(Qt::Key_F4);
    QVERIFY(seen->shown);
    QVERIFY(!seen->left);
    QCOMPARE(f.BEdit->text(), path);
}

void TestYedekForm::startAndWait(TYedekForm& f)
{
    QSignalSpy ended(&f, &TYedekForm::BackupEnded);
    // A mnemonic presses its button a moment later, as on the screen.
    QTest::keyClick(&f, Qt::Key_Y, Qt::AltModifier);
    QTRY_VERIFY(!f.YedekBTN->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(ended.count() == 1, 60000);
}

void TestYedekForm::opensReady()
{
    TYedekForm f;
    ShowActive(f);
    QCOMPARE(f.windowTitle(), ApplicationCaption());
    QCOMPARE(f.TitleBand->text(), QString("Yedekleme"));
    QCOMPARE(f.NotLabel->text(), QString("NOT :"));
    QCOMPARE(f.NotText->text(), QString("Yedekleme işlemi sırasında diğer kullanıcıların sistemden çıkmaları\n"
                                        "gerekmektedir. \n\n"
                                        "Yedekleme işleminin Server üzerinden yapılması şiddetle tavsiye edilir."));
    QCOMPARE(f.VeriLabel->text().remove('&'), QString("Veritabanı Dosyası"));
    QCOMPARE(f.BLabel->text().remove('&'), QString("Yedek Dosyası"));
    QCOMPARE(f.DurumLabel->text(), QString("Durum : "));
    QCOMPARE(f.YedekBTN->text().remove('&'), QString("Yedeklemeye Başla"));
    QCOMPARE(f.KapatBtn->text().remove('&'), QString("Kapat"));
    // The connection's database, no backup file yet, waiting.
    QCOMPARE(f.VeriEdit->text(), fx.db().path());
    QVERIFY(f.BEdit->text().isEmpty());
    QCOMPARE(f.DurumL->text(), QString("Yedekleme için bekleniyor..."));
    QVERIFY(f.YedekBTN->isEnabled());
    QVERIFY(f.VeriEdit->isReadOnly() && f.BEdit->isReadOnly());
    // Can be minimised, not maximised; it fits an office screen.
    QVERIFY(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(f.frameGeometry().width() <= 1024 && f.frameGeometry().height() <= 700);
    QCOMPARE(TYedekForm::DatabaseFilter(), QString("Interbase Veritabanı Dosyası (*.gdb)"));
    QCOMPARE(TYedekForm::BackupFilter(), QString("Veritabanı Yedek Dosyası (*.gbk)"));
}

void TestYedekForm::inputsAreChosenThroughTheirDialogs_data()
{
    QTest::addColumn<bool>("database"); // VeriEdit, else BEdit
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed"); // the name given to the dialog
    QTest::addColumn<QString>("shown"); // what the input shows afterwards ("" unchanged)
    QTest::newRow("backup, F4, no extension") << false << int(Qt::Key_F4) << "yedek"
                                              << "yedek.gbk";
    QTest::newRow("backup, Enter, with extension") << false << int(Qt::Key_Return) << "pazartesi.gbk"
                                                   << "pazartesi.gbk";
    QTest::newRow("backup, Space, Turkish name") << false << int(Qt::Key_Space) << "Yedek Şubat"
                                                 << "Yedek Şubat.gbk";
    QTest::newRow("backup, cancelled") << false << int(Qt::Key_F4) << ""
                                       << "";
    QTest::newRow("database, Enter, another file") << true << int(Qt::Key_Return) << "diger.gdb"
                                                   << "diger.gdb";
    QTest::newRow("database, cancelled") << true << int(Qt::Key_F4) << ""
                                         << "";
}

void TestYedekForm::inputsAreChosenThroughTheirDialogs()
{
    QFETCH(bool, database);
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // The other database exists: the database dialog takes existing files only.
    QFile other(QFileInfo(fx.db().path()).absoluteDir().filePath("diger.gdb"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();

    TYedekForm f;
    ShowActive(f);
    QLineEdit* edit = database ? f.VeriEdit : f.BEdit;
    const QString before = edit->text();
    // The backup dialog starts in the database's folder while no backup file
    // is chosen; the database dialog in the folder of the file shown.
    const QString folder = QFileInfo(fx.db().path()).absolutePath();
    auto seen = AnswerFileDialog(typed);
    edit->setFocus();
    PressKey(key);
    QVERIFY(seen->shown);
    QVERIFY(!seen->left);
    QCOMPARE(seen->directory, folder);
    if (database) {
        QCOMPARE(seen->filters, QStringList{TYedekForm::DatabaseFilter()});
        QCOMPARE(seen->mode, QFileDialog::AcceptOpen);
    } else {
        QCOMPARE(seen->filters, QStringList{TYedekForm::BackupFilter()});
        QCOMPARE(seen->mode, QFileDialog::AcceptSave);
        QCOMPARE(seen->suffix, QString("gbk"));
    }
    QCOMPARE(edit->text(), shown.isEmpty() ? before : QDir(folder).filePath(shown));
    // Nothing was written anywhere by choosing.
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath("yedek.gbk")));
    QCOMPARE(f.DurumL->text(), QString("Yedekleme için bekleniyor..."));
}

void TestYedekForm::typingChangesNoInput()
{
    TYedekForm f;
    ShowActive(f);
    const QString database = f.VeriEdit->text();
    f.VeriEdit->setFocus();
    TypeText("abc");
    PressKey(Qt::Key_Backspace);
    PressKey(Qt::Key_Delete);
    f.BEdit->setFocus();
    TypeText("xyz");
    QCOMPARE(f.VeriEdit->text(), database);
    QVERIFY(f.BEdit->text().isEmpty());
}

void TestYedekForm::clientModeRefuses_data()
{
    // Where "Server.ini" lies: the window's own rule (the data folder: beside
    // the program, or the user's folder of an installed program), or a folder
    // given to the window.
    QTest::addColumn<bool>("inDataDir");
    QTest::newRow("the data folder") << true;
    QTest::newRow("a folder given") << false;
}

void TestYedekForm::clientModeRefuses()
{
    QFETCH(bool, inDataDir);
    QTemporaryDir program;
    const QString folder = inDataDir ? DataDir() : program.path();
    const QString iniPath = QDir(folder).filePath("Server.ini");
    QVERIFY(!QFileInfo::exists(iniPath));
    const auto removeIni = qScopeGuard([&] { QFile::remove(iniPath); });
    QFile ini(iniPath);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[SERVER OPTIMIZE]\r\nClient=1\r\nIP=127.0.0.1\r\nDizin=/srv/Kovanet.gdb\r\n");
    ini.close();
    const QString target = out_->filePath("istemci.gbk");
    for (bool withFile : {false, true}) {
        TYedekForm f;
        if (!inDataDir)
            f.ProgramDir = program.path();
        ShowActive(f);
        if (withFile)
            chooseBackupFile(f, target);
        QTest::keyClick(&f, Qt::Key_Y, Qt::AltModifier);
        QTRY_COMPARE(fx.uncheckedBoxes(), 1);
        fx.expectBox("Yedekleme İşleminin Server üzerinde yapılması gerekmektedir..", ".::!::.", QMessageBox::Warning);
        QVERIFY(!f.Running());
        QVERIFY(f.YedekBTN->isEnabled());
        QCOMPARE(f.DurumL->text(), QString("Yedekleme için bekleniyor..."));
        QTest::qWait(200);
        QVERIFY(!QFileInfo::exists(target));
    }
}

void TestYedekForm::noBackupFileShowsRedText()
{
    TYedekForm f;
    ShowActive(f);
    QTest::keyClick(&f, Qt::Key_Y, Qt::AltModifier);
    QTRY_COMPARE(f.DurumL->text(), QString("Yedek Dosyası oluşturulamıyor..."));
    QCOMPARE(textColour(f.DurumL), QColor(Qt::red));
    QVERIFY(f.YedekBTN->isEnabled());
    QVERIFY(!f.Running());
    // Chosen afterwards, the backup runs from the same window.
    chooseBackupFile(f, out_->filePath("sonra.gbk"));
    startAndWait(f);
    QCOMPARE(f.DurumL->text(), QString("YEDEKLEME İŞLEMİ SONA ERDİ."));
    QVERIFY(QFileInfo(out_->filePath("sonra.gbk")).size() > 0);
}

void TestYedekForm::unwritableBackupFileIsReported()
{
    TYedekForm f;
    ShowActive(f);
    // The folder vanished after the file was chosen (a removed disk).
    const QString target = out_->filePath("cikarilan-disk/yedek.gbk");
    QVERIFY(QDir().mkpath(out_->filePath("cikarilan-disk")));
    chooseBackupFile(f, target);
    QVERIFY(QDir(out_->filePath("cikarilan-disk")).removeRecursively());
    startAndWait(f);
    QVERIFY(!fx.boxes().shown().isEmpty());
    const Msg::Shown box = fx.boxes().shown().constLast();
    fx.expectBox(box.text, ApplicationTitle(), QMessageBox::Critical);
    // The program names the file itself, the engine's words beneath.
    QVERIFY2(box.text.startsWith(target + " yedek dosyası oluşturulamadı: klasörü yok ya da yazılamıyor.\n"),
             qPrintable(box.text));
    QVERIFY(box.text.endsWith('.'));
    QVERIFY(!f.YedekBTN->isEnabled());
    QVERIFY(f.DurumL->text() != QString("YEDEKLEME İŞLEMİ SONA ERDİ."));
    QVERIFY(!QFileInfo::exists(target));
    // The database the backup read is untouched and still in use.
    QVERIFY(DM->TeknikDB->Connected());
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM CARI").toInt(), 2);
}

void TestYedekForm::backupShowsLinesAndRestores()
{
    TYedekForm f;
    ShowActive(f);
    const QString target = out_->filePath("Yedek Şubat.gbk");
    chooseBackupFile(f, target);
    // Every text the label painted, and the ticks of a timer of the window's
    // thread while the backup runs.
    PaintedTexts painted(f.DurumL);
    int ticks = 0;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, [&] { ticks += f.Running() ? 1 : 0; });
    watch.start();
    startAndWait(f);
    watch.stop();
    const QStringList shownLines = painted.texts;

    QCOMPARE(f.DurumL->text(), QString("YEDEKLEME İŞLEMİ SONA ERDİ."));
    QCOMPARE(textColour(f.DurumL), QColor(0, 128, 0));
    QVERIFY(!f.YedekBTN->isEnabled());
    QCOMPARE(fx.uncheckedBoxes(), 0);
    // The server's lines, one after another, each replacing the last.
    const QStringList lines = shownLines.filter(QRegularExpression("^gbak:"));
    QVERIFY2(lines.size() > 20, qPrintable(shownLines.join('\n')));
    QVERIFY(lines.filter("writing data for table CARI").size() == 1);
    // The window's own timer kept running while the backup ran (a small
    // database is backed up within a few of its ticks on a busy machine).
    QVERIFY(ticks > 0);
    // The button does not start a second backup.
    const QDateTime written = QFileInfo(target).lastModified();
    QTest::keyClick(&f, Qt::Key_Y, Qt::AltModifier);
    QTest::qWait(300);
    QVERIFY(!f.Running());
    QCOMPARE(QFileInfo(target).lastModified(), written);

    // The file restores to the same rows.
    const dbbackup::Contents c = dbbackup::Verify(target, {});
    const QList<QPair<QString, qint64>> expected = {{"CARI", 2},   {"PERSONEL", 1}, {"SORUN", 1}, {"SONUC", 0},
                                                    {"SERVIS", 1}, {"TEKNIK", 1},   {"BILGI", 0}};
    QCOMPARE(c.counts, expected);

    // Reopened, the window is ready again.
    TYedekForm again;
    ShowActive(again);
    QVERIFY(again.YedekBTN->isEnabled());
    QVERIFY(again.BEdit->text().isEmpty());
}

void TestYedekForm::closeWaitsForTheEnd_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Kapat") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("title bar") << 2;
}

void TestYedekForm::closeWaitsForTheEnd()
{
    QFETCH(int, how);
    TYedekForm f;
    ShowActive(f);
    const QString target = out_->filePath("kapanis.gbk");
    chooseBackupFile(f, target);
    QSignalSpy ended(&f, &TYedekForm::BackupEnded);
    QSignalSpy finished(&f, &QDialog::finished);
    // Pressed at once, within the same turn of the event loop, so that the
    // close is surely asked for while the backup runs.
    f.YedekBTN->click();
    QVERIFY(f.Running());
    if (how == 0)
        f.KapatBtn->click();
    else if (how == 1)
        QTest::keyClick(&f, Qt::Key_Escape);
    else
        f.close();
    // Still there while the backup runs.
    QVERIFY(f.isVisible());
    QCOMPARE(finished.count(), 0);
    QVERIFY(ended.wait(60000));
    QTRY_VERIFY(!f.isVisible());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(ended.first().first().toString(), QString());
    QCOMPARE(dbbackup::Verify(target, {}).counts.first().second, 2);
}

void TestYedekForm::backupWhileAnotherWorkstationSaves()
{
    // A demo shop's database.
    {
        QProcess tool;
        tool.start(QCoreApplication::applicationDirPath() + "/kovanet-db", {"demo", fx.db().path()});
        QVERIFY(tool.waitForFinished(120000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    }
    Peer peer({"save-calls", fx.db().path(), "60"});
    QVERIFY(!peer.waitLine("READY", 30000).isEmpty());

    // id -> the moment its commit returned.
    QMap<int, qint64> saved;
    auto take = [&](int timeoutMs) {
        const QString line = peer.waitLine("SAVED", timeoutMs);
        if (line.isEmpty())
            return false;
        const QStringList parts = line.split(' ');
        saved.insert(parts[1].toInt(), parts[2].toLongLong());
        return true;
    };
    while (saved.size() < 20)
        QVERIFY2(take(10000), qPrintable(peer.errors()));
    const QList<int> beforeStart = saved.keys();
    const int calls = fx.db().scalar("SELECT COUNT(*) FROM SERVIS").toInt();
    const int customers = fx.db().scalar("SELECT COUNT(*) FROM CARI").toInt();
    QVERIFY(customers > 100);

    TYedekForm f;
    ShowActive(f);
    const QString target = out_->filePath("calisirken.gbk");
    chooseBackupFile(f, target);
    startAndWait(f);
    const qint64 end = QDateTime::currentMSecsSinceEpoch();
    QCOMPARE(f.DurumL->text(), QString("YEDEKLEME İŞLEMİ SONA ERDİ."));
    // The other workstation goes on saving after the end.
    QList<int> afterEnd;
    while (afterEnd.size() < 5) {
        QVERIFY2(take(10000), qPrintable(peer.errors()));
        const auto last = std::prev(saved.cend());
        if (last.value() > end)
            afterEnd << last.key();
    }

    const QString restored = out_->filePath("geri.gdb");
    const dbbackup::Contents c = dbbackup::Restore(target, restored, false, {});
    QCOMPARE(c.counts[4].first, QString("SERVIS"));
    QVERIFY(c.counts[4].second >= calls);
    // The restored database opens in the program: every call committed
    // before the backup started is there, none committed after its end.
    TDM* previous = DM;
    {
        TDM dm;
        DM = &dm;
        dm.TeknikDB->DatabaseName = restored;
        dm.TeknikDB->Open();
        dm.ServisTB->Open();
        QCOMPARE(dm.ServisTB->RecordCount(), int(c.counts[4].second));
        for (int id : beforeStart)
            QVERIFY2(dm.ServisTB->Locate("OTOMATIK", id), qPrintable(QString::number(id)));
        for (int id : afterEnd)
            QVERIFY2(!dm.ServisTB->Locate("OTOMATIK", id), qPrintable(QString::number(id)));
        // Every customer, walked through the card's table (read a screen at
        // a time).
        dm.CariTb->Open();
        int seen = 0;
        for (dm.CariTb->First(); !dm.CariTb->Eof(); dm.CariTb->Next())
            ++seen;
        QCOMPARE(seen, customers);
        dm.TeknikDB->Close();
    }
    DM = previous;
}

QTEST_MAIN(TestYedekForm)
#include "tst_yedekform.moc"
