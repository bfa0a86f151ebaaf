// The statistics windows as a user drives them: the pages and their links,
// the summaries with their grids, sorting and footers, the detail reports with
// their date range, counts, lists and state colours, the customer search on
// F11, the printed personnel report, and the problem success rates.
#include <QtTest>

#include "common/core/handover.h"
#include "common/core/inifile.h"
#include "common/core/utils.h"
#include "common/report/reportengine.h"
#include "common/report/reportpreview.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/dbinputs.h"
#include "common/ui/placement.h"
#include "common/ui/reportgrid.h"
#include "common/ui/widgetutils.h"
#include "data/dm.h"
#include "fixture.h"
#include "keys.h"
#include "masterdata/cariaraform.h"
#include "masterdata/shopdetails.h"
#include "modal.h"
#include "pdftext.h"
#include "reports/encoksorunform.h"
#include "reports/musrapform.h"
#include "reports/perrapform.h"
#include "reports/statform.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeView>

namespace {

QString call(const QString& code, const QString& name, const QString& durum, const QString& staff, const QString& sorun,
             const QString& date)
{
    return QStringLiteral(
               "INSERT INTO SERVIS (CARI_KODU, ADI, SOYADI, TELEFON, DURUM, SERVIS_ELAMANI, SORUN, SONUC, "
               "TARIH, KAYIT_ZAMANI) VALUES (%1, %2, 'SOYAD', '0312 418 27 65', %3, %4, %5, %6, '%7', '%7 09:30')")
        .arg(QuotedStr(code), QuotedStr(name), QuotedStr(durum), QuotedStr(staff), QuotedStr(sorun),
             QuotedStr("SONUÇ " + name), date);
}

// A small shop: three staff (one a part of another's name), three customers,
// three problems, calls of March 2024 in every state, and 1,200 old completed
// calls of one staff member, so that sums need a thousands dot.
QStringList shop()
{
    return {
        "INSERT INTO PERSONEL (ELEMAN) VALUES ('ALİ')",
        "INSERT INTO PERSONEL (ELEMAN) VALUES ('ALİ KAYA')",
        "INSERT INTO PERSONEL (ELEMAN) VALUES ('ZEYNEP')",
        "INSERT INTO SORUN (SORUN) VALUES ('AĞ')",
        "INSERT INTO SORUN (SORUN) VALUES ('YAZICI')",
        "INSERT INTO SORUN (SORUN) VALUES ('SADECE SERVİSDE')",
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('C1', 'AHMET', 'YILMAZ')",
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('C2', 'BURAK', 'ÖZ')",
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('C3', 'CEYDA', 'SAKİN')",
        call("C1", "AHMET", "1", "ALİ", "AĞ", "01.03.2024"),
        call("C1", "AHMET", "2", "ALİ KAYA", "AĞ", "02.03.2024"),
        call("C1", "AHMET", "3", "ALİ KAYA , ZEYNEP", "YAZICI", "03.03.2024"),
        call("C1", "AHMET", "4", "ALİ", "YAZICI", "04.03.2024"),
        call("C1", "AHMET", "5", "ALİ", "SADECE SERVİSDE", "05.03.2024"),
        call("C1", "AHMET", "6", "ALİ", "AĞ", "05.03.2024"),
        call("C2", "BURAK", "3", "ZEYNEP", "AĞ", "06.03.2024"),
        call("C2", "BURAK", "1", "ZEYNEP", "YAZICI", "10.03.2024"),
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1200) DO BEGIN "
        "INSERT INTO SERVIS (CARI_KODU, ADI, DURUM, SERVIS_ELAMANI, SORUN, TARIH) "
        "VALUES ('C2', 'BURAK', '3', 'ZEYNEP', 'YAZICI', '01.01.2020'); I = I + 1; END END",
    };
}

