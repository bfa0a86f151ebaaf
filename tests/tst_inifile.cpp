// IniFile: plain [Section] and Key=Value lines, verbatim Turkish section names,
// case-insensitive look-up, order kept, UTF-8 written, Windows-1254 accepted,
// the integer rules of "Server.ini", failures that are returned, and files
// that are no settings files at all (FIFOs, devices, huge files).
#include "common/core/inifile.h"
#include "common/core/utils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the whole file, or an empty array when it cannot be opened. A missing file and an empty
// file therefore look the same.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Truncates the file, and returns true only if every byte was written.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace

// Each test gets its own temporary folder from init, so files one test creates never reach
// another.
class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void roundTripTurkishSections();
    void caseInsensitiveLookUp_data();
    void caseInsensitiveLookUp();
    void windows1254File();
    void utf8WithByteOrderMark();
    void keepsOrderCommentsAndUnknownLines();
    void newKeyGoesAfterLastKeyOfItsSection();
    void duplicatesFirstWins();
    void blanksAroundNamesAndValues();
    void eraseAndDelete();
    void readInteger_data();
    void readInteger();
    void writeIntegerAndLineBreaks();
    void missingFileIsEmpty();
    void unreadableFileFails();
    void smallFiles_data();
    void smallFiles();
    void refusedFileIsAbsentAndReportedOnce();
    void unwritableSaveFails();
    void crlfKept();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path(const QString& name = QStringLiteral("Ayarlar.ini")) const { return dir_->filePath(name); }
};

// Resetting the unique_ptr deletes the previous test's folder and its files before the new one is
// made.
void TestIniFile::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// Sections keep the order in which they were first written. A later key for an existing section
// joins that section, so Flags follows ShowCmd. Sections are separated by one blank line, and the
// text ends with a single "\n".
void TestIniFile::roundTripTurkishSections()
{
    IniFile ini(path());
    ini.writeString(QStringLiteral("Servis Ana Form"), QStringLiteral("NormPos"), QStringLiteral("10,20,810,620"));
    ini.writeInteger(QStringLiteral("Servis Ana Form"), QStringLiteral("ShowCmd"), 3);
    ini.writeString(QStringLiteral("Özel Rapor"), QStringLiteral("Sütun Başlığı"), QStringLiteral("Şube Çıkışı İğdır"));
    ini.writeString(QStringLiteral("Cari Kartı Arama"), QStringLiteral("Flags"), QStringLiteral("0"));
    ini.writeString(QStringLiteral("Servis Ana Form"), QStringLiteral("Flags"), QStringLiteral("0"));
    QVERIFY2(ini.save(), qPrintable(ini.errorString()));

    const QByteArray bytes = readBytes(path());
    QVERIFY(bytes.contains(QStringLiteral("[Özel Rapor]").toUtf8()));
    QVERIFY(bytes.contains(QStringLiteral("[Servis Ana Form]").toUtf8()));
    QVERIFY(bytes.contains(QStringLiteral("Sütun Başlığı=Şube Çıkışı İğdır").toUtf8()));
    // Non-ASCII names and values are written as plain UTF-8 text, with no percent escapes.
    QVERIFY(!bytes.contains('%'));
    QCOMPARE(QString::fromUtf8(bytes), QStringLiteral("[Servis Ana Form]\nNormPos=10,20,810,620\nShowCmd=3\nFlags=0\n\n"
                                                      "[Özel Rapor]\nSütun Başlığı=Şube Çıkışı İğdır\n\n"
                                                      "[Cari Kartı Arama]\nFlags=0\n"));

    // Reading the saved file gives the same sections, keys and values back, and the file is
    // reported as UTF-8.
    IniFile again(path());
    QVERIFY(!again.wasWindows1254());
    QCOMPARE(again.sections(), QStringList({QStringLiteral("Servis Ana Form"), QStringLiteral("Özel Rapor"),
                                            QStringLiteral("Cari Kartı Arama")}));
    QCOMPARE(again.keys(QStringLiteral("Servis Ana Form")),
             QStringList({QStringLiteral("NormPos"), QStringLiteral("ShowCmd"), QStringLiteral("Flags")}));
    QCOMPARE(again.readString(QStringLiteral("Özel Rapor"), QStringLiteral("Sütun Başlığı")),
             QStringLiteral("Şube Çıkışı İğdır"));
    QCOMPARE(again.readInteger(QStringLiteral("Servis Ana Form"), QStringLiteral("ShowCmd"), 1), 3);

    // Saving unchanged contents gives the same bytes.
    QVERIFY(again.save());
    QCOMPARE(readBytes(path()), bytes);
}

