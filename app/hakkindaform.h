#pragma once
// The about box: the house picture, the product and version, links to the
// maker's web site and e-mail address, a slowly scrolling text about the maker
// and a close button.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTextDocument;
class QTimer;

#include "common/core/utils.h" // the maker's addresses

// A text that scrolls upwards, one pixel a step, and starts again from the
// bottom when it has left the top. It stands still while the pointer rests on it.
class TKayanYazi : public QWidget
{
    Q_OBJECT
public:
    explicit TKayanYazi(QWidget* parent = nullptr);
    ~TKayanYazi() override;

    void setHtml(const QString& html);
    QString toPlainText() const;

    // The milliseconds between two steps.
    void setInterval(int ms);
    int interval() const;
    bool isRunning() const;

    // How far the text has moved up from its starting place (the bottom edge),
    // in pixels.
    int offset() const { return offset_; }
    // The offset at which the text has wholly left the top; the next step
    // starts it again from the bottom.
    int endOffset() const;
    // Moves the text up by one pixel (what the timer does); nothing while the
    // pointer rests on it.
    void Step();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void layoutText();

    QTextDocument* doc_;
    QTimer* timer_;
    int offset_ = 0;
    bool hovered_ = false;
};

class THakkindaForm : public QDialog
{
    Q_OBJECT
public:
    explicit THakkindaForm(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* BaslikLabel;
    QLabel* SurumLabel;
    QLabel* WebLink;
    QLabel* EMailLink;
    QLabel* VeritabaniLabel;
    TKayanYazi* KayanYazi;
    QPushButton* KapatBtn;

    // The database this workstation uses as the connection names it: the
    // file, or server:path; empty before the connection is made.
    static QString DatabaseLocation();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void LinkClick(const QString& link);
    void KapatBtnClick();
};
