#pragma once
// The further bound inputs: amounts, dates (and a plain date input with a
// calendar), look-up drop-downs over another dataset, option groups over a
// coded column and check-box groups over a bit set stored as decimal text.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QVariant>

#include "common/ui/dbcontrols.h"

class QAbstractButton;
class QButtonGroup;
class QToolButton;

// An amount: shown with ",0.00" (Turkish separators) also while editing;
// typed as "1234,5", "1.234,50" or "1234.5".
class TDBAmountEdit : public TDBEdit
{
    Q_OBJECT
public:
    explicit TDBAmountEdit(QWidget* parent = nullptr);
    static QString Format(double value);
    // Reads a typed amount; throws DataSetError for text that is no number.
    static double Parse(const QString& text, bool* empty = nullptr);

protected:
    QString TextOf(TField* f) const override;
    void Store(TField* f) override;
};

// A date typed as dd.mm.yyyy, with a button that opens a calendar.
class TDateEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);

    QLineEdit* Edit;
    QToolButton* Button;
    // The title of the calendar window.
    QString CalendarTitle = QStringLiteral("Tarih Seçiniz..");

    // The text as shown, blanks included ("  .  .    " when empty).
    QString Text() const;
    void SetText(const QString& text);
    // Invalid when the text is not a complete, real date.
    QDate Date() const;
    void SetDate(const QDate& date);
    void Clear();
    void ShowCalendar();

signals:
    // A date was picked in the calendar.
    void DatePicked(const QDate& date);
    // The user changed the text by typing.
    void TextEdited();
};

class TDBDateEdit : public TDateEdit
{
    Q_OBJECT
public:
    explicit TDBDateEdit(QWidget* parent = nullptr);
    void Bind(TDataSource* source, const QString& fieldName);
    DataLink* Link() const { return link_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    DataLink* link_;
};

// A drop-down of the texts of one column of another dataset, writing the
// chosen text into the bound field. Delete empties the field.
class TDBLookupCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit TDBLookupCombo(QWidget* parent = nullptr);
    void Bind(TDataSource* source, const QString& fieldName, TDataSet* list, const QString& listField);
    DataLink* Link() const { return link_; }
    void ReloadList();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showPopup() override;

private:
    void Choose(const QString& text);
    void ShowValue();

    DataLink* link_;
    QPointer<TDataSet> list_;
    QString listField_;
    bool loading_ = false;
};

// Option buttons over a coded column: item k stores values[k].
class TDBRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    TDBRadioGroup(const QString& title, const QStringList& items, const QVariantList& values, int columns = 1,
                  QWidget* parent = nullptr);
    void Bind(TDataSource* source, const QString& fieldName);
    DataLink* Link() const { return link_; }
    QList<QAbstractButton*> Buttons() const;
    // The index of the checked item, -1 for none.
    int ItemIndex() const;

signals:
    void Clicked(int index);

private:
    void Choose(int index);

    DataLink* link_;
    QButtonGroup* group_;
    QVariantList values_;
};

// Check boxes over a bit set stored as the decimal text of an integer: item k
// is bit k (value 2^k). An empty column means nothing ticked.
class TDBCheckGroup : public QGroupBox
{
    Q_OBJECT
public:
    TDBCheckGroup(const QString& title, const QStringList& items, int columns = 1, QWidget* parent = nullptr);
    void Bind(TDataSource* source, const QString& fieldName);
    DataLink* Link() const { return link_; }
    QList<QAbstractButton*> Boxes() const;
    quint32 Bits() const;

private:
    void Toggle();

    DataLink* link_;
    QList<QAbstractButton*> boxes_;
    bool loading_ = false;
};
