#include "app/application.h"
#include "app/acilform.h"
#include "app/anaform.h"
#include "common/ui/resimler.h"

#include "common/core/memory.h"
#include "common/core/utils.h"
#include "common/ui/messages.h"
#include "common/ui/placement.h"
#include "data/dm.h"
#include "data/fb.h"
#include "data/fbend.h"
#include "masterdata/shopdetails.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

void InitApplication(QApplication& app)
{
    ReturnLargeBlocksToTheSystem();
    // The task bar text of the program.
    QApplication::setApplicationName(ApplicationTitle());
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The icon of every window and the desktop entry the windows belong to.
    QApplication::setWindowIcon(ProgramIcon());
    QGuiApplication::setDesktopFileName(DesktopId());
    // Turkish whatever the machine says: dates, numbers and the standard
    // buttons ("Evet", "Hayır", "Tamam").
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_tr", "qt_tr"}) {
        auto* t = new QTranslator(&app);
        if (t->load(QString::fromLatin1(name), dir))
            QApplication::installTranslator(t);
        else
            delete t;
    }
    // The embedded engine reads its private configuration; this must happen
    // before the first call into the client library.
    fb::prepareLocalEnvironment(ExeDir(), DataDir());
    // Signals and the engine's shutdown end the program in order; set up
    // before the client library is loaded, which then tells of its shutdown.
    fb::watchForEnd(&app, [](fb::EndReason, int) { EndProgramOrderly(); });
}

namespace {
bool g_ending = false;

// Commits and closes the connection; the program's end needs no answer.
void closeDatabase()
{
    Msg::Guard([] {
        if (DM && DM->TeknikDB->Connected())
            DM->TeknikDB->Close();
    });
}
} // namespace

bool EndingOrderly()
{
    return g_ending;
}

void EndProgramOrderly()
{
    if (g_ending)
        return;
    g_ending = true;
    Msg::SetUnattended(true);
    // Unsaved edits are dropped, as closing their windows would drop them.
    if (DM) {
        for (TDataSet* ds : DM->findChildren<TDataSet*>(QString(), Qt::FindDirectChildrenOnly))
            Msg::Guard([ds] {
                if (ds->Editing())
                    ds->Cancel();
            });
    }
    // Every event loop ends: the modal windows return, then the main loop.
    QCoreApplication::exit(0);
}

int RunProgram(QApplication& app, const QString& programDir)
{
    bool terminate = false;
    {
        TAcilForm splash;
        if (!programDir.isEmpty())
            splash.ProgramDir = programDir;
        splash.exec();
        terminate = splash.TerminateRequested();
    }
    if (EndingOrderly()) {
        closeDatabase();
        return 0;
    }
    if (terminate)
        return 1;
    // Every printout carries the shop's own details in its head.
    UseShopDetailsInReports();
    TAnaForm main;
    main.show();
    const int rc = app.exec();
    if (EndingOrderly()) {
        main.FormStorage1->save();
        closeDatabase();
        return 0;
    }
    return rc;
}
