// Printing a service request: the twelve marks, the request the layout reads,
// the three commands of the request form, the missing layout and the layout
// read afresh after the designer saved it.
#include <QtTest>

#include "common/core/handover.h"
#include "common/core/utils.h"
#include "common/report/reportengine.h"
#include "common/report/reportpreview.h"
#include "common/ui/dbinputs.h"
#include "common/ui/messages.h"
#include "data/dm.h"
#include "fixture.h"
#include "keys.h"
#include "masterdata/firmaform.h"
#include "masterdata/shopdetails.h"
#include "modal.h"
#include "pdftext.h"
#include "requests/istekaraform.h"
#include "requests/istekprint.h"
#include "requests/sistekform.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

#include <functional>

namespace {

// A layout that prints the request's form number and the twelve marks, the
// marks asked for in mixed letter case.
const QString kMarksLayout =
    QStringLiteral("<html><body>{{#frDBDataSet1}}<p>FORM {{FORM_NO}} {{ADI}}</p>{{/frDBDataSet1}}"
                   "{{^frDBDataSet1}}<p>BOŞ</p>{{/frDBDataSet1}}"
                   "<p>U[{{X1}}|{{x2}}|{{X3}}|{{x4}}|{{X5}}|{{X6}}|{{x7}}|{{X8}}]</p>"
                   "<p>S[{{ST1}}|{{st2}}|{{St3}}|{{ST4}}]</p></body></html>");

// Notes a preview or designer coming up (and closes it).
void watchReportWindows(QObject* owner, bool& opened)
{
    // Each call registers handlers on owner for both a preview and a designer window. Either one
    // appearing sets opened and is rejected at once. opened is captured by reference, so tests
    // keep it in the same scope as owner.
    OnModal<TReportPreviewForm>(owner, [&opened](TReportPreviewForm* w) {
        opened = true;
        w->reject();
    });
    OnModal<TReportDesignerForm>(owner, [&opened](TReportDesignerForm* w) {
        opened = true;
        w->reject();
    });
}

// Returns false only when the file cannot be opened. Truncate makes a shorter layout fully replace
// a longer one.
bool writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(text.toUtf8());
    return true;
}

QString marksOf(const QString& name, quint32 urun, quint32 servis)
{
    const QVariant v = IstekVariable(name, urun, servis);
    return v.isValid() ? v.toString() : QStringLiteral("<none>");
}

} // namespace

// Each test gets Istek.frf rewritten to kMarksLayout in a temporary directory. This undoes
// anything an earlier test saved there.
class TestIstekPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }
    void init()
    {
        // Two requests of customer K1. Form 1024 has URUN '9' and SERVIS_TANIMI '1'. Form 1025 has
        // URUN NULL and SERVIS_TANIMI '16'. The previews trace their marks through these values.
        fx.setUp({"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('K1', 'AHMET')",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, URUN, SERVIS_TANIMI) "
                  "VALUES (1024, 'K1', 'AHMET', '9', '1')",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, URUN, SERVIS_TANIMI) "
                  "VALUES (1025, 'K1', 'VELİ', NULL, '16')"});
        QVERIFY(layouts_.isValid());
        // Printing reads its layout from this directory. cleanup passes an empty string, which
        // layoutPath shows falls back to ExeDir() + "/Raporlar".
        SetIstekLayoutDir(layouts_.path());
        QVERIFY(writeFile(layouts_.filePath("Istek.frf"), kMarksLayout));
        prepared_.clear();
        // The hook receives every prepared report. It keeps page 0's text and the title, so tests
        // check what would print without a printer or PDF.
        OnIstekPrepared = [this](const TReport& r) {
            prepared_ << r.PageText(0);
            titles_ << r.Title();
        };
    }
    void cleanup()
    {
        // Cleared so the hook, which captures this, is not called after the test.
        OnIstekPrepared = nullptr;
        SetIstekLayoutDir(QString());
        fx.tearDown();
    }

    void marks_data();
    void marks();
    void otherNamesAreLeftToTheEngine_data();
    void otherNamesAreLeftToTheEngine();
    void layoutPath();
    void previewPrintsTheShownRequest();
    void newRequestMarks();
    void onlyWhileBrowsing();
    void missingLayout_data();
    void missingLayout();
    void designerChangeUsedByNextPreview();
    void brokenLayoutReported();
    void shippedLayout();
    void shippedLayoutReadsEveryPart();
    void intakeByKeyboardFoundAgainAndPrinted();
    void shopDetailsOnTheForm();

