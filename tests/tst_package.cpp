// The Debian package, built here by CPack from the install rules as
// `tools/setup.sh package` builds it: its files, its control fields, the
// desktop entry, the AppStream description and lintian's verdict, and the
// programs as unpacked from it working from their read-only folder.
#include <QtTest>

#include <sys/stat.h>

namespace {

// The application id is shared by the desktop entry name, the icon file names, the metainfo file
// name and the entry's Icon key. Each of those paths below is built from it.
const QString kId = QStringLiteral("tr.com.bemara.TeknikServis");

// exitCode stays -1 when the process failed to start, timed out or crashed. In the first two
// cases, out holds QProcess's error string instead of program output.
struct Run
{
    int exitCode = -1;
    QString out;
};

// Stdout and stderr are merged into one channel, so a failing tool's message lands in out and can
// be printed by QVERIFY2. The ten-minute default covers slow runs such as cpack and lintian.
Run run(const QString& program, const QStringList& args,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 600000)
{
    Run r;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // If the process never started, waitForFinished is not reached. On either failure, kill
    // followed by waitForFinished reaps the process before the QProcess is destroyed.
    if (!p.waitForStarted(10000) || !p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.out = p.errorString();
        return r;
    }
    // After a crash the exit code is meaningless, so -1 is reported instead.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAll());
    return r;
}

// findExecutable searches PATH. The tests use it to skip a check when the tool is absent, rather
// than fail.
bool installed(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fileName();
    void controlFields();
    void files_data();
    void files();
    void desktopEntry();
    void appstreamMetainfo();
    void lintian();
    void unpackedProgramsWork();

private:
    // Maps a path inside the package to the same path under the dpkg-deb -x extraction in root_.
    QString unpacked(const QString& path) const { return root_.filePath(path); }

    // out_ receives the built .deb, and root_ holds its extracted tree.
    QTemporaryDir out_;
    QTemporaryDir root_;
    QString deb_;
    // Filled once in initTestCase from the package listing; files and desktopEntry read it.
    QMap<QString, QChar> entries_; // path without "./" -> type ('-' file, 'l' link, 'd' folder)
};

// Every later test depends on deb_, entries_ and root_ being set here. A QSKIP or failure in
// initTestCase skips or fails the whole class. KOVANET_CPACK and KOVANET_BUILD_DIR come from the
// build.
void TestPackage::initTestCase()
{
    if (!installed("dpkg-deb") || !installed("dpkg-shlibdeps"))
        QSKIP("dpkg-dev is not installed: the package cannot be built here");
    QElapsedTimer t;
    t.start();
    const Run cpack = run(
        KOVANET_CPACK, {"-G", "DEB", "-B", out_.path(), "--config", QString(KOVANET_BUILD_DIR) + "/CPackConfig.cmake"});
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.out));
    const QStringList debs = QDir(out_.path()).entryList({"*.deb"}, QDir::Files);
    // The output folder is fresh, so exactly one .deb is expected. More than one would leave deb_
    // ambiguous.
    QCOMPARE(debs.size(), 1);
    deb_ = out_.filePath(debs.first());
    qInfo("package built in %lld ms: %s", t.elapsed(), qPrintable(debs.first()));

    const Run list = run("dpkg-deb", {"--contents", deb_});
    QCOMPARE(list.exitCode, 0);
    for (const QString& line : list.out.split('\n', Qt::SkipEmptyParts)) {
        // "-rw-r--r-- root/root  1234 2026-12-13 04:10 ./usr/bin/x -> y"
        const qsizetype at = line.indexOf(" ./");
        // at is the blank before "./". With the sample line above, mid(at + 3) yields "usr/bin/x
        // -> y", and section(" -> ", 0, 0) yields "usr/bin/x". A folder line ending in "/" has its
        // slash chopped. The first character of the mode string becomes the entry type.
        QVERIFY(at > 0);
        QString path = line.mid(at + 3);
        path = path.section(" -> ", 0, 0);
        if (path.endsWith('/'))
            path.chop(1);
        entries_.insert(path, line.at(0));
    }
    // Extraction goes to root_ so that links and programs can be checked and run from the unpacked
    // tree.
    QCOMPARE(run("dpkg-deb", {"-x", deb_, root_.path()}).exitCode, 0);
}

// QTemporaryDir's path is empty if the folder could not be created; chmod is skipped in that case.
// Otherwise, write permission is restored so the temporary folder can delete the tree.
void TestPackage::cleanupTestCase()
{
    // Unpacked folders made read-only below must be removable.
    if (!root_.path().isEmpty())
        run("chmod", {"-R", "u+w", root_.path()});
}