void TestIniFile::caseInsensitiveLookUp_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // Section and key names match whatever their case, including by Turkish rules. "SERVİS ANA
    // FORM" finds "Servis Ana Form". A missing section or key returns the given default "-", and
    // keyExists reports false for it.
    QTest::newRow("verbatim") << QStringLiteral("SERVER OPTIMIZE") << QStringLiteral("Client") << QStringLiteral("1");
    QTest::newRow("lower") << QStringLiteral("server optimize") << QStringLiteral("client") << QStringLiteral("1");
    QTest::newRow("mixed") << QStringLiteral("Server Optimize") << QStringLiteral("CLIENT") << QStringLiteral("1");
    QTest::newRow("Turkish upper") << QStringLiteral("ÖZEL RAPOR") << QStringLiteral("BAŞLIK")
                                   << QStringLiteral("Değer");
    QTest::newRow("Turkish lower") << QStringLiteral("özel rapor") << QStringLiteral("başlık")
                                   << QStringLiteral("Değer");
    QTest::newRow("dotted capital I") << QStringLiteral("SERVİS ANA FORM") << QStringLiteral("ShowCmd")
                                      << QStringLiteral("3");
    QTest::newRow("missing section") << QStringLiteral("Yok") << QStringLiteral("Client") << QStringLiteral("-");
    QTest::newRow("missing key") << QStringLiteral("SERVER OPTIMIZE") << QStringLiteral("Yok") << QStringLiteral("-");
}

void TestIniFile::caseInsensitiveLookUp()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    IniFile ini;
    ini.parse(QStringLiteral("[SERVER OPTIMIZE]\nClient=1\nIP=10.0.0.5\n[Özel Rapor]\nBaşlık=Değer\n"
                             "[Servis Ana Form]\nShowCmd=3\n"));
    QCOMPARE(ini.readString(section, key, QStringLiteral("-")), expected);
    QCOMPARE(ini.keyExists(section, key), expected != QLatin1String("-"));
}

void TestIniFile::windows1254File()
{
    // "[Özel Rapor]", "Başlık=Şube Çalışması İğne", "[Servis İşlemleri]" in Windows-1254.
    const QByteArray bytes = "[\xD6zel Rapor]\r\n"
                             "Ba\xFEl\xFDk=\xDEube \xC7"
                             "al\xFD\xFEmas\xFD \xDD\xF0ne\r\n"
                             "\r\n"
                             "[Servis \xDD\xFElemleri]\r\n"
                             "ShowCmd=1\r\n";
    // The text read is the same as the UTF-8 form in the comment above, and wasWindows1254 reports
    // how the file was read.
    QVERIFY(writeBytes(path(), bytes));
    IniFile ini(path());
    QVERIFY(ini.wasWindows1254());
    QCOMPARE(ini.sections(), QStringList({QStringLiteral("Özel Rapor"), QStringLiteral("Servis İşlemleri")}));
    QCOMPARE(ini.readString(QStringLiteral("Özel Rapor"), QStringLiteral("Başlık")),
             QStringLiteral("Şube Çalışması İğne"));
    QCOMPARE(ini.readInteger(QStringLiteral("Servis İşlemleri"), QStringLiteral("ShowCmd"), 0), 1);

    // Written back as UTF-8, line ends kept.
    ini.writeInteger(QStringLiteral("Servis İşlemleri"), QStringLiteral("ShowCmd"), 3);
    QVERIFY(ini.save());
    QCOMPARE(QString::fromUtf8(readBytes(path())),
             QStringLiteral("[Özel Rapor]\r\nBaşlık=Şube Çalışması İğne\r\n\r\n[Servis İşlemleri]\r\nShowCmd=3\r\n"));
    IniFile again(path());
    QVERIFY(!again.wasWindows1254());
    QCOMPARE(again.readString(QStringLiteral("Özel Rapor"), QStringLiteral("Başlık")),
             QStringLiteral("Şube Çalışması İğne"));
}

