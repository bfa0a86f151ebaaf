// Report and spreadsheet speed on a day of 2,000 calls read from the
// database: the day's list opened by the data module and its preview
// prepared (rendering the call-list layout, laying out its pages), its PDF,
// and the list as a spreadsheet. Each the median of several runs, beside the
// bare reading of the same rows (or the bare writing of as many bytes),
// measured in turns with it.
#include "benchutil.h"
#include "common/core/codes.h"
#include "common/core/utils.h"
#include "common/core/xlswriter.h"
#include "common/report/reportengine.h"
#include "data/dbcreate.h"
#include "data/dm.h"
#include "data/fb.h"
#include "servicecalls/calllist.h"
#include "testdb.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int kCalls = 2000;
constexpr int kRuns = 7;
// The day is written as dd.MM.yyyy because the same text is parsed back into a date when filling
// the table and is quoted as a literal in both the table filter and the bare statement, so all
// three name the same day.
const QString kDay = QStringLiteral("05.03.2024");

QTextStream out(stdout);

// The day's calls, written once into a new database.
void fill(const QString& path)
{
    // A new database is created from the schema read beside the executable, then attached on a
    // connection separate from the data module's.
    dbcreate::CreateDatabase(path, dbcreate::ReadSchema(QCoreApplication::applicationDirPath()));
    fb::Connection con;
    con.attach({path});
    fb::Transaction tr(con);
    fb::Statement st(tr);
    // The problem and the staff are fixed texts in the statement, so each row takes ten
    // parameters, given in the column order below.
    st.prepare("INSERT INTO SERVIS (CARI_KODU, ADI, SOYADI, TELEFON, ADRES, SORUN, SAAT, SERVIS_ELAMANI, DURUM, SONUC, "
               "TARIH, KAYIT_ZAMANI) VALUES (?, ?, ?, ?, ?, 'YAZICI ARIZASI', ?, 'AHMET , MEHMET', ?, ?, ?, ?)");
    const QDate day = QDate::fromString(kDay, "dd.MM.yyyy");
    for (int i = 0; i < kCalls; ++i) {
        // The state cycles through 1 to 5, and only state 3 gets a result text; the others leave
        // it null. For example, i = 7 gives s = 2, state "3", customer C1007, hour "15:30" and a
        // record time of 15:07.
        const int s = i % 5;
        st.setParams({QStringLiteral("C%1").arg(1000 + i), QStringLiteral("MÜŞTERİ %1").arg(i),
                      QStringLiteral("ŞAHİNOĞLU"), QStringLiteral("0532 %1").arg(1000000 + i),
                      QStringLiteral("ATATÜRK CAD. NO: %1\nKADIKÖY / İSTANBUL").arg(i % 200),
                      QStringLiteral("%1:30").arg(8 + i % 10), QString::number(s + 1),
                      s == 2 ? QVariant(QStringLiteral("TONER DEĞİŞTİRİLDİ, TEST EDİLDİ.")) : QVariant(),
                      QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(8 + i % 10, i % 60))});
        st.execute();
    }
    // All 2,000 inserts are committed in one transaction, so the data module sees the whole day
    // once it attaches.
    tr.commit();
}