// The texts of a summary grid's column, top to bottom as shown.
QStringList gridColumn(const TReportGrid* g, int c)
{
    QStringList out;
    for (const GridArranger::Line& l : g->Arranger().Lines())
        if (l.kind == GridArranger::LineKind::Row)
            out << g->Arranger().Text(l.index, c);
    return out;
}

// The texts of a bound list's column, by title.
QStringList listColumn(TDBGrid* grid, const QString& title)
{
    TDataSetModel* m = grid->Model();
    int c = -1;
    for (int i = 0; i < m->columnCount(); ++i)
        if (m->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString() == title)
            c = i;
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->DisplayText(r, c);
    return out;
}

QStringList counts(const TStatForm& f)
{
    return {f.TamamLb->text(), f.IptalLb->text(), f.OlumsuzLb->text(), f.BekleyenLb->text()};
}

} // namespace

class TestStatForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetApplicationCaption("Bemara Yazılım Teknik Servis Takibi - Sürüm (1.1.0.8) -"); }
    void init()
    {
        fx.setUp(shop());
        ChosenCustomerId.clear();
        TPerRapForm::OnReportPrepared = nullptr;
    }
    void cleanup() { fx.tearDown(); }

    void menuPageAndLinks();
    void personnelSummary();
    void personnelDetailOverARange();
    void personnelDetailNeedsAChoice_data();
    void personnelDetailNeedsAChoice();
    void printBeforeReportDoesNothing();
    void printedReportHoldsTheChoice_data();
    void printedReportHoldsTheChoice();
    void customerSummary();
    void customerDetailThroughSearch();
    void customerDeletedMeanwhile();
    void problemsAndOverallSuccess();
    void problemsWithoutCalls();
    void windowsFitAnOfficeScreen();
    void reportWindowsCentredOverTheMainWindow();
    void emptyListsTellWhatFillsThem();

private:
    Fixture fx;
};

void TestStatForms::menuPageAndLinks()
{
    TPerRapForm f;
    ShowActive(f);
    QCOMPARE(f.windowTitle(), ApplicationCaption());
    QCOMPARE(f.TitleBand->text(), QString("Personel Raporları"));
    QCOMPARE(f.Sayfalar->currentWidget(), f.MenuPage);
    QCOMPARE(f.OzetLink->text(), QString("Personellerin Servis Sayıları"));
    QCOMPARE(f.DetayLink->text(), QString("Personellerin Servis Detayları"));
    QCOMPARE(f.KapatLink->text(), QString("Personel Raporlarını Kapat"));
    QVERIFY(f.DurumLb->text().isEmpty());
    QVERIFY(!f.Gauge1->isTextVisible());
    // By keys: the arrows walk the links, Enter follows one.
    QCOMPARE(Focused(), f.OzetLink);
    PressKey(Qt::Key_Down);
    QCOMPARE(Focused(), f.DetayLink);
    PressKey(Qt::Key_Return);
    QCOMPARE(f.Sayfalar->currentWidget(), f.DetayPage);
    QCOMPARE(f.Tarih1Edit->Date(), QDate::currentDate());
    QCOMPARE(f.Tarih2Edit->Date(), QDate::currentDate());
    QTest::keyClick(&f, Qt::Key_D, Qt::AltModifier); // "Rapor Sayfasına Dönüş"
    QTRY_COMPARE(f.Sayfalar->currentWidget(), f.MenuPage);
    // The web link opens the maker's site and closes the window.
    QStringList urls;
    UrlOpener = [&](const QUrl& u) {
        urls << u.toString();
        return true;
    };
    f.WebLink->click();
    UrlOpener = nullptr;
    QCOMPARE(urls, QStringList{MakerWebSite()});
    QVERIFY(!f.isVisible());
}