void TestIniFile::utf8WithByteOrderMark()
{
    // A leading byte order mark is accepted on reading and is not written back on save.
    QVERIFY(writeBytes(path(), "\xEF\xBB\xBF[Cari Kart\xC4\xB1]\nFlags=0\n"));
    IniFile ini(path());
    QVERIFY(!ini.wasWindows1254());
    QVERIFY(ini.sectionExists(QStringLiteral("Cari Kartı")));
    QVERIFY(ini.save());
    QCOMPARE(readBytes(path()), QByteArray("[Cari Kart\xC4\xB1]\nFlags=0\n"));
}

void TestIniFile::keepsOrderCommentsAndUnknownLines()
{
    const QString text = QStringLiteral("; başlık yorumu\n"
                                        "[B]\n"
                                        "z=1\n"
                                        "; yorum\n"
                                        "a=2\n"
                                        "bozuk satır\n"
                                        "\n"
                                        "[A]\n"
                                        "k=v\n");
    IniFile ini;
    ini.parse(text);
    // Comments, blank lines and lines that are neither a section nor a key survive parse and
    // toText unchanged.
    QCOMPARE(ini.toText(), text);
    QCOMPARE(ini.sections(), QStringList({QStringLiteral("B"), QStringLiteral("A")}));
    QCOMPARE(ini.keys(QStringLiteral("B")), QStringList({QStringLiteral("z"), QStringLiteral("a")}));

    // The key is found case-insensitively and only its value changes. The section and key keep the
    // spelling they had in the file.
    ini.writeString(QStringLiteral("b"), QStringLiteral("Z"), QStringLiteral("9")); // in place, name kept
    QCOMPARE(ini.toText(), QString(text).replace(QStringLiteral("z=1"), QStringLiteral("z=9")));
}

void TestIniFile::newKeyGoesAfterLastKeyOfItsSection()
{
    IniFile ini;
    ini.parse(QStringLiteral("[B]\nz=1\n\n[A]\nk=v\n"));
    ini.writeString(QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("2"));
    ini.writeString(QStringLiteral("C"), QStringLiteral("x"), QStringLiteral("3"));
    // A new key goes right after the last key of its section, before the blank separator line. A
    // new section is added at the end after one blank line.
    QCOMPARE(ini.toText(), QStringLiteral("[B]\nz=1\ny=2\n\n[A]\nk=v\n\n[C]\nx=3\n"));

    IniFile empty;
    empty.writeString(QStringLiteral("Servis Ana Form"), QStringLiteral("Flags"), QStringLiteral("0"));
    // In an empty file the first section gets no blank line before it.
    QCOMPARE(empty.toText(), QStringLiteral("[Servis Ana Form]\nFlags=0\n"));
}

void TestIniFile::duplicatesFirstWins()
{
    IniFile ini;
    // With duplicate sections or keys, both reading and writing use the first match only. The
    // later duplicates stay in the text untouched.
    ini.parse(QStringLiteral("[S]\nk=1\nK=2\n[s]\nk=3\n"));
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("1"));
    ini.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("4"));
    QCOMPARE(ini.toText(), QStringLiteral("[S]\nk=4\nK=2\n[s]\nk=3\n"));
}

void TestIniFile::blanksAroundNamesAndValues()
{
    IniFile ini;
    // Blanks around section names, keys and values are trimmed. The value is split at the first
    // "=" only, so "IP=a=b" reads as "a=b".
    ini.parse(QStringLiteral("  [ Servis Ana Form ]  \n  NormPos = 1,2,3,4  \nBoş=\n=değer\nIP=a=b\n"));
    QVERIFY(ini.sectionExists(QStringLiteral("Servis Ana Form")));
    QCOMPARE(ini.readString(QStringLiteral("Servis Ana Form"), QStringLiteral("NormPos")), QStringLiteral("1,2,3,4"));
    // A key with an empty value exists and reads as "", not as the default.
    QVERIFY(ini.keyExists(QStringLiteral("Servis Ana Form"), QStringLiteral("Boş")));
    QCOMPARE(ini.readString(QStringLiteral("Servis Ana Form"), QStringLiteral("Boş"), QStringLiteral("x")),
             QString(""));
    QCOMPARE(ini.readString(QStringLiteral("Servis Ana Form"), QStringLiteral("IP")), QStringLiteral("a=b"));
    // The line with an empty name ("=değer") is not counted as a key, so only NormPos, Boş and IP
    // are counted.
    QCOMPARE(ini.keys(QStringLiteral("Servis Ana Form")).size(), 3);
}

