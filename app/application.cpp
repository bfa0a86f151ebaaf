#include "app/application.h"
#include "app/acilform.h"
#include "app/anaform.h"
#include "app/resimler.h"

#include "common/core/utils.h"
#include "data/dm.h"
#include "data/fb.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

void InitApplication(QApplication& app)
{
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
    if (terminate)
        return 1;
    TAnaForm main;
    main.show();
    const int rc = app.exec();
    return rc;
}
