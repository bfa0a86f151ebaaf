#pragma once
// The splash window: version, progress, and the connection to the database.
#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;

class TAcilForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAcilForm(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label1;
    QProgressBar* Pb1;
    QTimer* Timer1;

    // The folder whose "Server.ini" and "BMData" are used: the program's data
    // folder DataDir() unless a test says otherwise.
    QString ProgramDir;
    // An installed program (its data in the user's folder) starts a user's
    // first run with an empty database there; a copy in a writable folder
    // does not (it reports the missing database, as it always has).
    bool CreateMissingDatabase = false;

    // True when the connection failed and the program is to end.
    bool TerminateRequested() const { return terminate_; }
    // The database name used for the connection (for tests and messages).
    QString DatabaseName() const { return databaseName_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

private:
    void FormShow();
    void FormActivate();
    void Timer1Timer();

    bool activated_ = false;
    bool terminate_ = false;
    QString databaseName_;
};

// The start picture: drawn, not loaded, so the program needs no image files.
QPixmap SplashPicture();
