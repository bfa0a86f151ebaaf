#include "app/anaform.h"

#include "common/utils.h"
#include "common/version.h"

#include <QLabel>

TAnaForm::TAnaForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("AnaForm"));
    SetApplicationCaption(QStringLiteral("Bemara Yazılım Teknik Servis Takibi - Sürüm (") + VersionText() +
                          QStringLiteral(") -"));
    setWindowTitle(ApplicationCaption());
    auto* band = new QLabel(QStringLiteral("Servis Takip"), this);
    band->setAlignment(Qt::AlignCenter);
    setCentralWidget(band);
    resize(900, 640);
}
