#pragma once
// Real embedded databases for tests: each TestDb is a fresh database made from
// schema.sql, in a temporary folder of its own.
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

class TDM;

// Points the embedded engine at the private root beside the test programs.
// Call once before anything touches the database (the Qt Test main does it
// through KOVANET_TEST_MAIN).
void PrepareTestEnvironment();

// The first column of the first row of a select, through an attachment of
// its own to the database (a file or host:path; sees only committed data).
QVariant ScalarOf(const QString& database, const QString& sql);

class TestDb
{
public:
    TestDb();
    ~TestDb();

    QString path() const { return path_; }
    QString dir() const { return dir_.path(); }

    // A new data module connected to this database; it becomes the global DM
    // until it is destroyed.
    std::unique_ptr<TDM> connect();

    // Runs statements through a separate attachment and commits them.
    void exec(const QStringList& statements) const;
    // The first column of the first row of a select, through a separate
    // attachment (sees only committed data).
    QVariant scalar(const QString& sql) const;

private:
    QTemporaryDir dir_;
    QString path_;
};
