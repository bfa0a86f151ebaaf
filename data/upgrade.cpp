#include "data/upgrade.h"

#include "data/dbcreate.h"
#include "data/fb.h"

#include <vector>

namespace dbupgrade {

namespace {

// One step: the statements that bring form `to - 1` to form `to`, in the
// syntax of schema.sql (SET TERM for procedural blocks).
struct Step
{
    int to;
    QString script;
};

// Append new steps at the end, each raising the form by one.
const std::vector<Step>& Steps()
{
    static const std::vector<Step> steps = {};
    return steps;
}

bool HasVersionTable(fb::Transaction& tr)
{
    fb::Statement st(tr);
    st.prepare(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'KOVANET_SURUM'"));
    st.execute();
    return st.fetch() && st.value(0).toInt() > 0;
}

int ReadVersion(fb::Transaction& tr)
{
    if (!HasVersionTable(tr))
        return 1;
    fb::Statement st(tr);
    st.prepare(QStringLiteral("SELECT MAX(SURUM) FROM KOVANET_SURUM"));
    st.execute();
    if (!st.fetch() || st.isNull(0))
        return 1;
    return st.value(0).toInt();
}

} // namespace

int ExpectedVersion()
{
    return Steps().empty() ? 1 : Steps().back().to;
}

int VersionOf(fb::Connection& connection)
{
    fb::Transaction tr(connection);
    const int version = ReadVersion(tr);
    tr.commit();
    return version;
}

void Upgrade(fb::Connection& connection)
{
    fb::Transaction tr(connection);
    const int from = ReadVersion(tr);
    if (from > ExpectedVersion()) {
        tr.rollback();
        throw fb::Error(QStringLiteral("Veritabanı bu programdan daha yeni bir sürüme ait (biçim %1, program biçim %2 "
                                       "bekliyor). Lütfen programın yeni sürümünü kurun.")
                            .arg(from)
                            .arg(ExpectedVersion()));
    }
    if (from == ExpectedVersion() && HasVersionTable(tr)) {
        tr.commit();
        return;
    }
    try {
        if (!HasVersionTable(tr)) {
            // An empty table still reads as form 1, so this part may be kept
            // even when a step below fails; a table made in a transaction takes
            // rows only after a commit.
            fb::Statement::executeImmediate(tr, QStringLiteral("CREATE TABLE KOVANET_SURUM (SURUM INTEGER NOT NULL)"));
            tr.commitRetaining();
        }
        for (const Step& step : Steps()) {
            if (step.to <= from)
                continue;
            for (const QString& statement : dbcreate::SplitScript(step.script))
                fb::Statement::executeImmediate(tr, statement);
        }
        fb::Statement::executeImmediate(tr, QStringLiteral("DELETE FROM KOVANET_SURUM"));
        fb::Statement::executeImmediate(
            tr, QStringLiteral("INSERT INTO KOVANET_SURUM (SURUM) VALUES (%1)").arg(ExpectedVersion()));
        tr.commit();
    } catch (const fb::Error& e) {
        tr.rollback();
        throw fb::Error(QStringLiteral("Veritabanı bu sürüme yükseltilemedi; hiçbir şey değiştirilmedi.\n") +
                            e.message(),
                        e.sqlCode(), e.gdsCode());
    }
}

} // namespace dbupgrade
