/*
 * Previews and designs the request form from the layout Istek.frf. The report data is the current
 * row of DM->TeknikTB plus five text columns derived from its codes. The variables X1..X8 and
 * ST1..ST4 mark the bits set in the urun and servisTanimi values. Both PreviewIstek and
 * DesignIstek check the layout file first and stop after a warning when it is missing, and
 * SetIstekLayoutDir replaces the default folder for every later call.
 */
#include "requests/istekprint.h"

#include "common/core/codes.h"
#include "common/core/utils.h"
#include "common/report/reportpreview.h"
#include "common/ui/messages.h"
#include "data/dm.h"

#include <QDateTime>
#include <QFileInfo>

// When set, it receives the prepared report just before the preview opens.
std::function<void(const TReport&)> OnIstekPrepared;

namespace {

QString layoutDir;

const int kUrunMarks = 8;
const int kServisMarks = 4;

QStringList markNames()
{
    QStringList names;
    // Twelve names in all, X1..X8 then ST1..ST4, the same names IstekVariable answers.
    for (int k = 1; k <= kUrunMarks; ++k)
        names << QStringLiteral("X%1").arg(k);
    for (int k = 1; k <= kServisMarks; ++k)
        names << QStringLiteral("ST%1").arg(k);
    return names;
}

// The layout's path when the file is there; otherwise the warning and empty.
QString existingLayout()
{
    const QString path = IstekLayoutPath();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        Msg::Warning(QStringLiteral("Rapor Dosyası Bulunamıyor..\r\n") + path, Msg::kBangCaption);
        return QString();
    }
    return path;
}

} // namespace

QString IstekLayoutPath()
{
    // An empty folder, its starting value, means the default layout path.
    if (layoutDir.isEmpty())
        return LayoutFilePath(QStringLiteral("Istek.frf"));
    return layoutDir + QStringLiteral("/Istek.frf");
}

void SetIstekLayoutDir(const QString& dir)
{
    layoutDir = dir;
}

QVariant IstekVariable(const QString& name, quint32 urun, quint32 servisTanimi)
{
    const QString n = name.trimmed().toUpper();
    // Name k+1 reads bit k: urun 5 (binary 101) marks X1 and X3 with "X" and leaves X2 empty.
    auto mark = [](quint32 bits, int k) { return QVariant((bits >> k) & 1u ? QStringLiteral("X") : QString()); };
    for (int k = 0; k < kUrunMarks; ++k)
        if (n == QStringLiteral("X%1").arg(k + 1))
            return mark(urun, k);
    for (int k = 0; k < kServisMarks; ++k)
        if (n == QStringLiteral("ST%1").arg(k + 1))
            return mark(servisTanimi, k);
    // Any other name gives an invalid QVariant.
    return QVariant();
}

ReportVariables IstekVariables(quint32 urun, quint32 servisTanimi)
{
    ReportVariables v;
    v.names = markNames();
    v.callback = [urun, servisTanimi](const QString& name) { return IstekVariable(name, urun, servisTanimi); };
    return v;
}

QList<ReportDerivedColumn> IstekColumns()
{
    // Each entry pairs a caption column with the TEKNIK column whose value its function turns into
    // text: the date in words, an option caption, or the captions of a bit set.
    return {
        {QStringLiteral("TARIH_YAZI"), QStringLiteral("TARIH"),
         [](const QVariant& v) { return QVariant(DateInWords(v.toDateTime().date())); }},
        {QStringLiteral("DURUMU_ADI"), QStringLiteral("DURUMU"),
         [](const QVariant& v) { return QVariant(codes::OptionCaption(v, codes::CoverageCaptions())); }},
        {QStringLiteral("SONUC_ADI"), QStringLiteral("SONUC"),
         [](const QVariant& v) { return QVariant(codes::OptionCaption(v, codes::RequestResultCaptions())); }},
        {QStringLiteral("URUN_ADI"), QStringLiteral("URUN"),
         [](const QVariant& v) { return QVariant(codes::BitSetCaptions(v, codes::ProductCaptions())); }},
        {QStringLiteral("SERVIS_TANIMI_ADI"), QStringLiteral("SERVIS_TANIMI"),
         [](const QVariant& v) { return QVariant(codes::BitSetCaptions(v, codes::ServiceTypeCaptions())); }},
    };
}

ReportDataSet IstekData()
{
    return ReportDataFromCurrentRow(QStringLiteral("frDBDataSet1"), DM->TeknikTB, IstekColumns());
}

void PreviewIstek(QWidget* parent, quint32 urun, quint32 servisTanimi)
{
    const QString path = existingLayout();
    if (path.isEmpty())
        return;
    TReport report;
    report.LoadFromFile(path);
    report.SetDataSets({IstekData()});
    report.SetVariables(IstekVariables(urun, servisTanimi));
    report.SetTitle(QStringLiteral("İstek Formu"));
    report.Prepare();
    // The hook sees the report after Prepare and before the modal preview.
    if (OnIstekPrepared)
        OnIstekPrepared(report);
    TReportPreviewForm preview(&report, parent);
    preview.exec();
}

void DesignIstek(QWidget* parent, quint32 urun, quint32 servisTanimi)
{
    const QString path = existingLayout();
    if (path.isEmpty())
        return;
    DesignReport(path, {IstekData()}, IstekVariables(urun, servisTanimi), parent);
}