private:
    // Presses F7 (or runs the command) and closes the preview once it is up.
    void preview(TSIstekForm& f, const std::function<void()>& command)
    {
        // The handler is registered before the command runs. The preview is modal, so it must be
        // answered from inside the handler for command() to return.
        OnModal<TReportPreviewForm>(&f, [this](TReportPreviewForm* p) {
            previewTitle_ = p->windowTitle();
            p->reject();
        });
        command();
    }

    Fixture fx;
    // One directory for the whole test object. init rewrites its Istek.frf before each test.
    QTemporaryDir layouts_;
    QStringList prepared_;
    QStringList titles_;
    QString previewTitle_;
};

// URUN bits 0–7 give X1–X8 and SERVIS bits 0–3 give ST1–ST4. 9 = 1 + 8 marks X1 and X4. 6 = 2 + 4
// marks ST2 and ST3. 16 is bit 4, which no ST name reads. 31 marks all four. 192 = 64 + 128 marks
// X7 and X8. 8 marks ST4.
void TestIstekPrint::marks_data()
{
    QTest::addColumn<quint32>("urun");
    QTest::addColumn<quint32>("servis");
    QTest::addColumn<QString>("x");  // X1..X8 joined by "|"
    QTest::addColumn<QString>("st"); // ST1..ST4 joined by "|"
    QTest::newRow("PC and UPS") << 9u << 0u << "X|||X||||"
                                << "|||";
    QTest::newRow("empty") << 0u << 0u << "|||||||"
                           << "|||";
    QTest::newRow("new request") << 0u << 6u << "|||||||"
                                 << "|X|X|";
    QTest::newRow("Merkez Servise Gönderildi. has no mark") << 0u << 16u << "|||||||"
                                                            << "|||";
    QTest::newRow("every box") << 255u << 31u << "X|X|X|X|X|X|X|X"
                               << "X|X|X|X";
    QTest::newRow("cables only") << 192u << 8u << "||||||X|X"
                                 << "|||X";
}

// The "x" and "sT" spellings show case does not matter. The last two checks run the same lookup
// through the callback and name list given to the report engine.
void TestIstekPrint::marks()
{
    QFETCH(quint32, urun);
    QFETCH(quint32, servis);
    QFETCH(QString, x);
    QFETCH(QString, st);
    QStringList xs, xsLower, sts, stsLower;
    for (int k = 1; k <= 8; ++k) {
        xs << marksOf(QString("X%1").arg(k), urun, servis);
        xsLower << marksOf(QString("x%1").arg(k), urun, servis);
    }
    for (int k = 1; k <= 4; ++k) {
        sts << marksOf(QString("ST%1").arg(k), urun, servis);
        stsLower << marksOf(QString("sT%1").arg(k), urun, servis);
    }
    QCOMPARE(xs.join('|'), x);
    QCOMPARE(sts.join('|'), st);
    // Names in any letter case get the same values.
    QCOMPARE(xsLower, xs);
    QCOMPARE(stsLower, sts);
    // The same through the variables handed to the engine.
    const ReportVariables vars = IstekVariables(urun, servis);
    QCOMPARE(vars.callback("x4").toString(), xs[3]);
    QVERIFY(vars.names.contains("ST4"));
}

void TestIstekPrint::otherNamesAreLeftToTheEngine_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("X9") << "X9";
    QTest::newRow("X0") << "X0";
    QTest::newRow("ST5") << "ST5";
    QTest::newRow("X") << "X";
    QTest::newRow("column") << "FORM_NO";
    QTest::newRow("X11") << "X11";
}