void TestIniFile::eraseAndDelete()
{
    IniFile ini;
    ini.parse(QStringLiteral("[A]\nx=1\ny=2\n[B]\nz=3\n"));
    QVERIFY(ini.sectionExists(QStringLiteral("a")));
    // deleteKey and eraseSection match names case-insensitively. Erasing removes the section
    // header together with all its lines.
    ini.deleteKey(QStringLiteral("A"), QStringLiteral("X"));
    QVERIFY(!ini.keyExists(QStringLiteral("A"), QStringLiteral("x")));
    QVERIFY(ini.keyExists(QStringLiteral("A"), QStringLiteral("y")));
    ini.eraseSection(QStringLiteral("a"));
    QVERIFY(!ini.sectionExists(QStringLiteral("A")));
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("-")), QStringLiteral("-"));
    QCOMPARE(ini.toText(), QStringLiteral("[B]\nz=3\n"));
    ini.eraseSection(QStringLiteral("Yok")); // nothing happens
    QCOMPARE(ini.sections(), QStringList({QStringLiteral("B")}));
}

// readInteger accepts an optional sign, surrounding blanks, decimal digits, and hex after "0x",
// "0X" or "$". Hex of up to eight digits wraps to a signed value, so "$FFFFFFFF" is -1. Anything
// else gives the default: values beyond 32 bits, words, empty text, trailing letters, decimals,
// bare prefixes or signs, inner blanks and non-ASCII digits.
void TestIniFile::readInteger_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    // d must equal the default passed to readInteger in readInteger().
    const int d = -777; // the default
    QTest::newRow("1") << QStringLiteral("1") << 1;
    QTest::newRow("0") << QStringLiteral("0") << 0;
    QTest::newRow("negative") << QStringLiteral("-5") << -5;
    QTest::newRow("plus") << QStringLiteral("+5") << 5;
    QTest::newRow("blanks") << QStringLiteral("  7  ") << 7;
    QTest::newRow("0x10") << QStringLiteral("0x10") << 16;
    QTest::newRow("0XfF") << QStringLiteral("0XfF") << 255;
    QTest::newRow("$10") << QStringLiteral("$10") << 16;
    QTest::newRow("$ff") << QStringLiteral("$ff") << 255;
    QTest::newRow("$FFFFFFFF") << QStringLiteral("$FFFFFFFF") << -1;
    QTest::newRow("-$10") << QStringLiteral("-$10") << -16;
    QTest::newRow("INT_MAX") << QStringLiteral("2147483647") << INT_MAX;
    QTest::newRow("INT_MIN") << QStringLiteral("-2147483648") << INT_MIN;
    QTest::newRow("overflow") << QStringLiteral("2147483648") << d;
    QTest::newRow("huge") << QStringLiteral("99999999999") << d;
    QTest::newRow("hex overflow") << QStringLiteral("$100000000") << d;
    QTest::newRow("True") << QStringLiteral("True") << d;
    QTest::newRow("empty") << QString() << d;
    QTest::newRow("12abc") << QStringLiteral("12abc") << d;
    QTest::newRow("1.5") << QStringLiteral("1.5") << d;
    QTest::newRow("0x alone") << QStringLiteral("0x") << d;
    QTest::newRow("$ alone") << QStringLiteral("$") << d;
    QTest::newRow("0x1G") << QStringLiteral("0x1G") << d;
    QTest::newRow("minus alone") << QStringLiteral("-") << d;
    QTest::newRow("inner blank") << QStringLiteral("1 2") << d;
    QTest::newRow("Arabic-Indic digit") << QString(QChar(0x0661)) << d;
}

