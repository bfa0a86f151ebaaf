// The whole program for the tests, started as the program starts (the splash,
// the connection, the main window) on the database of a program folder given,
// then brought to a state in which a user could leave it, and left there:
//
//   kovanet-peer-app PROGRAMDIR edit   the customer card open: the first
//                                      customer's name changed and saved, then
//                                      changed again and not saved
//   kovanet-peer-app PROGRAMDIR box    the same, and a question box open
//
// It prints "READY" when it waits, and "ENDED rc" when RunProgram returned.
#include "app/application.h"
#include "app/windows.h"
#include "common/core/utils.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/messages.h"
#include "data/dm.h"
#include "masterdata/cariform.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitApplication(app);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2)
        return 2;
    // The windows' placements go to the program folder given, not beside the
    // built program (the engine's lock folder stays the tests' own).
    SetDataDir(args[0]);
    const bool box = args[1] == QLatin1String("box");
    OnWindowOpened = [box](const QString& className, QDialog* window) {
        if (className != QLatin1String("TCariForm") || !window)
            return;
        auto* card = static_cast<TCariForm*>(window);
        QTimer::singleShot(200, card, [card, box] {
            TDataSet* t = DM->CariTb;
            t->First();
            card->AdiEdit->setText(QStringLiteral("KAYDEDİLDİ"));
            card->AdiEdit->Link()->modified = true;
            if (!t->Editing())
                t->Edit();
            card->KaydetBtnClick();
            t->Edit();
            card->AdiEdit->setText(QStringLiteral("KAYDEDİLMEDİ"));
            card->AdiEdit->Link()->modified = true;
            card->AdiEdit->Link()->Flush();
            say("READY");
            if (box)
                Msg::Question(QStringLiteral("Kimse yanıtlamayacak mı ?"), QStringLiteral(".::?::."));
        });
    };
    // The main window opens the customer card once it runs.
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("TAnaForm") && w->isVisible()) {
                poll->stop();
                OpenWindow(QStringLiteral("TCariForm"), w);
                return;
            }
    });
    poll->start(100);
    const int rc = RunProgram(app, args[0]);
    std::printf("ENDED %d\n", rc);
    std::fflush(stdout);
    return rc;
}