// Even with every bit set, these names yield an invalid QVariant, leaving them to the engine's own
// columns. "X11" shows the whole number is matched, not its first digit.
void TestIstekPrint::otherNamesAreLeftToTheEngine()
{
    QFETCH(QString, name);
    QVERIFY(!IstekVariable(name, 0xFFFFFFFFu, 0xFFFFFFFFu).isValid());
}

void TestIstekPrint::layoutPath()
{
    QCOMPARE(IstekLayoutPath(), layouts_.filePath("Istek.frf"));
    SetIstekLayoutDir(QString());
    QCOMPARE(IstekLayoutPath(), ExeDir() + "/Raporlar/Istek.frf");
}

// Form 1024 (URUN 9, SERVIS 1) prints X1, X4 and ST1. After PageDown, 1025 has URUN NULL, giving
// no X marks, and SERVIS 16, giving no ST mark.
void TestIstekPrint::previewPrintsTheShownRequest()
{
    TSIstekForm f;
    ShowActive(f);
    preview(f, [] { PressKey(Qt::Key_F7); });
    QCOMPARE(prepared_.size(), 1);
    QCOMPARE(prepared_[0], QString("FORM 1024 AHMET\nU[X|||X||||]\nS[X|||]"));
    QCOMPARE(titles_[0], QString("İstek Formu"));
    QCOMPARE(previewTitle_, QString("İstek Formu"));
    // The form's request stays where it was.
    QCOMPARE(f.FormNoEdit->text(), QString("1024"));
    QVERIFY(f.isActiveWindow());

    // The next request, through the menu's "Önizleme".
    PressKey(Qt::Key_PageDown);
    preview(f, [&f] { f.OnizlemeItem->trigger(); });
    QCOMPARE(prepared_.size(), 2);
    QCOMPARE(prepared_[1], QString("FORM 1025 VELİ\nU[|||||||]\nS[|||]"));
    QCOMPARE(fx.uncheckedBoxes(), 0);
}

// F1 starts form 77 for K1. Clicking boxes 0 and 3 stores URUN "9" (1 + 8) on F2. No service box
// is clicked, yet S[|X|X|] matches the value 6 of the "new request" row in marks_data.
void TestIstekPrint::newRequestMarks()
{
    TSIstekForm f;
    ShowActive(f);
    PressKey(Qt::Key_F1);
    TypeText("77");
    PressKey(Qt::Key_Return);
    TypeText("K1");
    PressKey(Qt::Key_Return);
    f.UrunCG->Boxes()[0]->click();
    f.UrunCG->Boxes()[3]->click();
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.db().scalar("SELECT URUN FROM TEKNIK WHERE FORM_NO = 77").toString(), QString("9"));
    preview(f, [] { PressKey(Qt::Key_F7); });
    QCOMPARE(prepared_.size(), 1);
    QCOMPARE(prepared_[0], QString("FORM 77 AHMET\nU[X|||X||||]\nS[|X|X|]"));
}

// Typing into AdiEdit puts TeknikTB into Edit. F7, Önizleme and Düzenle then open nothing.
// qWait(50) gives a queued window time to appear. The state stays Edit, so the commands neither
// post nor cancel the edit.
void TestIstekPrint::onlyWhileBrowsing()
{
    TSIstekForm f;
    ShowActive(f);
    bool opened = false;
    QObject watch;
    watchReportWindows(&watch, opened);
    f.AdiEdit->setFocus();
    TypeText("X");
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Edit);
    QVERIFY(!f.YazdirBtn->isEnabled());
    PressKey(Qt::Key_F7);
    f.OnizlemeItem->trigger();
    f.DuzenleItem->trigger();
    QTest::qWait(50);
    QVERIFY(!opened);
    QVERIFY(prepared_.isEmpty());
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Edit);
}

void TestIstekPrint::missingLayout_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("F7") << "F7";
    QTest::newRow("Önizleme") << "preview";
    QTest::newRow("Düzenle") << "design";
}

