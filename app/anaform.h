#pragma once
// The main window: a title band, the navigation bar on the left, the house
// picture in the lower right corner and six keyboard shortcuts. Every function
// is a window of its own, opened modally through OpenWindow (windows.h).
// Closing asks first; Yes saves the placement, disconnects the database and
// ends the program.
#include <QMainWindow>

class PlacementKeeper;
class QAction;
class QKeyEvent;
class QLabel;
class QToolButton;
class TNavBar;

// The area right of the navigation bar: a quiet background with the house
// picture in its lower right corner.
class TResimPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TResimPanel(QWidget* parent = nullptr);
    // Where the picture is drawn, in the panel's coordinates.
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;
};

class TAnaForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TAnaForm(QWidget* parent = nullptr);
    ~TAnaForm() override;

    // The placement section in "Ayarlar.ini".
    static QString PlacementSection();
    // The text of ApplicationCaption that the window sets when shown.
    static QString CaptionText();

    QLabel* BaslikBand;
    TNavBar* BarMenu;
    TResimPanel* ResimPanel;
    PlacementKeeper* FormStorage1;

    // The keyboard shortcuts; children of ActionManager1 and added to the window.
    QObject* ActionManager1;
    QAction* ServisIslemi;  // Ctrl+S
    QAction* CariKart;      // Ctrl+K
    QAction* ServisElemani; // Ctrl+E
    QAction* SorunTan;      // Ctrl+O
    QAction* SonucTan;      // Ctrl+N
    QAction* ServisFormu;   // Ctrl+F

    // The navigation bar's sections, in order.
    enum Bolum { Islemler = 0, Raporlar = 1, Servis = 2, Bemara = 3 };

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CreateActions();
    void CreateNavigation();

    void FormShow();
    // True when the window may close: the question was answered Yes and the
    // database was let go.
    bool FormCloseQuery();
    // Every typed character passes through TurkishUpperChar; returns true when
    // the event was replaced by its upper-case form.
    bool FormKeyPress(QObject* receiver, QKeyEvent* e);

    void ServisIslemiExecute();
    void CariKartExecute();
    void ServisElemaniExecute();
    void SorunTanExecute();
    void SonucTanExecute();
    void ServisFormuExecute();
    void PerRaporClick();
    void MusRaporClick();
    void EncokSorunClick();
    void YedeklemeClick();
    void CariKodClick();
    void FirmaClick();
    void HakkindaClick();
    void WebSitesiClick();
    void EMailClick();
    void CikisClick();

    void Open(const QString& className);
};
