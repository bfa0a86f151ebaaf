// A second workstation with windows, for the tests: runs the service call
// window offscreen and enters calls through it.
//
//   kovanet-peer-ui save-calls DB CODE N   N new calls for the customer CODE
#include "common/ui/messages.h"
#include "data/dm.h"
#include "data/fb.h"
#include "servicecalls/servisform.h"

#include "common/ui/dbcontrols.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 4 || args[0] != QLatin1String("save-calls"))
        return 2;
    fb::prepareLocalEnvironment(QCoreApplication::applicationDirPath());
    Msg::Script script; // every question answered No, nothing waits for a person
    try {
        TDM dm;
        DM = &dm;
        dm.TeknikDB->DatabaseName = args[1];
        dm.TeknikDB->Open();
        TServisForm form;
        form.show();
        QApplication::processEvents();
        const int n = args[3].toInt();
        for (int i = 0; i < n; ++i) {
            form.YeniBtnClick();
            form.LMDDBEdit1->setText(args[2]);
            form.LMDDBEdit1->Link()->modified = true;
            form.LMDDBEdit1->Link()->Flush();
            form.LMDDBEdit1Exit();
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
