#include "requests/istekaraform.h"

#include "common/dbcontrols.h"
#include "common/handover.h"
#include "common/keyrules.h"
#include "common/messages.h"
#include "common/placement.h"
#include "common/recordform.h"
#include "common/utils.h"
#include "data/dm.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("Teknik Servis İstek Formu Arama");

} // namespace

int FindRequestRow(const TDataSet* dataSet, const QString& column, const QString& text, int from)
{
    if (!dataSet || !dataSet->Active() || text.isEmpty())
        return -1;
    const TField* field = dataSet->FindField(column);
    if (!field)
        return -1;
    const int fi = field->Index();
    const int count = dataSet->RecordCount();
    if (field->DataType() == FieldType::Integer) {
        // A number matches whole: "1" finds form 1, not 12.
        bool ok = false;
        const qlonglong wanted = text.trimmed().toLongLong(&ok);
        if (!ok)
            return -1;
        for (int r = std::max(0, from); r < count; ++r) {
            const QVariant v = dataSet->CellValue(r, fi);
            if (v.isValid() && !v.isNull() && v.toLongLong() == wanted)
                return r;
        }
        return -1;
    }
    const QString folded = TurkishUpper(text);
    const qsizetype n = folded.size();
    for (int r = std::max(0, from); r < count; ++r) {
        const QVariant v = dataSet->CellValue(r, fi);
        if (!v.isValid() || v.isNull())
            continue;
        // Only the first characters are folded, nothing is copied.
        const QString value = v.toString();
        if (value.size() < n)
            continue;
        qsizetype i = 0;
        while (i < n && TurkishUpperChar(value.at(i)) == folded.at(i))
            ++i;
        if (i == n)
            return r;
    }
    return -1;
}

QString TIstekAraForm::ColumnOfItem(int item)
{
    static const QStringList columns = {QStringLiteral("ADI"), QStringLiteral("SOYADI"), QStringLiteral("CARI_KODU"),
                                        QStringLiteral("TELEFON"), QStringLiteral("FORM_NO")};
    return item >= 0 && item < columns.size() ? columns[item] : columns[0];
}

