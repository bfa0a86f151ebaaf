// The shop's vocabulary: every call state's code, caption, list colours and
// carry-over refusal, and the captions of the request's coded columns. The
// values the shop sees are written out here once; the windows, printouts and
// their tests take them from common/core/codes.h, so a changed caption or
// colour fails here.
#include "common/core/codes.h"

#include <QTest>

using codes::CallState;
using codes::Rgb;

namespace {

// "-" for no colour.
QString text(const std::optional<Rgb>& rgb)
{
    // Colours become "r,g,b" text so they compare as plain strings against the table; an empty
    // optional gives "-".
    return rgb ? QStringLiteral("%1,%2,%3").arg(rgb->r).arg(rgb->g).arg(rgb->b) : QStringLiteral("-");
}

} // namespace

class TestCodes : public QObject
{
    Q_OBJECT

private slots:
    void callStates_data();
    void callStates();
    void storedCodesOutsideTheStates_data();
    void storedCodesOutsideTheStates();
    void stateLists();
    void requestCaptions_data();
    void requestCaptions();
    void optionCaption_data();
    void optionCaption();
    void bitSetCaptions_data();
    void bitSetCaptions();
};

void TestCodes::callStates_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("background"); // r,g,b; "-": the list's own
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("selectedText");
    QTest::addColumn<QString>("refusal"); // carrying over from the list
    // Waiting keeps the list's own background, has no HTML colour, shows white selected text and
    // may be carried over.
    QTest::newRow("1 waiting") << "1"
                               << "Bekliyor"
                               << "-"
                               << ""
                               << "255,255,255"
                               << "";
    // States 2 to 5 each have their own background, its HTML form as the same colour in hex
    // (252,230,216 is #fce6d8), red selected text and a refusal message.
    QTest::newRow("2 cancelled") << "2"
                                 << "İptal"
                                 << "252,230,216"
                                 << "#fce6d8"
                                 << "255,0,0"
                                 << "Bu Servis İptal Edilmiş.. Devir İşlemi Yapılamaz..";
    QTest::newRow("3 done") << "3"
                            << "Tamam"
                            << "221,221,255"
                            << "#ddddff"
                            << "255,0,0"
                            << "Bu Servis Tamamlanmış..Devir İşlemi Yapılamaz..";
    QTest::newRow("4 unsuccessful") << "4"
                                    << "Olumsuz"
                                    << "255,255,0"
                                    << "#ffff00"
                                    << "255,0,0"
                                    << "Bu Servis Olumsuz sonuçlanmış.. Devir İşlemi Yapılamaz..";
    QTest::newRow("5 on site") << "5"
                               << "Servisde"
                               << "249,188,250"
                               << "#f9bcfa"
                               << "255,0,0"
                               << "Bu Servise şu an personel gitmiş durumda .. Devir İşlemi Yapılamaz..";
    // Carried over has colours like the other states but an empty refusal, so a carried-over call
    // is not refused another carry-over.
    QTest::newRow("6 carried over") << "6"
                                    << "Devredildi"
                                    << "220,245,216"
                                    << "#dcf5d8"
                                    << "255,0,0"
                                    << "";
}

void TestCodes::callStates()
{
    QFETCH(QString, code);
    QFETCH(QString, caption);
    QFETCH(QString, background);
    QFETCH(QString, html);
    QFETCH(QString, selectedText);
    QFETCH(QString, refusal);
    // Each check goes both ways, from the parsed state and straight from the stored code, and the
    // state must give back the same code.
    const auto state = codes::CallStateOf(code);
    QVERIFY(state.has_value());
    QCOMPARE(codes::CallStateCode(*state), code);
    QCOMPARE(codes::CallStateCaption(*state), caption);
    QCOMPARE(codes::CallStateCaptionOf(code), caption);
    QCOMPARE(text(codes::CallStateBackground(*state)), background);
    QCOMPARE(text(codes::CallStateBackgroundOf(code)), background);
    QCOMPARE(codes::CallStateHtmlColourOf(code), html);
    QCOMPARE(text(codes::SelectedCallText(code)), selectedText);
    QCOMPARE(codes::CarryOverRefusal(*state), refusal);
    QCOMPARE(codes::CarryOverRefusalOf(code), refusal);
    // Stored with blanks around it, the code reads the same.
    QCOMPARE(codes::CallStateCaptionOf(QLatin1Char(' ') + code + QLatin1Char(' ')), caption);
}

void TestCodes::storedCodesOutsideTheStates_data()
{
    QTest::addColumn<QString>("code");
    // Only the single digits 1 to 6 are states; each of these rows lies outside them.
    QTest::newRow("empty") << "";
    QTest::newRow("zero") << "0";
    QTest::newRow("seven") << "7";
    QTest::newRow("two digits") << "12";
    QTest::newRow("letter") << "A";
}

void TestCodes::storedCodesOutsideTheStates()
{
    // An unknown code has no caption, keeps the list's colours (white text when
    // selected) and is not refused.
    QFETCH(QString, code);
    QVERIFY(!codes::CallStateOf(code).has_value());
    QCOMPARE(codes::CallStateCaptionOf(code), QString());
    QCOMPARE(text(codes::CallStateBackgroundOf(code)), QStringLiteral("-"));
    QCOMPARE(codes::CallStateHtmlColourOf(code), QString());
    QCOMPARE(text(codes::SelectedCallText(code)), QStringLiteral("255,255,255"));
    QCOMPARE(codes::CarryOverRefusalOf(code), QString());
}