void TestStatForms::personnelSummary()
{
    TPerRapForm f;
    ShowActive(f);
    // The gauge runs to the number of staff while the status text says so.
    QStringList statusSeen;
    int gaugeMax = 0, gaugeTop = 0;
    connect(f.Gauge1, &QProgressBar::valueChanged, &f, [&](int v) {
        gaugeMax = f.Gauge1->maximum();
        gaugeTop = std::max(gaugeTop, v);
        statusSeen << f.DurumLb->text();
    });
    PressKey(Qt::Key_Return); // the first link
    QCOMPARE(f.Sayfalar->currentWidget(), f.OzetPage);
    QCOMPARE(gaugeMax, 3);
    QCOMPARE(gaugeTop, 3);
    QVERIFY(statusSeen.contains(QString("Rapor Hazırlanıyor... Lütfen Bekleyiniz..")));
    QVERIFY(f.DurumLb->text().isEmpty());
    QCOMPARE(f.Gauge1->value(), 0);

    // Sorted by "Bekleyen", descending, from the start: ALİ and ZEYNEP have
    // one waiting call each, ALİ KAYA none.
    TReportGrid* g = f.GridView1;
    QCOMPARE(g->Sort(), (QList<GridArranger::SortKey>{{TPerRapForm::Bekleyen, true}}));
    QCOMPARE(gridColumn(g, TPerRapForm::Bekleyen), (QStringList{"1", "1", "0"}));
    g->TitleClicked(TPerRapForm::Personel);
    QCOMPARE(gridColumn(g, TPerRapForm::Personel), (QStringList{"ALİ", "ALİ KAYA", "ZEYNEP"}));
    // A = 1,207: every call but the carried-over one. ALİ is credited with
    // ALİ KAYA's calls; the call of two staff counts for both.
    QCOMPARE(gridColumn(g, TPerRapForm::Toplam), (QStringList{"5", "2", "1203"}));
    QCOMPARE(gridColumn(g, TPerRapForm::Tamam), (QStringList{"1", "1", "1202"}));
    QCOMPARE(gridColumn(g, TPerRapForm::Yuzde),
             (QStringList{"0,414250207125104", "0,165700082850041", "99,6685998342999"}));
    QCOMPARE(gridColumn(g, TPerRapForm::Puan), (QStringList{"1", "1", "5"}));
    // Footers: sums with thousands dots; the percentage and stars have none.
    QVERIFY(g->FooterVisible());
    QCOMPARE(g->FooterText(TPerRapForm::Tamam), QString("Toplam: 1.204"));
    QCOMPARE(g->FooterText(TPerRapForm::Toplam), QString("Toplam: 1.210"));
    QCOMPARE(g->FooterText(TPerRapForm::Bekleyen), QString("Toplam: 2"));
    QCOMPARE(g->FooterText(TPerRapForm::Yuzde), QString());
    // A second click on the same title reverses.
    g->TitleClicked(TPerRapForm::Personel);
    QCOMPARE(gridColumn(g, TPerRapForm::Personel), (QStringList{"ZEYNEP", "ALİ KAYA", "ALİ"}));
    QVERIFY(!DM->ElamanTB->Active());
    QVERIFY(!DM->ServisQR->Active());
    // Back to the menu and once more: the grid is filled afresh, not doubled.
    f.OzetDonusBtn->click();
    f.OzetLink->click();
    QCOMPARE(gridColumn(g, TPerRapForm::Personel).size(), 3);
}