void TestPackage::fileName()
{
    // The expected name joins the package name, the build's version and amd64 with underscores.
    QCOMPARE(QFileInfo(deb_).fileName(), QString("teknik-servis_%1_amd64.deb").arg(KOVANET_VERSION));
}

void TestPackage::controlFields()
{
    const Run fields = run("dpkg-deb", {"-f", deb_, "Package", "Version", "Architecture", "Depends", "Maintainer"});
    QCOMPARE(fields.exitCode, 0);
    QVERIFY(fields.out.contains("Package: teknik-servis\n"));
    QVERIFY(fields.out.contains(QString("Version: %1\n").arg(KOVANET_VERSION)));
    QVERIFY(fields.out.contains("Architecture: amd64\n"));
    // Keeps only the text of the Depends line. For output "Depends: a, b\nMaintainer: x\n" this
    // gives "a, b".
    const QString depends = fields.out.section("Depends: ", 1).section('\n', 0, 0);
    // Loaded at run time, so named by hand...
    for (const char* p : {"libfbclient2", "firebird3.0-server-core", "qt6-translations-l10n"})
        QVERIFY2(depends.contains(QLatin1String(p)), qPrintable(depends));
    // ...and found in the binaries by dpkg-shlibdeps.
    for (const char* p : {"libqt6widgets6", "libqt6printsupport6", "libgsf-1-114", "libc6"})
        QVERIFY2(depends.contains(QLatin1String(p)), qPrintable(depends));
}

void TestPackage::files_data()
{
    // type uses the first letter of dpkg's mode string: '-' for a regular file, 'l' for a symbolic
    // link.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QChar>("type");
    const QString lib = "usr/lib/teknik-servis/";
    QTest::newRow("program") << lib + "TeknikServis" << QChar('-');
    QTest::newRow("tool") << lib + "kovanet-db" << QChar('-');
    QTest::newRow("schema") << lib + "schema.sql" << QChar('-');
    QTest::newRow("call-list layout") << lib + "Raporlar/SRapor.frf" << QChar('-');
    QTest::newRow("request layout") << lib + "Raporlar/Istek.frf" << QChar('-');
    QTest::newRow("engine configuration") << lib + "firebird/firebird.conf" << QChar('-');
    // A real file: the engine refuses a symbolic link to its character sets.
    QTest::newRow("character sets") << lib + "firebird/intl/libfbintl.so" << QChar('-');
    QTest::newRow("character-set list") << lib + "firebird/intl/fbintl.conf" << QChar('-');
    QTest::newRow("command") << "usr/bin/teknik-servis" << QChar('l');
    QTest::newRow("tool command") << "usr/bin/kovanet-db" << QChar('l');
    QTest::newRow("desktop entry") << "usr/share/applications/" + kId + ".desktop" << QChar('-');
    QTest::newRow("icon svg") << "usr/share/icons/hicolor/scalable/apps/" + kId + ".svg" << QChar('-');
    QTest::newRow("icon 48") << "usr/share/icons/hicolor/48x48/apps/" + kId + ".png" << QChar('-');
    QTest::newRow("icon 256") << "usr/share/icons/hicolor/256x256/apps/" + kId + ".png" << QChar('-');
    QTest::newRow("metainfo") << "usr/share/metainfo/" + kId + ".metainfo.xml" << QChar('-');
    QTest::newRow("tool manual") << "usr/share/man/man1/kovanet-db.1.gz" << QChar('-');
    QTest::newRow("program manual") << "usr/share/man/man1/teknik-servis.1.gz" << QChar('-');
    QTest::newRow("copyright") << "usr/share/doc/teknik-servis/copyright" << QChar('-');
    QTest::newRow("changelog") << "usr/share/doc/teknik-servis/changelog.gz" << QChar('-');
}

void TestPackage::files()
{
    QFETCH(QString, path);
    QFETCH(QChar, type);
    QVERIFY2(entries_.contains(path), qPrintable(QStringList(entries_.keys()).join('\n')));
    QCOMPARE(entries_.value(path), type);
    // For links, the listing only shows that a link exists. The unpacked link's target must also
    // be a regular file.
    if (type == 'l') {
        // The links lead to the programs in the package.
        const QFileInfo link(unpacked(path));
        QVERIFY2(QFileInfo(link.symLinkTarget()).isFile(), qPrintable(link.symLinkTarget()));
    }
}