void TestIniFile::readInteger()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    IniFile ini;
    // The value is written as text, so readInteger parses exactly the string of the row.
    ini.writeString(QStringLiteral("SERVER OPTIMIZE"), QStringLiteral("Client"), value);
    QCOMPARE(ini.readInteger(QStringLiteral("SERVER OPTIMIZE"), QStringLiteral("Client"), -777), expected);
    // A missing key or a missing section gives back the default passed in.
    QCOMPARE(ini.readInteger(QStringLiteral("SERVER OPTIMIZE"), QStringLiteral("Yok"), -777), -777);
    QCOMPARE(ini.readInteger(QStringLiteral("Yok"), QStringLiteral("Client"), 0), 0);
}

void TestIniFile::writeIntegerAndLineBreaks()
{
    IniFile ini;
    ini.writeInteger(QStringLiteral("S"), QStringLiteral("n"), -42);
    ini.writeString(QStringLiteral("S"), QStringLiteral("t"), QStringLiteral("bir\r\niki\nüç"));
    // writeInteger writes plain decimal text. Each line break in a value, "\r\n" or "\n", becomes
    // one space, so the value stays on its own line.
    QCOMPARE(ini.toText(), QStringLiteral("[S]\nn=-42\nt=bir iki üç\n"));
}

void TestIniFile::missingFileIsEmpty()
{
    // A missing file loads as an empty file with no error, and loading creates nothing.
    IniFile ini(path(QStringLiteral("yok.ini")));
    QVERIFY(ini.load());
    QVERIFY(ini.errorString().isEmpty());
    QVERIFY(ini.sections().isEmpty());
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    QVERIFY(!QFile::exists(path(QStringLiteral("yok.ini")))); // loading creates nothing
}

void TestIniFile::unreadableFileFails()
{
    // A file that exists but gives an error when read (permissions do not
    // stop root; this one fails with an I/O error).
    IniFile ini;
    // Opening /proc/self/mem succeeds but reading it fails. load then returns false, sets
    // errorString and keeps no sections.
    ini.setPath(QStringLiteral("/proc/self/mem"));
    QVERIFY(!ini.load());
    QVERIFY(!ini.errorString().isEmpty());
    QVERIFY(ini.sections().isEmpty());
}

// What ReadSmallFile makes of the kinds of file a settings folder may hold.
void TestIniFile::smallFiles_data()
{
    // A regular file up to kSmallFileLimit bytes inclusive is Read, and one byte more is Refused.
    // A missing file is Absent. A FIFO, a device, a link to an oversized file and a folder are all
    // Refused. A /proc file reports no size yet is Read.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("expected");
    QTest::newRow("small regular file") << "small" << int(SmallFile::Read);
    QTest::newRow("exactly the limit") << "limit" << int(SmallFile::Read);
    QTest::newRow("one byte over the limit") << "over" << int(SmallFile::Refused);
    QTest::newRow("no such file") << "missing" << int(SmallFile::Absent);
    QTest::newRow("FIFO without a writer") << "fifo" << int(SmallFile::Refused);
    QTest::newRow("link to /dev/zero") << "zero" << int(SmallFile::Refused);
    QTest::newRow("link to a 1.5 GB file") << "huge" << int(SmallFile::Refused);
    QTest::newRow("a folder") << "folder" << int(SmallFile::Refused);
    QTest::newRow("a file of /proc (no size, endless)") << "proc" << int(SmallFile::Read);
}