// With no Istek.frf, each of the three commands shows exactly one warning with only OK, whose text
// names the missing path.
void TestIstekPrint::missingLayout()
{
    QFETCH(QString, command);
    QTemporaryDir empty;
    SetIstekLayoutDir(empty.path());
    TSIstekForm f;
    ShowActive(f);
    bool opened = false;
    QObject watch;
    watchReportWindows(&watch, opened);
    if (command == "F7")
        PressKey(Qt::Key_F7);
    else if (command == "preview")
        f.OnizlemeItem->trigger();
    else
        f.DuzenleItem->trigger();
    QTest::qWait(50);
    QVERIFY(!opened);
    QVERIFY(prepared_.isEmpty());
    QCOMPARE(fx.uncheckedBoxes(), 1);
    QCOMPARE(fx.boxes().shown().constLast().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    fx.expectBox("Rapor Dosyası Bulunamıyor..\r\n" + empty.path() + "/Istek.frf", ".:: ! ::.", QMessageBox::Warning);
}

// The designer is shown the file's own text, and Save writes the new one. The next preview prints
// "YENİ 1024 XX", because X4 and ST1 are both marked for 1024's values 9 and 1.
void TestIstekPrint::designerChangeUsedByNextPreview()
{
    TSIstekForm f;
    ShowActive(f);
    preview(f, [] { PressKey(Qt::Key_F7); });
    QCOMPARE(prepared_.value(0), QString("FORM 1024 AHMET\nU[X|||X||||]\nS[X|||]"));

    // "Düzenle": the designer opens on the layout file; its change is saved.
    QString designed;
    OnModal<TReportDesignerForm>(&f, [&designed](TReportDesignerForm* d) {
        designed = d->SablonEdit->toPlainText();
        d->SablonEdit->setPlainText("<p>YENİ {{#frDBDataSet1}}{{FORM_NO}}{{/frDBDataSet1}} {{X4}}{{ST1}}</p>");
        d->Save();
        d->reject();
    });
    f.DuzenleItem->trigger();
    QCOMPARE(designed, kMarksLayout);
    preview(f, [] { PressKey(Qt::Key_F7); });
    QCOMPARE(prepared_.size(), 2);
    QCOMPARE(prepared_[1], QString("YENİ 1024 XX"));

    // Changed on disk by someone else: the next preview reads it again.
    QVERIFY(writeFile(IstekLayoutPath(), "<p>ÜÇÜNCÜ {{#frDBDataSet1}}{{ADI}}{{/frDBDataSet1}}</p>"));
    preview(f, [] { PressKey(Qt::Key_F7); });
    QCOMPARE(prepared_.size(), 3);
    QCOMPARE(prepared_[2], QString("ÜÇÜNCÜ AHMET"));
    QCOMPARE(fx.uncheckedBoxes(), 0);
}

void TestIstekPrint::brokenLayoutReported()
{
    // The section is opened and never closed.
    QVERIFY(writeFile(IstekLayoutPath(), "<p>{{#frDBDataSet1}}{{FORM_NO}}</p>"));
    TSIstekForm f;
    ShowActive(f);
    bool opened = false;
    QObject watch;
    OnModal<TReportPreviewForm>(&watch, [&opened](TReportPreviewForm* w) {
        opened = true;
        w->reject();
    });
    // Preparing fails. One critical box with the application title names the section, no preview
    // opens, and TeknikTB stays in Browse.
    PressKey(Qt::Key_F7);
    QTest::qWait(50);
    QVERIFY(!opened);
    QCOMPARE(fx.uncheckedBoxes(), 1);
    const Msg::Shown failure = fx.boxes().shown().constLast();
    QVERIFY(failure.text.contains("frDBDataSet1"));
    fx.expectBox(failure.text, ApplicationTitle(), QMessageBox::Critical);
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Browse);
}

