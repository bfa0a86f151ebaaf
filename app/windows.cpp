/*
 * Opens the program's dialogs by class name through a table of factories. windowTable is a
 * function-local static, built on first use, which RegisterWindow edits and WindowAvailable and
 * OpenWindow look up. OpenWindow creates a fresh dialog, passes it to the OnWindowOpened hook,
 * runs it modally and destroys it before handing activation back to the parent.
 */
#include "app/windows.h"

#include "common/ui/messages.h"

#include <QDialog>

#include <map>
#include <memory>

// The program's windows, one include each.
#include "app/hakkindaform.h"
#include "maintenance/yedekform.h"
#include "masterdata/cariform.h"
#include "masterdata/carikodform.h"
#include "masterdata/firmaform.h"
#include "masterdata/tanimform.h"
#include "reports/encoksorunform.h"
#include "reports/musrapform.h"
#include "reports/perrapform.h"
#include "requests/sistekform.h"
#include "servicecalls/servisform.h"

namespace {

// Adapts each dialog's (QWidget* parent) constructor to the WindowFactory signature.
template <class Window>
QDialog* Make(QWidget* parent)
{
    return new Window(parent);
}

std::map<QString, WindowFactory>& windowTable()
{
    // One line per window.
    // clang-format off
    static std::map<QString, WindowFactory> table = {
        {QStringLiteral("THakkindaForm"), Make<THakkindaForm>},
        {QStringLiteral("TElemanForm"), Make<TElemanForm>},
        {QStringLiteral("TSorunForm"), Make<TSorunForm>},
        {QStringLiteral("TSonucForm"), Make<TSonucForm>},
        {QStringLiteral("TCariForm"), Make<TCariForm>},
        {QStringLiteral("TCariKodForm"), Make<TCariKodForm>},
        {QStringLiteral("TServisForm"), Make<TServisForm>},
        {QStringLiteral("TSIstekForm"), Make<TSIstekForm>},
        {QStringLiteral("TYedekForm"), Make<TYedekForm>},
        {QStringLiteral("TPerRapForm"), Make<TPerRapForm>},
        {QStringLiteral("TMusRapForm"), Make<TMusRapForm>},
        {QStringLiteral("TEncokSorunForm"), Make<TEncokSorunForm>},
        {QStringLiteral("TFirmaForm"), Make<TFirmaForm>},
    };
    // clang-format on
    return table;
}

} // namespace

std::function<void(const QString&, QDialog*)> OnWindowOpened;

QString WindowNotReadyText()
{
    return QStringLiteral("Bu bölüm henüz hazırlanıyor.");
}

bool WindowAvailable(const QString& className)
{
    const auto it = windowTable().find(className);
    // A name mapped to an empty function counts as unavailable.
    return it != windowTable().end() && it->second;
}

void RegisterWindow(const QString& className, const WindowFactory& factory)
{
    // operator[] replaces an existing entry, so a registered factory overrides a built-in one of
    // the same name.
    if (factory)
        windowTable()[className] = factory;
    else
        windowTable().erase(className);
}

void OpenWindow(const QString& className, QWidget* parent)
{
    if (!WindowAvailable(className)) {
        // The hook gets null here, so observers also see requests for windows that do not exist.
        if (OnWindowOpened)
            OnWindowOpened(className, nullptr);
        Msg::Information(WindowNotReadyText(), Msg::kSmileCaption);
        return;
    }
    // If the factory returns null, nothing is shown and the hook is not called.
    std::unique_ptr<QDialog> window(windowTable()[className](parent));
    if (!window)
        return;
    // The opener owns the window for this one showing.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setModal(true);
    if (OnWindowOpened)
        OnWindowOpened(className, window.get());
    window->exec();
    // The dialog is destroyed before the parent is reactivated.
    window.reset();
    // The opener takes the keyboard back at once, so that its own shortcuts
    // work without a click, whatever the window manager does.
    if (parent && parent->isVisible())
        parent->window()->activateWindow();
}
