/*
 * Gives each test a fresh database, data module and box script. Every box the test did not match
 * with expectBox becomes a failure at teardown, with checked_ counting the boxes matched so far in
 * the order they were shown.
 */
#include "fixture.h"

#include "common/ui/placement.h"
#include "data/dm.h"

#include <QFile>
#include <QTest>

Fixture::Fixture() = default;
Fixture::~Fixture() = default;

void Fixture::setUp(const QStringList& seed)
{
    PrepareTestEnvironment();
    // Settings go to the temporary folder, and its old ini file is removed so placements from an
    // earlier test do not carry over.
    SetSettingsDir(settings_.path());
    QFile::remove(settings_.filePath(QStringLiteral("Ayarlar.ini")));
    boxes_.reset();
    dm_.reset();
    db_ = std::make_unique<TestDb>();
    if (!seed.isEmpty())
        db_->exec(seed);
    dm_ = db_->connect();
    boxes_ = std::make_unique<Msg::Script>();
    checked_ = 0;
}

void Fixture::tearDown()
{
    QStringList unchecked;
    if (boxes_)
        for (qsizetype i = checked_; i < boxes_->shown().size(); ++i)
            unchecked.append(boxes_->shown()[i].text);
    boxes_.reset();
    dm_.reset();
    db_.reset();
    // The check comes after the resets because QVERIFY2 returns on failure, and the database must
    // still be released.
    QVERIFY2(unchecked.isEmpty(), qPrintable(QStringLiteral("unexpected message: ") + unchecked.join(" | ")));
}

bool Fixture::expectBox(const QString& text, const QString& caption, QMessageBox::Icon icon)
{
    // QVERIFY2 and QCOMPARE return from a void function on failure, so they run in a lambda and
    // the result is read back afterwards. checked_ advances even when a comparison fails.
    [&] {
        QVERIFY2(boxes_ && checked_ < boxes_->shown().size(), qPrintable("no message box shown; expected: " + text));
        const Msg::Shown& box = boxes_->shown()[checked_++];
        QCOMPARE(box.text, text);
        QCOMPARE(box.caption, caption);
        QCOMPARE(box.icon, icon);
    }();
    return !QTest::currentTestFailed();
}

qsizetype Fixture::uncheckedBoxes() const
{
    return boxes_ ? boxes_->shown().size() - checked_ : 0;
}

void Fixture::reconnect()
{
    dm_.reset();
    dm_ = db_->connect();
}
