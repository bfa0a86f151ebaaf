#pragma once
// The backup window: the database file is backed up into a backup file by the
// database engine's own backup service, its output shown line by line. Only
// on the machine that holds the database (local mode of "Server.ini").
//
// The backup runs on a thread of its own, which hands each output line and
// the end to the window through its event queue; the window stays responsive
// and repaints meanwhile, and a close asked for while the backup runs takes
// effect when it has ended.
#include <QColor>
#include <QDialog>
#include <QString>

class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QThread;

class TYedekForm : public QDialog
{
    Q_OBJECT
public:
    explicit TYedekForm(QWidget* parent = nullptr);
    ~TYedekForm() override;

    QLabel* TitleBand;
    QLabel* NotLabel;    // "NOT :"
    QLabel* NotText;     // what the users are asked to do
    QLabel* VeriLabel;   // "Veritabanı Dosyası"
    QLineEdit* VeriEdit; // the database file; chosen only with VeriBtn
    QPushButton* VeriBtn;
    QLabel* BLabel;   // "Yedek Dosyası"
    QLineEdit* BEdit; // the backup file; chosen only with BBtn
    QPushButton* BBtn;
    QLabel* DurumLabel; // "Durum : "
    QLabel* DurumL;     // the state, the service's latest line, the result
    QPushButton* YedekBTN;
    QPushButton* KapatBtn;

    // The folder whose "Server.ini" says whether this is a workstation of a
    // server (client mode): the program's data folder unless a test sets it.
    QString ProgramDir;

    // The dialog filters.
    static QString DatabaseFilter();
    static QString BackupFilter();

    void VeriBtnClick();
    void BBtnClick();
    void YedekBTNClick();
    void KapatBtnClick();

    // True from the start of a backup until its end has been handled.
    bool Running() const { return running_; }

public slots:
    void done(int result) override;

signals:
    // A backup has ended; error is empty when it succeeded.
    void BackupEnded(const QString& error);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetDurum(const QString& text, const QColor& color);
    void ShowLine(const QString& line);
    void BackupFinished(const QString& error);
    void PlaceBrowseButtons();
    // Runs the file dialog of one of the inputs; the chosen file, or empty.
    QString RunDialog(QFileDialog& dialog);

    QThread* worker_ = nullptr;
    bool shown_ = false;
    bool running_ = false;
    bool closeRequested_ = false;
};
