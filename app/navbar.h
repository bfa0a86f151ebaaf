#pragma once
// The navigation bar of the main window: a column of sections, one open at a
// time. The open section shows its items as large buttons; the captions of
// the sections after it sit at the bottom of the bar. Clicking a section's
// caption opens that section.
#include <QFrame>
#include <QList>

class QAbstractButton;
class QIcon;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

class TNavBar : public QFrame
{
    Q_OBJECT
public:
    explicit TNavBar(QWidget* parent = nullptr);

    // Adds a section at the end and returns its index. The first section
    // added is the open one.
    int AddSection(const QString& caption);
    // Adds an item button at the end of a section. The hint becomes the
    // button's tool tip (none when empty).
    QToolButton* AddItem(int section, const QString& text, const QIcon& icon, const QString& hint = QString());

    int SectionCount() const { return int(sections_.size()); }
    QString SectionCaption(int section) const;
    QPushButton* SectionButton(int section) const;
    QList<QToolButton*> Items(int section) const;

    // Opens the section; when the keyboard focus was in the bar, it moves to
    // the section's first item.
    void OpenSection(int section);
    int OpenedSection() const { return opened_; }
    void FocusFirstItem();

signals:
    void SectionOpened(int section);

protected:
    // On an item: Up and Down move between the open section's items, Enter
    // presses the item. On a section's caption: Enter opens the section.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Section
    {
        QPushButton* header = nullptr;
        QScrollArea* page = nullptr;
        QWidget* body = nullptr;
        QVBoxLayout* items = nullptr;
        QList<QToolButton*> buttons;
    };
    QList<Section> sections_;
    QVBoxLayout* layout_ = nullptr;
    int opened_ = -1;
};