// With an empty directory the shipped layout is used. Page text separates cells with tabs. Form
// 1025's name must not appear, so only the current request is printed. SONUC 2 reads "Parça
// Bekleniyor".
void TestIstekPrint::shippedLayout()
{
    // The layout beside the program prints the request's own values and marks.
    SetIstekLayoutDir(QString());
    QVERIFY(QFileInfo::exists(IstekLayoutPath()));
    fx.db().exec({"UPDATE TEKNIK SET SOYADI = 'YILMAZ', YURUN1 = 'GÜÇ KAYNAĞI', YMARKA1 = 'CODEGEN', YADET1 = 2, "
                  "YBIRIM1 = 225, YTUTAR1 = 450, SERVIS_UCRETI = 250, GENEL_TOPLAM = 700, SONUC = 2 "
                  "WHERE FORM_NO = 1024"});
    TSIstekForm f;
    ShowActive(f);
    preview(f, [] { PressKey(Qt::Key_F7); });
    QCOMPARE(prepared_.size(), 1);
    const QString page = prepared_[0];
    QVERIFY2(page.contains("1024"), qPrintable(page));
    QVERIFY(page.contains("AHMET YILMAZ"));
    QVERIFY(page.contains("X\tPC\tMonitör\tPrinter\tX\tUPS"));
    QVERIFY(page.contains("X\tMüşterinin Yerinde\tKendi Teknik Servisimizde"));
    QVERIFY(page.contains("GÜÇ KAYNAĞI\tCODEGEN\t2\t225,00\t450,00"));
    QVERIFY(page.contains("700,00 + KDV"));
    QVERIFY(page.contains("Parça Bekleniyor"));
    QVERIFY(!page.contains("VELİ"));
    QCOMPARE(fx.uncheckedBoxes(), 0);
}

// IstekData appends five readable columns after the table's own fields. Preparing must not move
// the table's current record. The second request, 7, checks that only 1024 is printed.
// IstekVariables(9, 6) matches the URUN and SERVIS_TANIMI set here.
void TestIstekPrint::shippedLayoutReadsEveryPart()
{
    // The layout beside the program over the request's row and the readable
    // forms of its coded columns, without the window.
    fx.db().exec({"UPDATE TEKNIK SET CARI_KODU = 'C100', ADI = 'ŞÜKRÜ', SOYADI = 'IŞIK', TARIH = '05.03.2024', "
                  "SAAT = '14:20', DURUMU = 3, URUN = '9', SERVIS_TANIMI = '6', GETIREN = 'AYŞE IŞIK', "
                  "TESLIM_ALAN = 'MEHMET', ARIZANIN_TANIMI = 'Açılmıyor', YURUN1 = 'Güç Kaynağı', YMARKA1 = 'Codegen', "
                  "YADET1 = 2, YBIRIM1 = 225, YTUTAR1 = 450, SERVIS_UCRETI = 250, GENEL_TOPLAM = 700, SONUC = 2 "
                  "WHERE FORM_NO = 1024",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI, TARIH, SAAT, DURUMU, URUN, SERVIS_TANIMI, "
                  "GETIREN, TESLIM_ALAN, ARIZANIN_TANIMI, SERVIS_UCRETI, GENEL_TOPLAM, SONUC) VALUES (7, 'C1', 'ESKİ', "
                  "'FORM', '01.03.2024', '09:00', 0, '0', '0', 'X', 'Y', 'yok', 0, 0, 0)"});
    TIBTable* t = fx.dm()->TeknikTB;
    t->Open();
    QVERIFY(t->Locate("FORM_NO", 1024));
    const int current = t->RecNo();
    const ReportDataSet data = IstekData();
    QCOMPARE(data.columns.mid(t->FieldCount()),
             QStringList({"TARIH_YAZI", "DURUMU_ADI", "SONUC_ADI", "URUN_ADI", "SERVIS_TANIMI_ADI"}));
    TReport r;
    r.LoadFromFile(ExeDir() + "/Raporlar/Istek.frf");
    r.SetDataSets({data});
    r.SetVariables(IstekVariables(9, 6));
    r.Prepare();
    QCOMPARE(t->RecNo(), current);
    QCOMPARE(r.PageCount(), 1);
    const QStringList l = r.PageText(0).split('\n');
    QCOMPARE(l.value(0), QString("Form No\t1024"));
    QCOMPARE(l.value(1), QString("İstek Formu"));
    QVERIFY(l.contains("Tarih / Saat\t05.03.2024 14:20"));
    QVERIFY(l.contains("Adı Soyadı\tŞÜKRÜ IŞIK\tVergi Daire /"));
    QVERIFY(l.contains("Getiren Kişi\tAYŞE IŞIK\tDurumu\tÜcretli"));
    QVERIFY(l.contains("X\tPC\tMonitör\tPrinter\tX\tUPS"));
    QVERIFY(l.contains("Scanner\tSpeaker\tElektrik Kablosu\tYazıcı Kablosu"));
    QVERIFY(l.contains("Müşterinin Yerinde\tX\tKendi Teknik Servisimizde"));
    QVERIFY(l.contains("X\tNormal Mesai Saatlerinde\tKendi Teknik Servisimizde (N.M.D)"));
    QVERIFY(l.contains("Açılmıyor"));
    QVERIFY(l.contains("Güç Kaynağı\tCodegen\t2\t225,00\t450,00"));
    QVERIFY(l.contains("Teknik Servis\t250,00"));
    QVERIFY(l.contains("GENEL TOPLAM\t700,00 + KDV"));
    QVERIFY(l.contains("Sonuç\tParça Bekleniyor\tTeslim Tarihi"));
    QVERIFY(l.contains("Teslim Eden\tTeslim Alan"));
    QVERIFY(l.contains("AYŞE IŞIK\tMEHMET"));
    QVERIFY(!r.PageText(0).contains("ESKİ"));
    // The readable forms themselves.
    TReport forms;
    forms.SetTemplate("{{#frDBDataSet1}}{{DURUMU_ADI}}|{{SONUC_ADI}}|{{URUN_ADI}}|{{SERVIS_TANIMI_ADI}}|"
                      "{{TARIH_YAZI}}{{/frDBDataSet1}}");
    forms.SetDataSets({IstekData()});
    forms.Prepare();
    // DURUMU 3 reads Ücretli and SONUC 2 reads Parça Bekleniyor. URUN '9' names PC and UPS, and
    // SERVIS '6' names its two boxes. TARIH 05.03.2024 is written out with its weekday.
    QCOMPARE(forms.Html(), "Ücretli|Parça Bekleniyor|PC, UPS|Kendi Teknik Servisimizde, Normal Mesai "
                           "Saatlerinde|5 Mart 2024 Salı");
}

