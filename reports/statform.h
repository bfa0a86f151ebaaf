#pragma once
// What the personnel and customer report windows share: the title band and
// three pages without tabs (the menu with its links, status text and gauge;
// the summary with its grid; the detail with its list and the four counts),
// the moves between them, and the progress shown while a summary is counted.
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>

#include <functional>

#include "common/ui/gridarranger.h"
#include "reports/statrules.h"

class KeyRules;
class QAbstractItemView;
class QGridLayout;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class TDBGrid;
class TReportGrid;

struct StatFormTexts
{
    QString title;       // the band and the menu page's title
    QString summaryLink; // runs the summary
    QString detailLink;  // goes to the detail page
    QString closeText;   // closes the window (a link and a button on each page)
    QString picture;     // the menu picture's name (MenuIcon)
    bool webLinkCloses = false;
};

class TStatForm : public QDialog
{
    Q_OBJECT
public:
    TStatForm(const StatFormTexts& texts, QWidget* parent = nullptr);
    ~TStatForm() override;

    QLabel* TitleBand;
    QStackedWidget* Sayfalar;

    // The menu page.
    QWidget* MenuPage;
    QLabel* MenuTitle;
    QLabel* Resim;
    QPushButton* OzetLink;
    QPushButton* DetayLink;
    QPushButton* KapatLink;
    QPushButton* WebLink;
    QLabel* DurumLb;
    QProgressBar* Gauge1;

    // The summary page.
    QWidget* OzetPage;
    QPushButton* OzetDonusBtn;
    QPushButton* OzetKapatBtn;
    TReportGrid* GridView1;

    // The detail page: the window puts its choice line into DetayChoice and
    // its list into DetayGrid.
    QWidget* DetayPage;
    QPushButton* DetayDonusBtn;
    QPushButton* DetayKapatBtn;
    QWidget* DetayChoice;
    TDBGrid* DetayGrid;
    QLabel* TamamLb;    // behind "Tamamlanan Servis Sayısı : "
    QLabel* IptalLb;    // behind "İptal Edilen Servis Sayısı : "
    QLabel* OlumsuzLb;  // behind "Olumsuz Servis Sayısı : "
    QLabel* BekleyenLb; // behind "Bekleyen Servis Sayısı : "

    // "Rapor Sayfasına Dönüş".
    void ShowMenuPage();
    virtual void OzetLinkClick() = 0;
    virtual void DetayLinkClick() = 0;
    void WebLinkClick();

    // Shows the counts of the states "3", "2", "4" and "1" behind their captions.
    void ShowCounts(const statrules::StateCounts& counts);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;
    // The detail page was left for another page: its list is closed.
    virtual void DetayPageLeft();
    // The window closes: its datasets are closed.
    virtual void FormClose() = 0;
    virtual void FormShow() {}
    virtual bool HandleKey(QWidget* receiver, QKeyEvent* e);
    void ShowPage(QWidget* page);

    // Progress while a summary is counted: the status text shown at once and
    // a wait pointer; the gauge runs to max, repainted as it moves.
    void BeginProgress();
    void SetGaugeMax(int max);
    // The share of the work done, 0 to 1, as a position of the gauge.
    void SetGaugeShare(double done);
    void EndProgress();

    KeyRules* Keys() const { return keys_; }
    // The layout of the detail page's choice line.
    QGridLayout* ChoiceLayout;

private:
    QWidget* makePage(QPushButton*& back, QPushButton*& close, QVBoxLayout*& body);

    StatFormTexts texts_;
    KeyRules* keys_;
    bool closing_ = false;
    bool busy_ = false;
    QElapsedTimer repainted_;
};

// A grey note in the middle of a list while the list has no rows, telling
// what fills it (text() is asked each time the list changes; an empty text
// shows nothing). Set on the list after its model.
class EmptyListHint : public QLabel
{
    Q_OBJECT
public:
    EmptyListHint(QAbstractItemView* view, std::function<QString()> text);
    // Asks the text again, for a change the list does not see.
    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QAbstractItemView* view_;
    std::function<QString()> text_;
};

// The text that a summary shows while it is counted.
QString ReportBusyText();

// The columns of the summary grids: a count (a whole number; its footer sum
// with dots grouping thousands), a share in percent drawn as a bar with its
// value on it in the shortest decimal form, and a rating of 0 to 5 stars.
ReportColumn CountColumn(const QString& name, const QString& title, int width);
ReportColumn PercentColumn(const QString& name, const QString& title, int width);
ReportColumn RatingColumn(const QString& name, const QString& title, int width);