void line(const QString& what, const Turns& t, const QString& baselineName)
{
    // The measured and baseline medians come from the same alternating turns.
    PrintFigure(what, t.measured, t.baseline, "baseline: " + baselineName);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PrepareTestEnvironment();
    QTemporaryDir dir;
    const QString path = dir.filePath("Kovanet.gdb");
    fill(path);
    // The layout must sit beside the executable; the run stops with exit code 1 before any timing
    // if it does not.
    const QString layout = ExeDir() + QStringLiteral("/Raporlar/SRapor.frf");
    if (!QFileInfo::exists(layout)) {
        out << "missing layout " << layout << Qt::endl;
        return 1;
    }
    out << "load average at the start: " << LoadAverage() << Qt::endl;

    TDM dm;
    DM = &dm;
    dm.TeknikDB->DatabaseName = path;
    dm.TeknikDB->Open();
    fb::Transaction& tr = dm.TeknikTS->tr();
    TIBTable* calls = dm.ServisTB;
    // Every filled row carries this day, so the filter passes all 2,000 calls.
    calls->Filter = "TARIH='" + kDay + "'";
    calls->Filtered = true;
    // The bare statement orders by the index the list uses, so both read the same rows in the same
    // order.
    const QString bareSql =
        "SELECT * FROM SERVIS WHERE TARIH='" + kDay + "' ORDER BY " + dm.TeknikDB->OrderByForIndex("SERVIS_IDX1");
    auto bareRead = [&] { BareRead(tr, bareSql); };

    // The list read from the database, then the preview prepared.
    int pages = 0;
    TReport report;
    // Each turn closes and reopens the table and reloads the layout, so the time covers the read
    // from the database as well as the page layout. The page count kept is that of the last turn.
    const Turns prepare = Alternate(
        [&] {
            calls->Close();
            calls->Open();
            report.LoadFromFile(layout);
            report.SetDataSets({CallListData(QStringLiteral("frDBDataSet1"), calls)});
            report.Prepare();
            pages = report.PageCount();
        },
        bareRead, kRuns);
    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    // The PDF and the report spreadsheet are made from the preview left prepared by the last turn
    // above.
    const Turns pdfMs = Alternate([&] { report.ExportPdf(pdf); }, bareRead, kRuns);
    const QString reportXls = dir.filePath(QStringLiteral("rapor.xls"));
    const Turns reportXlsMs = Alternate([&] { report.ExportXls(reportXls); }, bareRead, kRuns);

    // The rows as a spreadsheet, and the bare writing of as many bytes.
    const QStringList columns = {"TARIH", "CARI_KODU",      "ADI",   "SOYADI", "TELEFON",     "ADRES", "SORUN",
                                 "SAAT",  "SERVIS_ELAMANI", "DURUM", "SONUC",  "KAYIT_ZAMANI"};
    const QString xls = dir.filePath(QStringLiteral("liste.xls"));
    auto writeXls = [&] {
        XlsWriter w;
        w.addSheet(QStringLiteral("Servisler"), columns);
        // Cells are fetched by field index, found by column name, from the rows the open table has
        // already read.
        for (int r = 0; r < calls->RecordCount(); ++r) {
            QVariantList row;
            for (const QString& c : columns)
                row << calls->CellValue(r, calls->FieldByName(c)->Index());
            w.addRow(row);
        }
        w.save(xls);
    };
    // One untimed write gives the file size, so the baseline writes exactly as many bytes.
    writeXls();
    const QByteArray same(QFileInfo(xls).size(), 'x');
    const QString raw = dir.filePath(QStringLiteral("ham.bin"));
    const Turns xlsMs = Alternate(
        writeXls,
        [&] {
            QFile f(raw);
            // Truncate makes each turn write the whole buffer into an empty file.
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(same);
        },
        kRuns);

    out << QString("Report and spreadsheet output, %1 calls read from the database (median of %2 runs)")
               .arg(kCalls)
               .arg(kRuns)
        << Qt::endl;
    out << "layout " << QFileInfo(layout).fileName() << ": " << pages << " pages" << Qt::endl;
    line("read the day and prepare the preview", prepare, "bare read of the rows");
    line("PDF of all pages", pdfMs, "bare read of the rows");
    line("report as Excel (render+cells)", reportXlsMs, "bare read of the rows");
    line("Excel export of the rows", xlsMs, "write the same bytes");
    out << "load average at the end: " << LoadAverage() << Qt::endl;
    // The global is cleared before the local data module is destroyed at return, so it never
    // points to a destroyed object.
    DM = nullptr;
    return 0;
}
