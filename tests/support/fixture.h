#pragma once
// The one fixture of the window and data tests: a fresh embedded database in a
// temporary folder, a data module connected to it, window placements kept in a
// temporary folder, and every message box scripted: a box the test did not
// check with expectBox() fails the test at tearDown().
//
//     Fixture fx;                                // member of the test class
//     void init() { fx.setUp({"INSERT INTO ..."}); }
//     void cleanup() { fx.tearDown(); }
//     ...
//     fx.answer(QMessageBox::Yes);               // the next question
//     QTest::keyClick(&w, Qt::Key_F3);
//     fx.expectBox("Kayıt Silinsin mi ?", ".::?::.", QMessageBox::Question);
#include "common/ui/messages.h"
#include "testdb.h"

#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TDM;

class Fixture
{
public:
    Fixture();
    ~Fixture();

    // A new database holding the schema and the given starting rows, the data
    // module connected to it (the global DM) and a new box script.
    void setUp(const QStringList& seed = {});
    // Fails the test when a box was shown that no expectBox() checked; then
    // drops the data module and the database.
    void tearDown();

    TestDb& db() { return *db_; }
    TDM* dm() { return dm_.get(); }
    Msg::Script& boxes() { return *boxes_; }

    // Queues the answer of the next box.
    void answer(QMessageBox::StandardButton button) { boxes_->answer(button); }
    // Checks the oldest box not checked yet: its text, caption and icon. Fails
    // the test (and returns false) when there is none or it differs.
    bool expectBox(const QString& text, const QString& caption, QMessageBox::Icon icon);
    // Boxes shown and not yet checked.
    qsizetype uncheckedBoxes() const;

    // Disconnects and connects the data module again (a restart of the program
    // on the same database).
    void reconnect();

private:
    QTemporaryDir settings_;
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<Msg::Script> boxes_;
    qsizetype checked_ = 0;
};