// The counts of Return presses follow the form's focus order field by field, so changing that
// order changes these counts. Lower-case input is stored upper-cased, as the database check shows.
void TestIstekPrint::intakeByKeyboardFoundAgainAndPrinted()
{
    SetIstekLayoutDir(QString());
    fx.db().exec({"UPDATE CARI SET SOYADI = 'YILDIRIM', TELEFON = '05329998877', ADRES = 'BAĞDAT CAD. 12' "
                  "WHERE CARI_KODU = 'K1'",
                  "INSERT INTO PERSONEL (ELEMAN) VALUES ('MURAT')", "INSERT INTO PERSONEL (ELEMAN) VALUES ('ZEYNEP')"});
    TSIstekForm f;
    ShowActive(f);
    auto enter = [](int times = 1) {
        for (int i = 0; i < times; ++i)
            PressKey(Qt::Key_Return);
    };
    PressKey(Qt::Key_F1);
    TypeText("5001");
    enter();
    TypeText("k1");
    enter(); // the customer is looked up; the focus is on the name
    enter(4);
    TypeText("kadıköy vd 123");
    enter(3);      // date and time as proposed
    TypeText(" "); // "Garanti Kapsamında"
    enter();
    TypeText(" "); // "PC"
    enter(3);
    TypeText(" "); // "UPS"
    enter(5);
    TypeText("çanta");
    enter();
    TypeText("ayşe ışık");
    enter();
    TypeText("z");    // the staff member who takes the device in
    enter(5 + 1 + 3); // service boxes as proposed, shipping left empty
    TypeText("açılmıyor");
    enter();
    TypeText("güç kaynağı değişti");
    enter();
    // Each "\n" acts as a Return between cells. Two of 225 make 450, and one of 75,5 with an empty
    // brand stored as NULL makes 75,5. With the 250 service fee, the total is 450 + 75,5 + 250 =
    // 775,50.
    TypeText("güç kaynağı\ncodegen\n2\n225\nfan\n\n1\n75,5\n");
    enter(3 * 4);
    TypeText("250");
    enter();
    QCOMPARE(f.GenelToplamEdit->text(), QString("775,50"));
    PressKey(Qt::Key_F2);
    QCOMPARE(fx.uncheckedBoxes(), 0);
    QCOMPARE(fx.dm()->TeknikTB->State(), DSState::Browse);
    QCOMPARE(
        fx.db()
            .scalar("SELECT COUNT(*) FROM TEKNIK WHERE FORM_NO = 5001 AND CARI_KODU = 'K1' AND SOYADI = 'YILDIRIM' "
                    "AND VARGI_DAIRESI_NO = 'KADIKÖY VD 123' AND DURUMU = 0 AND URUN = '9' AND "
                    "SERVIS_TANIMI = '6' AND SONUC = 0 AND DIGER_URUN = 'ÇANTA' AND GETIREN = 'AYŞE IŞIK' "
                    "AND TESLIM_ALAN = 'ZEYNEP' AND ARIZANIN_TANIMI = 'AÇILMIYOR' AND YURUN1 = 'GÜÇ KAYNAĞI' "
                    "AND YMARKA1 = 'CODEGEN' AND YADET1 = 2 AND YTUTAR1 = 450 AND YURUN2 = 'FAN' AND "
                    "YMARKA2 IS NULL AND YTUTAR2 = 75.5 AND SERVIS_UCRETI = 250 AND GENEL_TOPLAM = 775.5")
            .toInt(),
        1);

    // Found again by surname, then by form number, from another request.
    PressKey(Qt::Key_PageUp, Qt::ControlModifier);
    // Ctrl+PageUp goes to 1024, so finding 5001 again must move the form.
    QCOMPARE(f.FormNoEdit->text(), QString("1024"));
    // Registered before F11 because the search is modal. YILDIRIM was copied from the customer at
    // intake.
    OnModal<TIstekAraForm>(&f, [](TIstekAraForm*) {
        PressKey(Qt::Key_F2);
        TypeText("yıld");
        PressKey(Qt::Key_Return);
    });
    PressKey(Qt::Key_F11);
    QCOMPARE(f.FormNoEdit->text(), QString("5001"));
    PressKey(Qt::Key_PageUp, Qt::ControlModifier);
    OnModal<TIstekAraForm>(&f, [](TIstekAraForm*) {
        PressKey(Qt::Key_F5);
        TypeText("5001");
        PressKey(Qt::Key_Return);
    });
    PressKey(Qt::Key_F11);
    QCOMPARE(f.FormNoEdit->text(), QString("5001"));

    // Previewed, and printed from the preview into a PDF file.
    QTemporaryDir out;
    const QString pdf = out.filePath("istek.pdf");
    // SaveTo runs inside Msg::Guard while the preview is up. The PDF's text is then read back page
    // by page.
    OnModal<TReportPreviewForm>(&f, [pdf](TReportPreviewForm* p) {
        Msg::Guard([&] { p->SaveTo(pdf); });
        p->reject();
    });
    PressKey(Qt::Key_F7);
    const QStringList pages = PdfPageTexts(pdf);
    QCOMPARE(pages.size(), 1);
    const QString page = pages[0];
    // "Garanti Kapsamında" matches DURUMU 0 and "Bakılıyor" matches SONUC 0, as stored above.
    for (const char* text : {"5001", "AHMET YILDIRIM", "BAĞDAT CAD. 12", "KADIKÖY VD 123", "Garanti Kapsamında",
                             "ÇANTA", "AÇILMIYOR", "GÜÇ KAYNAĞI", "CODEGEN", "225,00", "450,00", "FAN", "75,50",
                             "250,00", "775,50 + KDV", "Bakılıyor", "AYŞE IŞIK", "ZEYNEP"})
        QVERIFY2(page.contains(QString::fromUtf8(text)), text);
    QCOMPARE(fx.uncheckedBoxes(), 0);
}

