/*
 * A modal search over a query. Keys reach HandleKey through the KeyRules hook: Up and Down move
 * through rows, Enter picks, Escape cancels, and F-keys go to CriterionKey or MannerKey. Every
 * exit goes through Leave, which acts once, writes the chosen OTOMATIK value or an empty string to
 * result_, and closes the query.
 */
#include "common/searchform.h"

#include "common/messages.h"
#include "data/dataset.h"

#include <QKeyEvent>

TSearchForm::TSearchForm(TIBQuery* query, QString* result, int criteria, int manners, QWidget* parent)
    : QDialog(parent), query_(query), result_(result), criteria_(criteria), manners_(manners)
{
    keys_ = new KeyRules(this);
    keys_->upperCase = true;
    keys_->highlight = false;
    keys_->enter = EnterMode::None;
    keys_->keyHook = [this](QWidget* w, QKeyEvent* e) { return HandleKey(w, e); };
}

TSearchForm::~TSearchForm()
{
    keys_->uninstall();
    // Shown but closed without Leave: the result is cleared and the query closed, as on a cancel.
    if (shown_ && !left_) {
        result_->clear();
        Msg::Guard([this] { query_->Close(); });
    }
}

void TSearchForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    keys_->install();
    // FormShow runs on the first show only; keys are installed on every show.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    if (searchInput_)
        searchInput_->setFocus();
}

void TSearchForm::SecBtnClick()
{
    QString id;
    if (query_->Active() && query_->RecordCount() > 0)
        id = query_->FieldByName(QStringLiteral("OTOMATIK"))->AsString();
    Leave(id, true);
}

void TSearchForm::VazgecBtnClick()
{
    Leave(QString(), false);
}

void TSearchForm::reject()
{
    Leave(QString(), false);
}

void TSearchForm::Leave(const QString& chosenId, bool accepted)
{
    // Escape, the buttons and reject may all arrive; only the first has effect.
    if (left_)
        return;
    left_ = true;
    *result_ = chosenId;
    Msg::Guard([this] { query_->Close(); });
    keys_->uninstall();
    if (accepted)
        QDialog::accept();
    else
        QDialog::reject();
}

bool TSearchForm::HandleKey(QWidget* receiver, QKeyEvent* e)
{
    const int key = e->key();
    // F-keys run from F1 to F(criteria+manners): with 3 criteria and 2 manners, F1–F3 call
    // CriterionKey(0–2) and F4, F5 call MannerKey(0, 1).
    const int lastKey = Qt::Key_F1 + criteria_ + manners_ - 1;
    const bool fkey = key >= Qt::Key_F1 && key <= lastKey;
    if (e->type() == QEvent::KeyPress) {
        if (key == Qt::Key_Escape) {
            Msg::Guard([this] { VazgecBtnClick(); });
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Msg::Guard([this] { SecBtnClick(); });
            return true;
        }
        if (fkey)
            return true; // acts when released
        // Arrows move the query only from the search input, or from anywhere when there is none.
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && (!searchInput_ || receiver == searchInput_)) {
            Msg::Guard([this, key] {
                if (!query_->Active())
                    return;
                key == Qt::Key_Down ? query_->Next() : query_->Prior();
            });
            return true;
        }
        return false;
    }
    if (e->type() == QEvent::KeyRelease && fkey) {
        // Auto-repeat releases of a held key are swallowed; only the real release acts.
        if (!e->isAutoRepeat()) {
            const int n = key - Qt::Key_F1;
            if (n < criteria_)
                Msg::Guard([this, n] { CriterionKey(n); });
            else
                Msg::Guard([this, n] { MannerKey(n - criteria_); });
        }
        return true;
    }
    return false;
}
