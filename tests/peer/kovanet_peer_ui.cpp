// A second workstation with windows, for the tests: runs the service call
// window offscreen and enters calls through it.
//
//   kovanet-peer-ui save-calls DB CODE N   N new calls for the customer CODE
//   kovanet-peer-ui serve-calls DB CODE    "READY"; then for each line "SAVE" on
//                                          its input one new call for CODE, and
//                                          "SAVED f2 committed id": the monotonic
//                                          clock (ns) when F2 went and when the
//                                          save was committed, the call's OTOMATIK
#include "common/core/utils.h"
#include "common/ui/messages.h"
#include "data/dm.h"
#include "data/fb.h"
#include "servicecalls/servisform.h"

#include "common/ui/dbcontrols.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <ctime>
#include <iostream>
#include <string>

namespace {

qint64 monotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void enterCall(TServisForm& form, const QString& code)
{
    form.YeniBtnClick();
    form.LMDDBEdit1->setText(code);
    form.LMDDBEdit1->Link()->modified = true;
    form.LMDDBEdit1->Link()->Flush();
    form.LMDDBEdit1Exit();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool serve = args.size() == 3 && args[0] == QLatin1String("serve-calls");
    if (!serve && (args.size() != 4 || args[0] != QLatin1String("save-calls")))
        return 2;
    fb::prepareLocalEnvironment(QCoreApplication::applicationDirPath());
    // The windows' placements go to a folder of this run's own, not beside
    // the built program.
    QTemporaryDir settings;
    SetDataDir(settings.path());
    Msg::Script script; // every question answered No, nothing waits for a person
    try {
        TDM dm;
        DM = &dm;
        dm.TeknikDB->DatabaseName = args[1];
        dm.TeknikDB->Open();
        TServisForm form;
        form.show();
        QApplication::processEvents();
        if (serve) {
            QTextStream out(stdout);
            out << "READY" << Qt::endl;
            std::string line;
            while (std::getline(std::cin, line) && line == "SAVE") {
                enterCall(form, args[2]);
                const qint64 f2 = monotonicNs();
                form.KaydetBtnClick();
                const qint64 committed = monotonicNs();
                out << "SAVED " << f2 << ' ' << committed << ' '
                    << DM->ServisTB->FieldByName(QStringLiteral("OTOMATIK"))->AsInteger() << Qt::endl;
                QApplication::processEvents();
            }
            form.close();
            return 0;
        }
        const int n = args[3].toInt();
        for (int i = 0; i < n; ++i) {
            enterCall(form, args[2]);
            form.KaydetBtnClick();
            QApplication::processEvents();
        }
        form.close();
        QTextStream(stdout) << "SAVED " << n << Qt::endl;
        return 0;
    } catch (const std::exception& e) {
        QTextStream(stderr) << "hata: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
}
