// The program with a scripted user, for the tests that run it as a shop
// would (from a read-only folder, against a server): the real start-up
// (splash, Server.ini, connection, main window), then it reports what it
// found and closes the main window as a user would, answering Yes to the
// question whether to leave.
//
//   kovanet-probe [X,Y,W,H]    moves the main window there before closing
//
// Prints one line per fact:
//   DATADIR <folder>            where the program keeps its files
//   DATABASE <name>             the database it connected to
//   CUSTOMERS <n>               customer cards it sees
//   GEOMETRY <x>,<y>,<w>,<h>    the main window as restored at start
//   BOX <text>                  every message box shown (answered OK)
#include "app/anaform.h"
#include "app/application.h"
#include "common/core/utils.h"
#include "common/ui/messages.h"
#include "data/dm.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>

namespace {

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitApplication(app);
    const QStringList args = app.arguments().mid(1);
    QRect moveTo;
    if (!args.isEmpty()) {
        const QStringList parts = args[0].split(QLatin1Char(','));
        if (parts.size() == 4)
            moveTo = QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    }
    Msg::Script script;
    script.answer(QMessageBox::Yes); // the question on leaving
    out() << "DATADIR " << DataDir() << Qt::endl;

    // Once the main window is up: report, move, close.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* main = qobject_cast<TAnaForm*>(w);
            if (!main || !main->isVisible())
                continue;
            poll.stop();
            out() << "DATABASE " << DM->TeknikDB->DatabaseName << Qt::endl;
            // The card reads a screen at a time: the customers it sees are
            // counted by walking it from the first to the last.
            DM->CariTb->Open();
            int customers = 0;
            for (DM->CariTb->First(); !DM->CariTb->Eof(); DM->CariTb->Next())
                ++customers;
            out() << "CUSTOMERS " << customers << Qt::endl;
            DM->CariTb->Close();
            out() << "GEOMETRY " << rectText(main->geometry()) << Qt::endl;
            if (moveTo.isValid())
                main->setGeometry(moveTo);
            main->close();
            return;
        }
    });
    poll.start();
    const int rc = RunProgram(app);
    for (const Msg::Shown& box : script.shown())
        if (box.text != QStringLiteral("Programdan Çıkmak İstediğinizden Eminmisiniz ?"))
            out() << "BOX " << QString(box.text).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
    return rc;
}