void TestStatForms::personnelDetailOverARange()
{
    TPerRapForm f;
    ShowActive(f);
    QCOMPARE(counts(f), (QStringList{"0", "0", "0", "0"}));
    f.DetayLink->click();
    QCOMPARE(f.PersonelCB->count(), 3);
    QCOMPARE(f.PersonelCB->itemText(1), QString("ALİ KAYA"));
    QCOMPARE(f.PersonelCB->currentIndex(), -1);
    QVERIFY(!f.PersonelCB->isEditable());
    f.PersonelCB->setCurrentIndex(0); // ALİ
    f.Tarih1Edit->SetText("02.03.2024");
    f.Tarih2Edit->SetText("05.03.2024");
    QTest::keyClick(&f, Qt::Key_R, Qt::AltModifier);
    QTRY_VERIFY(DM->ServisQR->Active());
    // İptal 02.03 (ALİ KAYA), Tamam 03.03, Olumsuz 04.03, Servisde 05.03; the
    // carried-over call and those outside the range are not listed.
    QCOMPARE(listColumn(f.DetayGrid, "Tarih"), (QStringList{"02.03.2024", "03.03.2024", "04.03.2024", "05.03.2024"}));
    QCOMPARE(listColumn(f.DetayGrid, "Sorun"), (QStringList{"AĞ", "YAZICI", "YAZICI", "SADECE SERVİSDE"}));
    QCOMPARE(counts(f), (QStringList{"1", "1", "1", "0"}));
    // Rows in their state colours; the selected row's text red, or white for
    // a waiting call.
    TDataSetModel* m = f.DetayGrid->Model();
    QCOMPARE(m->data(m->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(252, 230, 216));
    QCOMPARE(m->data(m->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(221, 221, 255));
    QCOMPARE(m->data(m->index(2, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
    QCOMPARE(m->data(m->index(3, 0), Qt::BackgroundRole).value<QColor>(), QColor(249, 188, 250));
    f.DetayGrid->setCurrentIndex(m->index(1, 0));
    QCOMPARE(m->data(m->index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    f.Tarih1Edit->SetText("01.03.2024");
    f.RaporlaBtn->click();
    QCOMPARE(counts(f), (QStringList{"1", "1", "1", "1"}));
    f.DetayGrid->setCurrentIndex(m->index(0, 0));
    QVERIFY(!m->data(m->index(0, 0), Qt::BackgroundRole).isValid());
    QCOMPARE(m->data(m->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(255, 255, 255));
    // A from-date after the to-date lists nothing and counts four zeros.
    f.Tarih1Edit->SetText("06.03.2024");
    f.Tarih2Edit->SetText("01.03.2024");
    f.RaporlaBtn->click();
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(counts(f), (QStringList{"0", "0", "0", "0"}));
    // Leaving the page closes the list.
    f.RaporlaBtn->click();
    QVERIFY(DM->ServisQR->Active());
    f.DetayDonusBtn->click();
    QVERIFY(!DM->ServisQR->Active());
}

void TestStatForms::personnelDetailNeedsAChoice_data()
{
    QTest::addColumn<int>("staff");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("no staff") << -1 << "01.03.2024"
                              << "05.03.2024";
    QTest::newRow("empty from-date") << 0 << "  .  .    "
                                     << "05.03.2024";
    QTest::newRow("31 February") << 0 << "01.03.2024"
                                 << "31.02.2024";
}

void TestStatForms::personnelDetailNeedsAChoice()
{
    QFETCH(int, staff);
    QFETCH(QString, from);
    QFETCH(QString, to);
    TPerRapForm f;
    ShowActive(f);
    f.DetayLink->click();
    f.PersonelCB->setCurrentIndex(staff);
    f.Tarih1Edit->SetText(from);
    f.Tarih2Edit->SetText(to);
    f.RaporlaBtn->click();
    fx.expectBox("Lütfen Personeli Seçip Tarih Aralığını Giriniz..", ".:: ! ::.", QMessageBox::Information);
    QVERIFY(!DM->ServisQR->Active());
}

void TestStatForms::printBeforeReportDoesNothing()
{
    TPerRapForm f;
    ShowActive(f);
    int prepared = 0;
    TPerRapForm::OnReportPrepared = [&](const TReport&) { ++prepared; };
    f.DetayLink->click();
    f.PersonelCB->setCurrentIndex(0);
    f.YazdirBtn->click();
    QTest::keyClick(&f, Qt::Key_Y, Qt::AltModifier);
    QTest::qWait(300);
    QCOMPARE(prepared, 0);
    // Nor after the summary has used the query.
    f.RaporlaBtn->click();
    f.DetayDonusBtn->click();
    f.OzetLink->click();
    f.OzetDonusBtn->click();
    f.DetayLink->click();
    f.YazdirBtn->click();
    QCOMPARE(prepared, 0);
    QCOMPARE(fx.uncheckedBoxes(), 0);
}

void TestStatForms::printedReportHoldsTheChoice_data()
{
    QTest::addColumn<bool>("shopKept");
    QTest::newRow("shop's details kept") << true;
    QTest::newRow("no details kept") << false;
}

void TestStatForms::printedReportHoldsTheChoice()
{
    QFETCH(bool, shopKept);
    if (shopKept)
        WriteShopDetails({"Teknik Dünya Bilgisayar", "Bağdat Cad. 1, Kadıköy", "0216 555 44 33", "Üsküdar",
                          "9876543210", QByteArray()});
    UseShopDetailsInReports();
    auto forget = qScopeGuard([] { ReportCommonValues = nullptr; });
    TPerRapForm f;
    ShowActive(f);
    f.DetayLink->click();
    f.PersonelCB->setCurrentIndex(1); // ALİ KAYA
    f.Tarih1Edit->SetText("01.03.2024");
    f.Tarih2Edit->SetText("31.03.2024");
    f.RaporlaBtn->click();
    QCOMPARE(counts(f), (QStringList{"1", "1", "0", "0"}));
    // A choice changed after "Raporla" does not make the printout lie.
    f.PersonelCB->setCurrentIndex(2);
    QTemporaryDir out;
    const QString pdf = out.filePath("perrapor.pdf");
    TPerRapForm::OnReportPrepared = [&](const TReport& r) { r.ExportPdf(pdf); };
    OnModal<TReportPreviewForm>(&f, [](TReportPreviewForm* p) { p->reject(); });
    f.YazdirBtn->click();
    const QStringList pages = PdfPageTexts(pdf);
    QCOMPARE(pages.size(), 1);
    const QString page = pages[0];
    for (const char* text : {"PERSONEL SERVİS DETAYLARI", "ALİ KAYA", "01.03.2024 - 31.03.2024", "02.03.2024",
                             "03.03.2024", "AHMET", "İptal", "Tamam", "Tamamlanan Servis Sayısı"})
        QVERIFY2(page.contains(QString::fromUtf8(text)), text);
    QVERIFY(!page.contains("ZEYNEP"));
    // The telephone on one line, not broken in its column.
    QCOMPARE(page.count("0312 418 27 65"), 2);
    // The shop's details head the page when they are kept; without them the
    // page starts with its title.
    const QStringList shopLines = {"Teknik Dünya Bilgisayar", "Tel: 0216 555 44 33", "Bağdat Cad. 1, Kadıköy",
                                   "Üsküdar V.D. / 9876543210"};
    for (const QString& text : shopLines)
        QVERIFY2(page.contains(text) == shopKept, qPrintable(text));
    if (shopKept)
        QVERIFY(page.indexOf("Teknik Dünya Bilgisayar") < page.indexOf("PERSONEL SERVİS DETAYLARI"));
    else
        QVERIFY(page.trimmed().startsWith("PERSONEL SERVİS DETAYLARI"));
    QCOMPARE(f.ReportVariable("tamser").toString(), QString("1"));
    QCOMPARE(f.ReportVariable("IPTSER").toString(), QString("1"));
    QCOMPARE(f.ReportVariable("OLMSER").toString(), QString("0"));
    QCOMPARE(f.ReportVariable("BEKSER").toString(), QString("0"));
    QCOMPARE(f.ReportVariable("TARARA").toString(), QString("01.03.2024 - 31.03.2024"));
}

void TestStatForms::customerSummary()
{
    TMusRapForm f;
    ShowActive(f);
    QCOMPARE(f.TitleBand->text(), QString("Müşteri Raporları"));
    QCOMPARE(f.OzetLink->text(), QString("Müşterilerin Servis İstek Sayıları"));
    f.OzetLink->click();
    TReportGrid* g = f.GridView1;
    QCOMPARE(f.Sayfalar->currentWidget(), f.OzetPage);
    QVERIFY(!g->FooterVisible());
    QCOMPARE(gridColumn(g, TMusRapForm::Musteri), (QStringList{"AHMET YILMAZ", "BURAK ÖZ", "CEYDA SAKİN"}));
    QCOMPARE(gridColumn(g, TMusRapForm::Tamam), (QStringList{"1", "1201", "0"}));
    QCOMPARE(gridColumn(g, TMusRapForm::Bekleyen), (QStringList{"1", "1", "0"}));
    QCOMPARE(gridColumn(g, TMusRapForm::Toplam), (QStringList{"5", "1202", "0"}));
    QCOMPARE(gridColumn(g, TMusRapForm::Puan), (QStringList{"1", "5", "0"}));
    g->TitleClicked(TMusRapForm::Toplam);
    g->TitleClicked(TMusRapForm::Toplam);
    QCOMPARE(gridColumn(g, TMusRapForm::Musteri), (QStringList{"BURAK ÖZ", "AHMET YILMAZ", "CEYDA SAKİN"}));
    QVERIFY(!DM->CariTb->Active());
}

void TestStatForms::customerDetailThroughSearch()
{
    TMusRapForm f;
    ShowActive(f);
    f.DetayLink->click();
    QCOMPARE(Focused(), f.CariEdit);
    QVERIFY(f.CariEdit->isReadOnly());
    QCOMPARE(f.CariAraBtn->text(), QString("F11-Cari Ara"));
    // "Raporla" without a customer does nothing.
    f.RaporlaBtn->click();
    QVERIFY(!DM->ServisQR->Active());
    OnModal<TCariAraForm>(&f, [](TCariAraForm*) {
        TypeText("AH");
        PressKey(Qt::Key_Return);
    });
    PressKey(Qt::Key_F11);
    QCOMPARE(f.CariEdit->text(), QString("C1, AHMET ,YILMAZ"));
    QCOMPARE(f.ReportCustomerCode(), QString("C1"));
    QCOMPARE(listColumn(f.DetayGrid, "Tarih"),
             (QStringList{"01.03.2024", "02.03.2024", "03.03.2024", "04.03.2024", "05.03.2024"}));
    QCOMPARE(listColumn(f.DetayGrid, "Servis Elemanları").at(2), QString("ALİ KAYA , ZEYNEP"));
    QCOMPARE(listColumn(f.DetayGrid, "Kayıt Zamanı").first(), QString("01.03.2024 09:30"));
    QCOMPARE(counts(f), (QStringList{"1", "1", "1", "1"}));
    TDataSetModel* m = f.DetayGrid->Model();
    QCOMPARE(m->data(m->index(2, 0), Qt::BackgroundRole).value<QColor>(), QColor(221, 221, 255));
    // A search left without a choice changes nothing.
    OnModal<TCariAraForm>(&f, [](TCariAraForm*) { PressKey(Qt::Key_Escape); });
    f.CariAraBtn->click();
    QCOMPARE(f.ReportCustomerCode(), QString("C1"));
    QCOMPARE(m->rowCount(), 5);
    // Entering the page again forgets the customer, and shows nothing of it.
    f.DetayDonusBtn->click();
    f.DetayLink->click();
    QVERIFY(f.ReportCustomerCode().isEmpty());
    QVERIFY(f.CariEdit->text().isEmpty());
    QCOMPARE(counts(f), (QStringList{"0", "0", "0", "0"}));
    QCOMPARE(m->rowCount(), 0);
    f.RaporlaBtn->click();
    QVERIFY(!DM->ServisQR->Active());
}

void TestStatForms::customerDeletedMeanwhile()
{
    TMusRapForm f;
    ShowActive(f);
    f.DetayLink->click();
    OnModal<TCariAraForm>(&f, [](TCariAraForm*) {
        TypeText("BU");
        PressKey(Qt::Key_Return);
    });
    PressKey(Qt::Key_F11);
    QCOMPARE(f.ReportCustomerCode(), QString("C2"));
    // Another workstation deletes AHMET while the search lists him.
    OnModal<TCariAraForm>(&f, [this](TCariAraForm*) {
        fx.db().exec({"DELETE FROM CARI WHERE CARI_KODU='C1'"});
        TypeText("AH");
        PressKey(Qt::Key_Return);
    });
    PressKey(Qt::Key_F11);
    fx.expectBox(CustomerGoneText(), ".:: ! ::.", QMessageBox::Warning);
    // Neither the former customer nor another one's calls stand on the page.
    QVERIFY(f.ReportCustomerCode().isEmpty());
    QVERIFY(f.CariEdit->text().isEmpty());
    QCOMPARE(f.DetayGrid->Model()->rowCount(), 0);
    QCOMPARE(counts(f), (QStringList{"0", "0", "0", "0"}));
}

void TestStatForms::problemsAndOverallSuccess()
{
    {
        TEncokSorunForm f;
        ShowActive(f);
        QCOMPARE(f.TitleBand->text(), QString("En Çok Çıkan Sorunlar"));
        QVERIFY(f.BekleLb->isHidden());
        QVERIFY(f.GenelLb->text().isEmpty());
        bool noteShown = false;
        TReportGrid* g = f.GridView1;
        // The note stands while the problems are read.
        connect(DM->SorunTB, &TDataSet::RowsReset, &f, [&] { noteShown |= f.BekleLb->isVisible(); });
        QTest::keyClick(&f, Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(noteShown);
        QVERIFY(f.BekleLb->isHidden());
        // In the order of the problem table.
        QCOMPARE(gridColumn(g, TEncokSorunForm::Sorun), (QStringList{"AĞ", "SADECE SERVİSDE", "YAZICI"}));
        // AĞ: waiting, cancelled, completed (the carried-over call left out).
        QCOMPARE(gridColumn(g, TEncokSorunForm::SorunSayisi), (QStringList{"3", "0", "1203"}));
        QCOMPARE(gridColumn(g, TEncokSorunForm::Iptal), (QStringList{"1", "0", "0"}));
        QCOMPARE(gridColumn(g, TEncokSorunForm::Basari), (QStringList{"33,3333333333333", "0", "99,833748960931"}));
        // 1,202 completed of the 1,206 calls neither carried over nor
        // cancelled (the one in service among them).
        QCOMPARE(f.GenelLb->text(), QString("% 99,67"));
        g->TitleClicked(TEncokSorunForm::Basari);
        QCOMPARE(gridColumn(g, TEncokSorunForm::Sorun), (QStringList{"SADECE SERVİSDE", "AĞ", "YAZICI"}));
        f.KapatBtn->click();
        QVERIFY(!DM->SorunTB->Active());
    }
    IniFile ini(SettingsFilePath());
    QVERIFY(placement::Read(ini, "En Çok Çıkan Sorunlar").hasSection);
}

void TestStatForms::problemsWithoutCalls()
{
    fx.db().exec({"DELETE FROM SERVIS"});
    TEncokSorunForm f;
    ShowActive(f);
    f.HesaplaBtn->click();
    QCOMPARE(gridColumn(f.GridView1, TEncokSorunForm::Basari), (QStringList{"0", "0", "0"}));
    QCOMPARE(f.GenelLb->text(), QString("% 0"));
}

void TestStatForms::windowsFitAnOfficeScreen()
{
    // 1024x768 less a window frame and a task bar.
    TPerRapForm per;
    TMusRapForm mus;
    TEncokSorunForm encok;
    for (QDialog* d : std::initializer_list<QDialog*>{&per, &mus, &encok}) {
        const QSize least = d->minimumSizeHint().expandedTo(d->minimumSize());
        qDebug() << d->objectName() << least << d->size();
        QVERIFY2(least.width() <= 1000 && least.height() <= 680, qPrintable(d->objectName()));
        QVERIFY(d->width() <= 1000 && d->height() <= 680);
    }
}

void TestStatForms::reportWindowsCentredOverTheMainWindow()
{
    // The personnel and customer windows keep no placement of their own:
    // each time they come up centred over the main window, and write nothing.
    QWidget owner;
    owner.setGeometry(20, 10, 900, 640);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (int round = 0; round < 2; ++round) {
        TPerRapForm per(&owner);
        TMusRapForm mus(&owner);
        for (QDialog* d : std::initializer_list<QDialog*>{&per, &mus}) {
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d));
            QRect expected(QPoint(), d->size());
            expected.moveCenter(owner.frameGeometry().center());
            QCOMPARE(d->geometry(), placement::FitInto(expected, area).rect);
            d->close();
        }
        owner.move(owner.pos() + QPoint(60, 40));
    }
    IniFile ini(SettingsFilePath());
    QVERIFY(!placement::Read(ini, "Personel Raporları").hasSection);
    QVERIFY(!placement::Read(ini, "Müşteri Raporları").hasSection);
    QVERIFY(!placement::Read(ini, "").hasSection);
}

void TestStatForms::emptyListsTellWhatFillsThem()
{
    // The note standing in an empty list: what fills it, or that the report
    // found nothing; none while the list has rows.
    const auto shown = [](QWidget* list) {
        const auto* hint = list->findChild<EmptyListHint*>();
        return hint && !hint->isHidden() ? hint->text() : QString();
    };
    const QString choose = "Personeli ve tarih aralığını seçip Raporla'ya basınız (Alt+R).";
    {
        TPerRapForm f;
        ShowActive(f);
        f.DetayLink->click();
        QCOMPARE(shown(f.DetayGrid), choose);
        f.PersonelCB->setCurrentIndex(0);
        f.Tarih1Edit->SetText("01.03.2024");
        f.Tarih2Edit->SetText("05.03.2024");
        f.RaporlaBtn->click();
        QCOMPARE(f.DetayGrid->Model()->rowCount(), 5);
        QCOMPARE(shown(f.DetayGrid), QString());
        f.Tarih1Edit->SetText("06.03.2024");
        f.RaporlaBtn->click();
        QCOMPARE(shown(f.DetayGrid), QString("Bu personelin seçilen tarih aralığında servisi yok."));
        f.DetayDonusBtn->click();
        f.DetayLink->click();
        QCOMPARE(shown(f.DetayGrid), choose);
    }
    {
        TMusRapForm f;
        ShowActive(f);
        f.DetayLink->click();
        QCOMPARE(shown(f.DetayGrid),
                 QString("Müşteriyi F11 ile (F11-Cari Ara) seçiniz; müşterinin servisleri burada listelenir."));
    }
    {
        TEncokSorunForm f;
        ShowActive(f);
        QTreeView* list = f.GridView1->View();
        QCOMPARE(shown(list),
                 QString("Sorunların servis sayıları ve başarı yüzdeleri için Hesapla'ya basınız (Alt+H)."));
        f.HesaplaBtn->click();
        QCOMPARE(shown(list), QString());
        fx.db().exec({"DELETE FROM SORUN"});
        f.HesaplaBtn->click();
        QCOMPARE(shown(list), QString("Sorun listesinde kayıt yok."));
    }
}

QTEST_MAIN(TestStatForms)
#include "tst_statforms.moc"
