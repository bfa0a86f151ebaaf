/*
 * Shows a frameless, draggable dialog that lists every staff name from a dataset, each with a tick
 * box. Fill ticks the names found in the call's current text and must run before exec, because the
 * constructor leaves the list empty. Tamam, by button or by Enter in the list, joins the ticked
 * names and writes them into the call window's table. It starts an edit or a new row when needed
 * and leaves that row unposted.
 */
#include "servicecalls/elemansecform.h"

#include "common/ui/messages.h"
#include "data/dm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

QString JoinStaff(const QStringList& ticked)
{
    QString text;
    for (const QString& name : ticked)
        text = text.isEmpty() ? name : text + QStringLiteral(" , ") + name;
    return text;
}

// Without the system frame, the header, the border and the dragging are all drawn or handled by
// this class.
TElemanSecForm::TElemanSecForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ElemanSecForm"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    // The one-pixel margin leaves room for the border that paintEvent draws.
    lay->setContentsMargins(1, 1, 1, 10);
    lay->setSpacing(8);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("Header"));
    header->setStyleSheet(QStringLiteral("#Header { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                                         " stop:0 #183e70, stop:1 #2c78aa); }"));
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(10, 6, 6, 6);
    Baslik = new QLabel(QStringLiteral("Servis Elemanlarını Seçiniz.."), header);
    Baslik->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    KapatBtn = new QToolButton(header);
    KapatBtn->setObjectName(QStringLiteral("HeaderCloseBtn"));
    // A white mark on the dark header.
    KapatBtn->setText(QStringLiteral("\u2715"));
    KapatBtn->setToolTip(QStringLiteral("Kapat"));
    KapatBtn->setStyleSheet(QStringLiteral("QToolButton { color: white; font-weight: bold; font-size: 12pt;"
                                           " border: none; padding: 0px 5px; }"
                                           " QToolButton:hover { background: rgba(255, 255, 255, 60); }"));
    KapatBtn->setAutoRaise(true);
    KapatBtn->setFocusPolicy(Qt::NoFocus);
    hl->addWidget(Baslik, 1);
    hl->addWidget(KapatBtn);
    lay->addWidget(header);

    CheckList = new QListWidget(this);
    CheckList->setObjectName(QStringLiteral("CheckList"));
    CheckList->setSpacing(1);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    body->addWidget(CheckList, 1);
    lay->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 0, 10, 0);
    buttons->addStretch(1);
    VazgecBtn = new QPushButton(QStringLiteral("Vazgeç"), this);
    TamamBtn = new QPushButton(QStringLiteral("Tamam"), this);
    for (QPushButton* b : {VazgecBtn, TamamBtn}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    lay->addLayout(buttons);

    // The header's close mark and Vazgeç both reject, and neither touches the call.
    connect(KapatBtn, &QToolButton::clicked, this, &QDialog::reject);
    connect(VazgecBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(TamamBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { TamamBtnClick(); }); });
    // Space ticks the current line (and a double click the line clicked);
    // Enter confirms, as "Tamam".
    CheckList->installEventFilter(this);
    connect(CheckList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // A double click flips the tick of the clicked line.
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    resize(340, 380);
}

void TElemanSecForm::Fill(TDataSet* staff, const QString& current)
{
    CheckList->clear();
    // A null or inactive dataset leaves the list empty.
    if (!staff || !staff->Active())
        return;
    TField* f = staff->FieldByName(QStringLiteral("ELEMAN"));
    for (int r = 0; r < staff->RecordCount(); ++r) {
        // Each row's ELEMAN cell is read by its row index and the field's column index.
        const QString name = staff->CellValue(r, f->Index()).toString();
        // Because the tick test is a substring test, a current text of "AB" ticks both an "A" line
        // and an "AB" line.
        auto* item = new QListWidgetItem(name, CheckList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A plain, case-sensitive substring test; an empty name is never ticked.
        item->setCheckState(!name.isEmpty() && current.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
    // The first line becomes current, so Space and Enter act at once.
    if (CheckList->count())
        CheckList->setCurrentRow(0);
    CheckList->setFocus();
}

QStringList TElemanSecForm::Ticked() const
{
    QStringList out;
    for (int i = 0; i < CheckList->count(); ++i)
        if (CheckList->item(i)->checkState() == Qt::Checked)
            out << CheckList->item(i)->text();
    return out;
}

void TElemanSecForm::TamamBtnClick()
{
    const QString text = JoinStaff(Ticked());
    TDataSet* t = DM->ServisTB;
    // An edit already open is reused, so the new text joins any unsaved changes of the call.
    if (!t->Editing()) {
        // On an empty day this starts a new call, with its defaults.
        if (t->IsEmpty())
            t->Append();
        else
            t->Edit();
    }
    // Only the first 152 characters of the joined text are stored, so names past that point are
    // cut short or lost.
    t->FieldByName(QStringLiteral("SERVIS_ELAMANI"))->SetAsString(text.left(152));
    // Nothing is posted here; the call stays in edit for its own window to save or cancel.
    accept();
}

bool TElemanSecForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == CheckList && e->type() == QEvent::KeyPress) {
        const auto* ke = static_cast<QKeyEvent*>(e);
        // The keypad modifier is dropped so that the numeric keypad's Enter also counts. Enter
        // with Shift or Ctrl falls through to the list.
        const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            Msg::Guard([this] { TamamBtnClick(); });
            // Returning true keeps the key from reaching the list.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TElemanSecForm::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    QPainter p(this);
    p.setPen(QColor(24, 62, 112));
    // The -1 adjustment keeps the right and bottom lines of the border inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// The borderless window moves by its header.
void TElemanSecForm::mousePressEvent(QMouseEvent* e)
{
    // The offset from the window's corner is stored at the press, so a drag keeps the grabbed
    // point under the cursor.
    dragFrom_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(e);
}

void TElemanSecForm::mouseMoveEvent(QMouseEvent* e)
{
    // The window moves only while the left button is held.
    if (e->buttons() & Qt::LeftButton)
        move(e->globalPosition().toPoint() - dragFrom_);
    QDialog::mouseMoveEvent(e);
}
