// Report and spreadsheet speed on a day of 2,000 calls: preview preparation
// (rendering the call list layout and laying out its pages), PDF output, and the
// Excel export, each beside a baseline measured in the same run.
#include "common/core/codes.h"
#include "common/core/utils.h"
#include "common/core/xlswriter.h"
#include "common/report/reportengine.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kCalls = 2000;
constexpr int kRounds = 3;

const QStringList kColumns = {
    QStringLiteral("TARIH"),     QStringLiteral("CARI_KODU"),  QStringLiteral("ADI"),
    QStringLiteral("SOYADI"),    QStringLiteral("TELEFON"),    QStringLiteral("ADRES"),
    QStringLiteral("SORUN"),     QStringLiteral("SAAT"),       QStringLiteral("SERVIS_ELAMANI"),
    QStringLiteral("DURUM"),     QStringLiteral("SONUC"),      QStringLiteral("KAYIT_ZAMANI"),
    QStringLiteral("DURUM_ADI"), QStringLiteral("DURUM_RENK"), QStringLiteral("TARIH_YAZI")};

QList<QVariantList> calls()
{
    QList<QVariantList> rows;
    const QDate day(2024, 3, 5);
    for (int i = 0; i < kCalls; ++i) {
        const int s = i % 5;
        rows.append(
            {QDateTime(day, QTime(0, 0)), QStringLiteral("C%1").arg(1000 + i), QStringLiteral("MÜŞTERİ %1").arg(i),
             QStringLiteral("ŞAHİNOĞLU"), QStringLiteral("0532 %1").arg(1000000 + i),
             QStringLiteral("Atatürk Cad. No: %1\nKadıköy / İSTANBUL").arg(i % 200), QStringLiteral("YAZICI ARIZASI"),
             QStringLiteral("%1:30").arg(8 + i % 10), QStringLiteral("AHMET , MEHMET"), QString::number(s + 1),
             s == 2 ? QStringLiteral("Toner değiştirildi, test edildi.") : QString(),
             QDateTime(day, QTime(8 + i % 10, i % 60)), codes::CallStateCaptionOf(QString::number(s + 1)),
             codes::CallStateHtmlColourOf(QString::number(s + 1)), QStringLiteral("5 Mart 2024 Salı")});
    }
    return rows;
}

// Best of a few rounds, in milliseconds.
double best(const std::function<void()>& work)
{
    double ms = 1e300;
    for (int r = 0; r < kRounds; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        ms = std::min(ms, t.nsecsElapsed() / 1e6);
    }
    return ms;
}

void line(const char* what, double ms, double baseline, const char* baselineName)
{
    std::printf("%-38s %9.1f ms   baseline (%s) %8.2f ms   ratio %8.1f\n", what, ms, baselineName, baseline,
                baseline > 0 ? ms / baseline : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QList<QVariantList> rows = calls();
    const ReportDataSet data = ReportDataSet::FromRows(QStringLiteral("frDBDataSet1"), kColumns, rows);
    const QString layout = ExeDir() + QStringLiteral("/Raporlar/SRapor.frf");
    if (!QFileInfo::exists(layout)) {
        std::fprintf(stderr, "missing layout %s\n", qPrintable(layout));
        return 1;
    }

    // Baseline: one pass over every value of the rows, as text.
    qsizetype chars = 0;
    const double walk = best([&] {
        chars = 0;
        for (int r = 0; r < data.rowCount(); ++r)
            for (int c = 0; c < data.columns.size(); ++c)
                chars += data.value(r, c).toString().size();
    });

    int pages = 0;
    TReport report;
    const double prepare = best([&] {
        report.LoadFromFile(layout);
        report.SetDataSets({data});
        report.Prepare();
        pages = report.PageCount();
    });

    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    const double pdfMs = best([&] { report.ExportPdf(pdf); });
    const qint64 pdfBytes = QFileInfo(pdf).size();

    // The spreadsheet of the same rows, and the bare writing of as many bytes.
    const QString xls = dir.filePath(QStringLiteral("liste.xls"));
    const QStringList titles = {QStringLiteral("Tarih"),  QStringLiteral("Cari Kodu"), QStringLiteral("Adı"),
                                QStringLiteral("Soyadı"), QStringLiteral("Telefon"),   QStringLiteral("Adres"),
                                QStringLiteral("Sorun"),  QStringLiteral("Saat"),      QStringLiteral("Servis Elamanı"),
                                QStringLiteral("Durum"),  QStringLiteral("Sonuç"),     QStringLiteral("Kayıt Zamanı")};
    const double xlsMs = best([&] {
        XlsWriter w;
        w.addSheet(QStringLiteral("Servisler"), titles);
        for (const QVariantList& r : rows)
            w.addRow(r.mid(0, titles.size()));
        w.save(xls);
    });
    const qint64 xlsBytes = QFileInfo(xls).size();
    const QByteArray same(xlsBytes, 'x');
    const QString raw = dir.filePath(QStringLiteral("ham.bin"));
    const double rawMs = best([&] {
        QFile f(raw);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(same);
    });

    const QString reportXls = dir.filePath(QStringLiteral("rapor.xls"));
    const double reportXlsMs = best([&] { report.ExportXls(reportXls); });

    std::printf("Report and spreadsheet output, %d calls (best of %d rounds)\n", kCalls, kRounds);
    std::printf("layout %s: %d pages\n", qPrintable(QFileInfo(layout).fileName()), pages);
    line("preview preparation (render+layout)", prepare, walk, "walk over rows");
    line("PDF of all pages", pdfMs, walk, "walk over rows");
    line("report as Excel (render+cells)", reportXlsMs, walk, "walk over rows");
    line("Excel export of the rows", xlsMs, rawMs, "write same bytes");
    std::printf("PDF %lld bytes, XLS %lld bytes, %lld characters of values\n", static_cast<long long>(pdfBytes),
                static_cast<long long>(xlsBytes), static_cast<long long>(chars));
    return 0;
}