TIstekAraForm::TIstekAraForm(QWidget* parent) : TSearchForm(DM->TeknikQR, &ChosenRequestId, 5, 2, parent)
{
    setObjectName(QStringLiteral("IstekAraForm"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(ApplicationCaption());

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    TitleBand = new QLabel(kSection, this);
    StyleTitleBand(TitleBand);
    mainLayout->addWidget(TitleBand);

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("Body"));
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(12, 10, 12, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);

    KistasGroup = new QGroupBox(QStringLiteral("Aranacak Kıstas"), body);
    KistasGroup->setObjectName(QStringLiteral("KistasGroup"));
    KistasRG = new QButtonGroup(KistasGroup);
    auto* kistasLayout = new QGridLayout(KistasGroup);
    kistasLayout->setContentsMargins(10, 6, 10, 6);
    const QStringList kistasItems = {QStringLiteral("F1 - Adı / Firma"), QStringLiteral("F2 - Soyadı"),
                                     QStringLiteral("F3 - Cari Kodu"), QStringLiteral("F4 - Telefon"),
                                     QStringLiteral("F5 - Form No")};
    // Two columns, filled top to bottom.
    for (int i = 0; i < kistasItems.size(); ++i) {
        auto* b = new QRadioButton(kistasItems[i], KistasGroup);
        b->setObjectName(QStringLiteral("Kistas%1").arg(i));
        b->setFocusPolicy(Qt::NoFocus);
        KistasRG->addButton(b, i);
        kistasLayout->addWidget(b, i % 3, i / 3);
    }
    KistasRG->button(0)->setChecked(true);

    SekilGroup = new QGroupBox(QStringLiteral("Arama Şekli"), body);
    SekilGroup->setObjectName(QStringLiteral("SekilGroup"));
    SekilRG = new QButtonGroup(SekilGroup);
    auto* sekilLayout = new QVBoxLayout(SekilGroup);
    sekilLayout->setContentsMargins(10, 6, 10, 6);
    const QStringList sekilItems = {QStringLiteral("F6 - xx İle başlayanlar"),
                                    QStringLiteral("F7 - xx İçinde geçenler")};
    for (int i = 0; i < sekilItems.size(); ++i) {
        auto* b = new QRadioButton(sekilItems[i], SekilGroup);
        b->setObjectName(QStringLiteral("Sekil%1").arg(i));
        b->setFocusPolicy(Qt::NoFocus);
        SekilRG->addButton(b, i);
        sekilLayout->addWidget(b);
    }
    sekilLayout->addStretch(1);
    SekilRG->button(0)->setChecked(true);

    grid->addWidget(KistasGroup, 0, 0, 1, 2);
    grid->addWidget(SekilGroup, 0, 2);

    AranLabel = new QLabel(QStringLiteral("Aranan"), body);
    AranLabel->setObjectName(QStringLiteral("AranLabel"));
    AramaEdit = new QLineEdit(body);
    AramaEdit->setObjectName(QStringLiteral("AramaEdit"));
    AramaEdit->setMinimumHeight(28);
    QFont f = AramaEdit->font();
    f.setPointSizeF(f.pointSizeF() * 1.15);
    AramaEdit->setFont(f);
    AranLabel->setBuddy(AramaEdit);
    grid->addWidget(AranLabel, 1, 0);
    grid->addWidget(AramaEdit, 1, 1, 1, 2);

    DBGrid1 = new TDBGrid(body);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    DBGrid1->Bind(DM->TeknikQRDS,
                  {GridColumn{QStringLiteral("FORM_NO"), QStringLiteral("FORM NO"), 90, right, QString()},
                   GridColumn{QStringLiteral("ADI"), QStringLiteral("ADI / FİRMA"), 240, Qt::AlignLeft | Qt::AlignVCenter, QString()},
                   GridColumn{QStringLiteral("SOYADI"), QStringLiteral("SOYADI"), 170, Qt::AlignLeft | Qt::AlignVCenter, QString()},
                   GridColumn{QStringLiteral("TARIH"), QStringLiteral("TARİH"), 100, Qt::AlignCenter,
                              QStringLiteral("dd.MM.yyyy")},
                   GridColumn{QStringLiteral("TELEFON"), QStringLiteral("TELEFON"), 130, Qt::AlignLeft | Qt::AlignVCenter, QString()},
                   GridColumn{QStringLiteral("GENEL_TOPLAM"), QStringLiteral("TOPLAM TUTAR"), 130, right, QString()}});
    // The focus stays in the search input; the list follows the mouse and the
    // arrow keys.
    DBGrid1->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(DBGrid1, 2, 0, 1, 3);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    mainLayout->addWidget(body, 1);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("CommandRow"));
    buttons->setStyleSheet(QStringLiteral("#CommandRow { background: #e8eef5; border-top: 1px solid #c5d0dc; }"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(10, 6, 10, 6);
    row->addStretch(1);
    SecBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("ENTER - Seç"), buttons);
    SecBtn->setObjectName(QStringLiteral("SecBtn"));
    VazgecBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("ESC - Vazgec"),
                                buttons);
    VazgecBtn->setObjectName(QStringLiteral("VazgecBtn"));
    for (QPushButton* b : {SecBtn, VazgecBtn}) {
        StyleCommandButton(b);
        b->setMinimumWidth(130);
        row->addWidget(b);
    }
    mainLayout->addWidget(buttons);

    connect(KistasRG, &QButtonGroup::idClicked, this,
            [this](int id) { Msg::Guard([this, id] { KistasRGClick(id); }); });
    connect(SekilRG, &QButtonGroup::idClicked, this, [this](int id) { Msg::Guard([this, id] { SekilRGClick(id); }); });
    connect(AramaEdit, &QLineEdit::textChanged, this,
            [this](const QString& t) { Msg::Guard([this, t] { AramaEditChange(t); }); });
    connect(DBGrid1, &TDBGrid::RowActivated, this, [this] { Msg::Guard([this] { SecBtnClick(); }); });
    connect(SecBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { SecBtnClick(); }); });
    connect(VazgecBtn, &QPushButton::clicked, this, [this] { Msg::Guard([this] { VazgecBtnClick(); }); });
    searchInput_ = AramaEdit;


    KeepPlacement(this, kSection);
    resize(900, 600);
}

void TIstekAraForm::FormShow()
{
    Msg::Guard([this] { OpenList(QStringLiteral("SELECT * FROM TEKNIK")); });
    KistasRG->button(0)->setChecked(true);
    column_ = ColumnOfItem(0);
}

void TIstekAraForm::OpenList(const QString& sql)
{
    lastValid_ = false;
    TIBQuery* q = DM->TeknikQR;
    if (q->Active())
        q->Close();
    q->SetSQL(sql);
    q->Open();
}

void TIstekAraForm::KistasRGClick(int item)
{
    if (item < 0 || item > 4)
        return;
    KistasRG->button(item)->setChecked(true);
    column_ = ColumnOfItem(item);
    lastValid_ = false;
}

void TIstekAraForm::SekilRGClick(int item)
{
    if (item < 0 || item > 1)
        return;
    SekilRG->button(item)->setChecked(true);
}

void TIstekAraForm::AramaEditChange(const QString& text)
{
    TIBQuery* q = DM->TeknikQR;
    if (text.isEmpty()) {
        OpenList(QStringLiteral("Select * From TEKNIK"));
        return;
    }
    if (SekilRG->checkedId() == 0) {
        // Starts with: a position within the rows shown, no new statement.
        const QString folded = TurkishUpper(text);
        const bool textColumn = column_ != QLatin1String("FORM_NO");
        const bool longer = textColumn && lastValid_ && folded.startsWith(lastText_);
        if (longer && lastRow_ < 0)
            return;
        const int row = FindRequestRow(q, column_, text, longer ? lastRow_ : 0);
        lastText_ = folded;
        lastRow_ = row;
        lastValid_ = textColumn;
        if (row >= 0)
            q->SetRecNo(row + 1);
        return;
    }
    // Contains: the requests whose column holds the text. "%" and "_" typed by
    // the user stay wildcards; an apostrophe is doubled.
    OpenList(QStringLiteral("Select * From TEKNIK WHERE ") + column_ + QStringLiteral(" LIKE ") +
             QuotedStr(QLatin1Char('%') + text + QLatin1Char('%')));
}