void TestPackage::desktopEntry()
{
    const QString entry = unpacked("usr/share/applications/" + kId + ".desktop");
    QFile f(entry);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QMap<QString, QString> keys;
    // Lines without '=' (the group header, blank lines) are skipped. section('=', 1) keeps
    // everything after the first '=', so values that contain '=' stay whole.
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n'))
        if (line.contains('='))
            keys.insert(line.section('=', 0, 0), line.section('=', 1));
    QCOMPARE(keys.value("Name"), QString("Teknik Servis Takibi"));
    QCOMPARE(keys.value("Categories"), QString("Office;"));
    QVERIFY(!keys.value("Comment").isEmpty());
    // The command and the icon it names are in the package.
    QVERIFY(entries_.contains("usr/bin/" + keys.value("Exec")));
    QCOMPARE(keys.value("Icon"), kId);
    if (!installed("desktop-file-validate"))
        QSKIP("desktop-file-validate is not installed (package desktop-file-utils): entry not validated");
    const Run v = run("desktop-file-validate", {entry});
    // The validator must both succeed and print nothing, so warnings fail the test as well as
    // errors.
    QVERIFY2(v.exitCode == 0 && v.out.trimmed().isEmpty(), qPrintable(v.out));
}

void TestPackage::appstreamMetainfo()
{
    const QString metainfo = unpacked("usr/share/metainfo/" + kId + ".metainfo.xml");
    QFile f(metainfo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The release entry must carry the same version the package was built with, and the launchable
    // must name the packaged desktop entry.
    QVERIFY(text.contains(QString("<release version=\"%1\"").arg(KOVANET_VERSION)));
    QVERIFY(text.contains("<launchable type=\"desktop-id\">" + kId + ".desktop</launchable>"));
    if (!installed("appstreamcli"))
        QSKIP("appstreamcli is not installed (package appstream): metainfo not validated");
    // --no-net keeps validation offline, so the result does not depend on network access.
    const Run v = run("appstreamcli", {"validate", "--no-net", "--explain", metainfo});
    QVERIFY2(v.exitCode == 0, qPrintable(v.out));
}

void TestPackage::lintian()
{
    if (!installed("lintian"))
        QSKIP("lintian is not installed: the package was not checked by it");
    // --fail-on error makes the exit status nonzero only for errors. --display-level still logs
    // warnings through qInfo, and the loop below checks separately that no "E: " line appears.
    const Run l = run("lintian", {"--fail-on", "error", "--display-level", ">=warning", deb_});
    qInfo("%s", qPrintable(l.out.trimmed().isEmpty() ? QString("lintian: nothing to report") : l.out.trimmed()));
    QVERIFY2(l.exitCode == 0, qPrintable(l.out));
    for (const QString& line : l.out.split('\n'))
        QVERIFY2(!line.startsWith("E: "), qPrintable(line));
}

void TestPackage::unpackedProgramsWork()
{
    // The folder as installed: read-only. The tool then keeps the database in
    // the user's folder, and the engine works from the packaged private root.
    const QString lib = unpacked("usr/lib/teknik-servis");
    // Removing write permission mimics an installed system folder, where the tool cannot write
    // beside itself. The Firebird and XDG variables are removed so the tool falls back to its own
    // defaults.
    QCOMPARE(run("chmod", {"-R", "a-w", lib}).exitCode, 0);
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"FIREBIRD", "FIREBIRD_LOCK", "XDG_DATA_HOME"})
        env.remove(name);
    // With HOME pointing at a temporary folder, the database lands at the predictable path checked
    // below, under .local/share.
    env.insert("HOME", home.path());
    const Run demo = run(lib + "/kovanet-db", {"demo"}, env);
    QVERIFY2(demo.exitCode == 0, qPrintable(demo.out));
    const QString database = home.filePath(".local/share/TeknikServis/BMData/Kovanet.gdb");
    QVERIFY(QFileInfo::exists(database));
    // Turkish text goes in and comes back through the packaged character sets.
    const Run insert =
        run(lib + "/kovanet-db", {"sql", database, "INSERT INTO SORUN (SORUN) VALUES ('ŞİFRE ÇÖZÜLEMİYOR')"}, env);
    QVERIFY2(insert.exitCode == 0, qPrintable(insert.out));
    const Run select =
        run(lib + "/kovanet-db", {"sql", database, "SELECT SORUN FROM SORUN WHERE SORUN STARTING WITH 'ŞİFRE'"}, env);
    QVERIFY2(select.exitCode == 0, qPrintable(select.out));
    // The row's value is expected on the second line of the tool's output. Matching with STARTING
    // WITH 'ŞİFRE' also exercises comparison of non-ASCII text in the engine.
    QCOMPARE(select.out.section('\n', 1, 1), QString("ŞİFRE ÇÖZÜLEMİYOR"));
}

// Only external processes are run, so no QApplication is needed.
QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