void TestIniFile::smallFiles()
{
    QFETCH(QString, kind);
    QFETCH(int, expected);
    // Every kind is set up under the name Server.ini, some as symbolic links to the real target.
    const QString p = path(QStringLiteral("Server.ini"));
    QByteArray expectedBytes;
    if (kind == "small") {
        expectedBytes = "[SERVER OPTIMIZE]\nClient=0\n";
        QVERIFY(writeBytes(p, expectedBytes));
    } else if (kind == "limit" || kind == "over") {
        expectedBytes = QByteArray(kSmallFileLimit + (kind == "over" ? 1 : 0), 'x');
        QVERIFY(writeBytes(p, expectedBytes));
    } else if (kind == "fifo") {
        // Opening a FIFO for reading normally blocks until a writer appears. The elapsed-time
        // check below catches a read that waits.
        QCOMPARE(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
    } else if (kind == "zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), p));
    } else if (kind == "huge") {
        // Sparse: it takes no room on the disk.
        const QString target = path(QStringLiteral("buyuk.dat"));
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Resizing an empty file makes it sparse, so 1.5 GB are reported without using the disk.
        QVERIFY(f.resize(1536LL * 1024 * 1024));
        f.close();
        QVERIFY(QFile::link(target, p));
    } else if (kind == "folder") {
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("Server.ini")));
    } else if (kind == "proc") {
        QVERIFY(QFile::link(QStringLiteral("/proc/self/status"), p));
    }
    QByteArray bytes;
    QString reason;
    QElapsedTimer clock;
    clock.start();
    const SmallFile result = ReadSmallFile(p, &bytes, &reason);
    // Each kind must be decided well within 5 s, whether it is a FIFO, an endless device or a huge
    // file.
    QVERIFY2(clock.elapsed() < 5000, "reading must never wait");
    QCOMPARE(int(result), expected);
    // Read gives the file's bytes. Every other result leaves bytes empty.
    if (result == SmallFile::Read) {
        if (kind == "proc")
            QVERIFY(bytes.contains("Pid:"));
        else
            QCOMPARE(bytes, expectedBytes);
    } else {
        QVERIFY(bytes.isEmpty());
    }
    // A reason is given exactly when the file is Refused.
    QCOMPARE(reason.isEmpty(), result == SmallFile::Read || result == SmallFile::Absent);
}

void TestIniFile::refusedFileIsAbsentAndReportedOnce()
{
    QStringList reports;
    // The reporter collects each refusal text so the test can count how often a refusal is
    // reported.
    SetRefusedFileReporter([&reports](const QString& text) { reports << text; });
    const QString p = path(QStringLiteral("Server.ini"));
    QCOMPARE(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
    for (int i = 0; i < 3; ++i) {
        IniFile ini(p);
        // A refused file loads like a missing one: load returns true, with no error and no
        // sections.
        QVERIFY(ini.load());
        QVERIFY(ini.errorString().isEmpty());
        QVERIFY(ini.sections().isEmpty());
        QCOMPARE(ini.readInteger(QStringLiteral("SERVER OPTIMIZE"), QStringLiteral("Client"), 0), 0);
    }
    // Said once, in Turkish, naming the file.
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports[0].contains(QDir::toNativeSeparators(p)), qPrintable(reports[0]));
    QVERIFY2(reports[0].contains(QStringLiteral("düzenli bir dosya değil")), qPrintable(reports[0]));
    // Another refused file is said as well.
    const QString other = path(QStringLiteral("Rapor.ini"));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), other));
    // Constructing an IniFile with a path already loads it, which is why the second report appears
    // before any load call.
    IniFile ini(other);
    QCOMPARE(reports.size(), 2);
    QVERIFY(reports[1].contains(QStringLiteral("Rapor.ini")));
    // Clears the reporter. Otherwise the lambda would keep a reference to the local list after the
    // test returns.
    SetRefusedFileReporter({});
}

void TestIniFile::unwritableSaveFails()
{
    IniFile ini;
    // save does not create missing folders. It returns false and sets errorString.
    ini.setPath(dir_->filePath(QStringLiteral("yok/klasör/Ayarlar.ini")));
    ini.writeInteger(QStringLiteral("S"), QStringLiteral("k"), 1);
    QVERIFY(!ini.save());
    QVERIFY(!ini.errorString().isEmpty());

    IniFile noPath;
    // Without a path both save and load fail.
    QVERIFY(!noPath.save());
    QVERIFY(!noPath.load());
}

void TestIniFile::crlfKept()
{
    QVERIFY(writeBytes(path(), "[S]\r\nk=1\r\n"));
    IniFile ini(path());
    ini.writeInteger(QStringLiteral("T"), QStringLiteral("m"), 2);
    QVERIFY(ini.save());
    // The line end found in the file is used for new lines too, so the added blank separator and
    // section use "\r\n".
    QCOMPARE(readBytes(path()), QByteArray("[S]\r\nk=1\r\n\r\n[T]\r\nm=2\r\n"));
}

QTEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
