#pragma once
// Carry-over of unfinished calls: the check for waiting calls of earlier days,
// the carry-over window, the date dialog, and writing one carry-over (the
// source marked carried over, a waiting copy on the new date) as one unit.
#include <QDate>
#include <QDialog>

class QLabel;
class QMenu;
class QPushButton;
class TDataSet;
class TDateEdit;
class TDBGrid;

// The unfinished-call check for the work date's text (dd.mm.yyyy).
void UnfinishedCallCheck(const QString& dateText, QWidget* parent);

// The current call of the service call window's table to the target date
// (WriteCarryOver of servicecalls/callrules.h). The source's change and the
// copy are committed together or not at all. A call that another workstation
// changed meanwhile (carried it over itself, for one) is not carried:
// DataSetError with CarriedElsewhereText().
void CarryOverTableRow(TDataSet* servisTB, const QDate& target);

// A call found by its OTOMATIK, with the copied values given by name (the same
// rule). False when the call no longer exists (nothing is written).
// seenVersion: the row version of the call as the caller's list showed it; a
// call whose version moved on since is not carried (DataSetError with
// CarriedElsewhereText()), so that two workstations carrying the same call
// make one copy.
bool CarryOverById(int otomatik, const QVariantMap& source, const QDate& target,
                   const QVariant& seenVersion = QVariant());

// "Bu servis siz bakarken başka bir bilgisayarda değiştirildi ..."
QString CarriedElsewhereText();

// "Bu Servisi <date> tarihine devretmek istediğinizden Emin misiniz?"
bool ConfirmCarryOver(const QString& shownDate);

// The date dialog: the accepted date text, or empty.
QString AskCarryOverDate(const QDate& base, QWidget* parent);

class TDevirTarForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDevirTarForm(QWidget* parent = nullptr);

    QPushButton* GeriBtn;
    TDateEdit* DateEdit1;
    QPushButton* IleriBtn;
    QPushButton* VazgecBtn;
    QPushButton* TamamBtn;

    void TamamBtnClick();
    void VazgecBtnClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QDate base_;
};

class TDevirForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDevirForm(QWidget* parent = nullptr);

    QLabel* TitleBand;
    TDBGrid* DBGrid1;
    QPushButton* BuguneBtn;
    QPushButton* YarinaBtn;
    QPushButton* TariheBtn;
    QPushButton* CikisBtn;
    QMenu* PopupMenu1;

    void BuguneBtnClick();
    void YarinaBtnClick();
    void TariheBtnClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void CarryOver(const QDate& target, const QString& shownDate);
};