void TestCodes::stateLists()
{
    QStringList all, choosable;
    for (CallState s : codes::AllCallStates())
        all << codes::CallStateCode(s);
    for (CallState s : codes::ChoosableCallStates())
        choosable << codes::CallStateCode(s);
    // QCOMPARE on lists checks order too, so the states must come in code order.
    QCOMPARE(all, QStringList({"1", "2", "3", "4", "5", "6"}));
    // "Devredildi" is set only by the carry-over.
    QCOMPARE(choosable, QStringList({"1", "2", "3", "4", "5"}));
}

void TestCodes::requestCaptions_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("expected");
    using codes::Captions;
    // Without an argument each captions function gives the form's wording; Captions::ReportGrid
    // gives the grid's, which differs where these row pairs show it, such as Gar.Kapsamında, Ups
    // and (M.S.D.).
    QTest::newRow("coverage, form") << codes::CoverageCaptions()
                                    << QStringList{"Garanti Kapsamında", "Sözleşmeli", "Bakım Anlaşmalı", "Ücretli"};
    QTest::newRow("coverage, grid") << codes::CoverageCaptions(Captions::ReportGrid)
                                    << QStringList{"Gar.Kapsamında", "Sözleşmeli", "Bakım Anlaşmalı", "Ücretli"};
    QTest::newRow("result")
        << codes::RequestResultCaptions()
        << QStringList{"Bakılıyor", "Tamam",        "Parça Bekleniyor", "Yazılım Bekleniyor", "Fiyat Onayı Bekleniyor",
                       "Olumsuz",   "Teslim Edildi"};
    QTest::newRow("product, form") << codes::ProductCaptions()
                                   << QStringList{"PC",      "Monitör", "Printer",          "UPS",
                                                  "Scanner", "Speaker", "Elektrik Kablosu", "Yazıcı Kablosu"};
    QTest::newRow("product, grid") << codes::ProductCaptions(Captions::ReportGrid)
                                   << QStringList{"PC",      "Monitör", "Printer",          "Ups",
                                                  "Scanner", "Speaker", "Elektrik Kablosu", "Yazıcı Kablosu"};
    QTest::newRow("service type, form") << codes::ServiceTypeCaptions()
                                        << QStringList{"Müşterinin Yerinde", "Kendi Teknik Servisimizde",
                                                       "Normal Mesai Saatlerinde", "Kendi Teknik Servisimizde (N.M.D)",
                                                       "Merkez Servise Gönderildi."};
    QTest::newRow("service type, grid") << codes::ServiceTypeCaptions(Captions::ReportGrid)
                                        << QStringList{"Müşterinin Yerinde", "Kendi Teknik Servisimizde",
                                                       "Normal Mesai Saatlerinde", "Kendi Teknik Servisimizde (M.S.D.)",
                                                       "Merkez Servise Gönderildi."};
}

void TestCodes::requestCaptions()
{
    QFETCH(QStringList, captions);
    QFETCH(QStringList, expected);
    QCOMPARE(captions, expected);
    // kRequestHandedBack indexes the result captions; since Teslim Edildi is seventh in the list,
    // it must be 6. This check runs in every row regardless of the data.
    QCOMPARE(codes::RequestResultCaptions().value(codes::kRequestHandedBack), QStringLiteral("Teslim Edildi"));
}

void TestCodes::optionCaption_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");
    // The stored value is an index into CoverageCaptions: 3 picks the fourth entry, Ücretli; text
    // is trimmed before it is read as a number.
    QTest::newRow("integer") << QVariant(3) << "Ücretli";
    QTest::newRow("first") << QVariant(0) << "Garanti Kapsamında";
    QTest::newRow("text with blanks") << QVariant(" 1 ") << "Sözleşmeli";
    // The list has four entries, so 4 and -1 fall outside it and give an empty caption.
    QTest::newRow("past the end") << QVariant(4) << "";
    QTest::newRow("negative") << QVariant(-1) << "";
    // A null integer QVariant and an invalid QVariant are different cases, and both must give an
    // empty caption.
    QTest::newRow("null") << QVariant(QMetaType(QMetaType::Int)) << "";
    QTest::newRow("invalid") << QVariant() << "";
    QTest::newRow("no number") << QVariant("X") << "";
}

void TestCodes::optionCaption()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    QCOMPARE(codes::OptionCaption(stored, codes::CoverageCaptions()), expected);
}

void TestCodes::bitSetCaptions_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");
    // Each set bit picks the caption at its position: 9 is binary 1001, bits 0 and 3, so PC and
    // UPS, joined by a comma and a blank.
    QTest::newRow("PC and UPS") << QVariant("9") << "PC, UPS";
    // 255 sets all eight bits, one for each product caption.
    QTest::newRow("every bit") << QVariant("255")
                               << "PC, Monitör, Printer, UPS, Scanner, Speaker, Elektrik Kablosu, Yazıcı Kablosu";
    // 256 sets only bit 8, past the eighth caption, so nothing is named.
    QTest::newRow("bits past the list") << QVariant("256") << "";
    QTest::newRow("zero") << QVariant("0") << "";
    // An integer works like its text: 2 is bit 1, Monitör.
    QTest::newRow("integer") << QVariant(2) << "Monitör";
    QTest::newRow("empty") << QVariant("") << "";
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("no number") << QVariant("PC") << "";
}

void TestCodes::bitSetCaptions()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    // The form's wording is used here, hence UPS in capitals rather than the grid's Ups.
    QCOMPARE(codes::BitSetCaptions(stored, codes::ProductCaptions()), expected);
}

QTEST_GUILESS_MAIN(TestCodes)
#include "tst_codes.moc"