// The picture request is replaced, so F4 takes the generated 900×300 image without a dialog.
// Msg::Script records every message shown during the test.
void TestIstekPrint::shopDetailsOnTheForm()
{
    // The shop's details typed into "Firma Bilgileri" and kept by F2 head the
    // printed request form; the total with seven digits keeps "+ KDV" on its
    // line.
    fx.db().exec({"UPDATE TEKNIK SET GENEL_TOPLAM = 1234567.5 WHERE FORM_NO = 1024"});
    QTemporaryDir files;
    const QString logoFile = files.filePath("logo.png");
    QImage picture(900, 300, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    QVERIFY(picture.save(logoFile));
    TFirmaForm::AskPictureFile = [logoFile](QWidget*) { return logoFile; };
    Msg::Script script;
    {
        TFirmaForm f;
        ShowActive(f);
        QCOMPARE(f.windowTitle(), QString("Firma Bilgileri"));
        QCOMPARE(Focused(), static_cast<QWidget*>(f.AdiEdit));
        TypeText("Teknik Dünya Bilgisayar");
        PressKey(Qt::Key_Return);
        TypeText("Bağdat Cad. 1, Kadıköy");
        PressKey(Qt::Key_Tab);
        TypeText("0216 555 44 33");
        PressKey(Qt::Key_Return);
        TypeText("Üsküdar");
        PressKey(Qt::Key_Return);
        TypeText("9876543210");
        PressKey(Qt::Key_F4);
        QVERIFY(!f.LogoLabel->pixmap().isNull());
        QVERIFY(f.LogoLabel->pixmap().width() <= 360 && f.LogoLabel->pixmap().height() <= 120);
        PressKey(Qt::Key_F2);
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].text, QString("Firma bilgileri kaydedildi."));
        PressKey(Qt::Key_Escape);
        QVERIFY(!f.isVisible());
    }
    TFirmaForm::AskPictureFile = nullptr;
    const ShopDetails kept = ReadShopDetails();
    QCOMPARE(kept.name, QString("Teknik Dünya Bilgisayar"));
    QCOMPARE(kept.address, QString("Bağdat Cad. 1, Kadıköy"));
    QCOMPARE(kept.phone, QString("0216 555 44 33"));
    QCOMPARE(kept.taxOffice, QString("Üsküdar"));
    QCOMPARE(kept.taxNumber, QString("9876543210"));
    QCOMPARE(QImage::fromData(kept.logo).size(), QSize(360, 120));

    // A window opened again shows what is kept.
    {
        TFirmaForm again;
        ShowActive(again);
        QCOMPARE(again.TelefonEdit->text(), QString("0216 555 44 33"));
        again.close();
    }

    // Reports take the kept shop details from here on. ReportCommonValues is reset after the
    // export so later tests print without them.
    UseShopDetailsInReports();
    TIBTable* t = fx.dm()->TeknikTB;
    t->Open();
    QVERIFY(t->Locate("FORM_NO", 1024));
    const QString pdf = files.filePath("istek.pdf");
    // 1234567.5 prints with dot thousands separators and a comma decimal point, as "1.234.567,50 +
    // KDV".
    ExportReportPdf(ExeDir() + "/Raporlar/Istek.frf", {IstekData()}, IstekVariables(9, 6), pdf);
    ReportCommonValues = nullptr;
    t->Close();
    const QStringList pages = PdfPageTexts(pdf);
    QCOMPARE(pages.size(), 1);
    for (const char* text : {"Teknik Dünya Bilgisayar", "Bağdat Cad. 1, Kadıköy", "Tel: 0216 555 44 33",
                             "Üsküdar V.D. / 9876543210", "İstek Formu", "1.234.567,50 + KDV"})
        QVERIFY2(pages[0].contains(QString::fromUtf8(text)), text);
    // The shop name must come before the form's title in the page text.
    QVERIFY(pages[0].indexOf("Teknik Dünya Bilgisayar") < pages[0].indexOf("İstek Formu"));
    QCOMPARE(script.shown().size(), 1);
}

QTEST_MAIN(TestIstekPrint)
#include "tst_istekprint.moc"
