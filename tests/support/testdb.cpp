#include "testdb.h"

#include "common/core/utils.h"
#include "data/dbcreate.h"
#include "data/dm.h"
#include "data/fb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QVariant>

#include <stdexcept>

void PrepareTestEnvironment()
{
    fb::prepareLocalEnvironment(QCoreApplication::applicationDirPath());
    // What the windows keep between runs (Ayarlar.ini, Rapor.ini, the user's
    // own layouts) goes to a folder of this test program's own: beside the
    // built program it would greet whoever starts the build with the tests'
    // placements and column orders. A test that wants another folder sets it.
    static QTemporaryDir settings;
    static bool set = false;
    if (!set && settings.isValid()) {
        SetDataDir(settings.path());
        set = true;
    }
}

namespace {

// The schema is turned into a database once per test program; each test gets
// a copy of that file.
const QString& templateDatabase()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        const QString p = dir.filePath(QStringLiteral("template.gdb"));
        dbcreate::CreateDatabase(p, dbcreate::ReadSchema(QCoreApplication::applicationDirPath()));
        path = p;
    }
    return path;
}

} // namespace

TestDb::TestDb()
{
    if (!dir_.isValid())
        throw std::runtime_error("temporary folder could not be made");
    path_ = dir_.filePath(QStringLiteral("Kovanet.gdb"));
    if (!QFile::copy(templateDatabase(), path_))
        throw std::runtime_error("test database could not be copied");
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

TestDb::~TestDb() = default;

std::unique_ptr<TDM> TestDb::connect()
{
    auto dm = std::make_unique<TDM>();
    dm->TeknikDB->DatabaseName = path_;
    dm->TeknikDB->Open();
    DM = dm.get();
    return dm;
}

void TestDb::exec(const QStringList& statements) const
{
    fb::Connection con;
    fb::ConnectParams p;
    p.database = path_;
    con.attach(p);
    fb::Transaction tr(con);
    for (const QString& s : statements)
        fb::Statement::executeImmediate(tr, s);
    tr.commit();
}

QVariant ScalarOf(const QString& database, const QString& sql)
{
    fb::Connection con;
    fb::ConnectParams p;
    p.database = database;
    con.attach(p);
    fb::Transaction tr(con);
    fb::Statement st(tr);
    st.prepare(sql);
    st.execute();
    QVariant v;
    if (st.fetch())
        v = st.value(0);
    st.closeCursor();
    tr.commit();
    return v;
}

QVariant TestDb::scalar(const QString& sql) const
{
    return ScalarOf(path_, sql);
}
