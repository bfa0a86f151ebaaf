/*
 * One record window serves the staff, problem type and result type definitions; each subclass
 * passes a TanimSettings that names its data source, field, texts and new-entry request. The
 * constructor puts a field-bound edit above a grid of all entries. SaveCheck refuses an empty
 * entry, and UpdateEnabling locks the grid while an entry is being edited.
 */
#include "masterdata/tanimform.h"

#include "common/core/handover.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/formbuilder.h"
#include "common/ui/messages.h"
#include "data/dm.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// Maps the settings to the base form's texts; the band text also serves as the name under which
// the window's placement is kept.
RecordFormTexts textsOf(const TanimSettings& s)
{
    RecordFormTexts t;
    t.band = s.band;
    t.placementSection = s.band;
    t.cancelQuestion = QStringLiteral("Yapılan Değişkliklerden Vazgeçmek İstediğinizden Emin misiniz ?");
    t.deleteQuestion = s.deleteQuestion;
    return t;
}

} // namespace

TTanimForm::TTanimForm(const TanimSettings& settings, QWidget* parent)
    : TRecordForm(settings.source, textsOf(settings), parent), settings_(settings)
{
    const TFormBuilder fb(Body, settings.source);
    QGridLayout* grid = TFormBuilder::Grid(Body, FormSpacing{QMargins(14, 14, 14, 10), 8, 10});
    Label1 = fb.Caption(settings.inputLabel, QStringLiteral("Label1"));
    Edit1 = fb.Edit(QStringLiteral("Edit1"), settings.field, 30);
    Label1->setBuddy(Edit1);
    TFormBuilder::Row(grid, 0, Label1, Edit1);
    DBGrid1 = new TDBGrid(Body);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->Bind(settings.source, {GridColumn{settings.field, settings.listTitle, 300}});
    // ClickFocus keeps Tab from entering the list; only a mouse click focuses it.
    DBGrid1->setFocusPolicy(Qt::ClickFocus);
    grid->addWidget(DBGrid1, 1, 0, 1, 2);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);

    FirstInput = Edit1;
    // TSonucForm passes nullptr here, while the other two windows pass the address of their
    // request string.
    StartNewRequest = settings.startNewRequest;
    resize(520, 480);
}

bool TTanimForm::SaveCheck()
{
    // Only a completely empty text is refused; a text of spaces passes this check.
    if (Edit1->text().isEmpty()) {
        Msg::Warning(settings_.emptyWarning, Msg::kBangCaptionTight);
        return false;
    }
    return true;
}

void TTanimForm::UpdateEnabling(bool browsing)
{
    // While an entry is typed the list cannot move to another one.
    DBGrid1->setEnabled(browsing);
}

TElemanForm::TElemanForm(QWidget* parent)
    : TTanimForm({DM->ElamanDS, QStringLiteral("ELEMAN"), QStringLiteral("Servis Elemanı Tanımlama"),
                  QStringLiteral("Servis Elemanı Adı Soyadı  : "), QStringLiteral("Servis Elemanı"),
                  QStringLiteral("Servis Elemanı Adını Boş Bırakamazsınız.."),
                  QStringLiteral("Bu Servis Elemanını Silemk İstediğinizden Emin misiniz ?"), &NewStaffRequest},
                 parent)
{
    setObjectName(QStringLiteral("ElemanForm"));
}

TSorunForm::TSorunForm(QWidget* parent)
    : TTanimForm({DM->SorunDS, QStringLiteral("SORUN"), QStringLiteral("Sorun Tanımlama"), QStringLiteral("Sorun : "),
                  QStringLiteral("Sorun Listesi"), QStringLiteral("Sorun Alanını Boş Bırakamazsınız.."),
                  QStringLiteral("Bu Sorun Tanımlamasını Silmek İstediğinizden Emin misiniz ?"), &NewProblemRequest},
                 parent)
{
    setObjectName(QStringLiteral("SorunForm"));
}

TSonucForm::TSonucForm(QWidget* parent)
    : TTanimForm({DM->SonucDS, QStringLiteral("SONUC"), QStringLiteral("Sonuç Tanımlama"), QStringLiteral("Sonuç : "),
                  QStringLiteral("Sonuç listesi"), QStringLiteral("Sonuc Alanını Boş Bırakamazsınız.."),
                  QStringLiteral("Bu Sonuc Tanımlamasını Silmek İstediğinizden Emin misiniz ?"), nullptr},
                 parent)
{
    setObjectName(QStringLiteral("SonucForm"));
}
