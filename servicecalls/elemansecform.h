#pragma once
// Ticking the staff members of a call; the ticked names are stored in the
// call's SERVIS_ELAMANI, joined by " , " in list order.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class TDataSet;

// The joined text of the ticked names, in list order.
QString JoinStaff(const QStringList& tickedInListOrder);

class TElemanSecForm : public QDialog
{
    Q_OBJECT
public:
    explicit TElemanSecForm(QWidget* parent = nullptr);

    QLabel* Baslik;
    QToolButton* KapatBtn;
    QListWidget* CheckList;
    QPushButton* VazgecBtn;
    QPushButton* TamamBtn;

    // Lists every staff member of the staff table in its order, ticking those
    // whose name occurs in the call's current text.
    void Fill(TDataSet* staff, const QString& current);
    QStringList Ticked() const;

    void TamamBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QPoint dragFrom_;
};
