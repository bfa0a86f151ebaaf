/*
 * Splits a schema script into single statements and runs them in a newly created database.
 * SplitScript carries the current terminator from line to line and gathers lines until one ends
 * with it. CreateDatabase first checks a local path (IsServerPath tells a server path from a local
 * one), then creates the database and executes and commits each statement in turn.
 */
#include "data/dbcreate.h"
#include "data/fb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace dbcreate {

QStringList SplitScript(const QString& script)
{
    QStringList out;
    // The terminator in force; each SET TERM line met between statements replaces it.
    QString term = QStringLiteral(";");
    QString current;
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line.remove(QLatin1Char('\r'));
        const QString trimmed = line.trimmed();
        // Blank and comment lines are skipped only between statements; inside a statement they are
        // kept, so a procedure body keeps its own comments.
        if (current.trimmed().isEmpty() && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--"))))
            continue;
        const auto m = setTerm.match(trimmed);
        // A SET TERM line counts only between statements; inside a body it would be part of the
        // text.
        if (m.hasMatch() && current.trimmed().isEmpty()) {
            // "SET TERM ^ ;" ends with the old terminator.
            QString newTerm = m.captured(1);
            QString tail = m.captured(2);
            // Example: with ";" in force, "SET TERM ^ ;" gives captured(1) "^" and captured(2)
            // ";", which equals the old terminator, so "^" takes over; a later "SET TERM ; ^"
            // turns it back to ";".
            if (tail == term)
                term = newTerm;
            else if (newTerm.endsWith(term))
                term = newTerm.left(newTerm.size() - term.size());
            continue;
        }
        current += line + QLatin1Char('\n');
        // A statement ends only when one of its lines ends with the terminator. The terminator is
        // chopped off, and a statement that is then empty (a lone ";") is dropped.
        if (trimmed.endsWith(term)) {
            QString stmt = current.trimmed();
            stmt.chop(term.size());
            stmt = stmt.trimmed();
            if (!stmt.isEmpty())
                out << stmt;
            current.clear();
        }
    }
    // Text left after the last terminator is kept as one more statement.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QString ReadSchema(const QString& programDir)
{
    QFile f(QDir(programDir).filePath(QStringLiteral("schema.sql")));
    if (!f.open(QIODevice::ReadOnly))
        throw fb::Error(QStringLiteral("Şema dosyası okunamadı: %1").arg(f.fileName()));
    // The schema file is read as UTF-8.
    return QString::fromUtf8(f.readAll());
}

bool IsServerPath(const QString& path)
{
    // "host:path"; a one-letter prefix would be a drive letter.
    return path.indexOf(QLatin1Char(':')) > 1;
}

void CreateDatabase(const QString& path, const QString& script, const QString& password)
{
    // Only a local path is checked for an existing file and given its folder; a server path is
    // left to the engine.
    if (!IsServerPath(path)) {
        if (QFileInfo::exists(path))
            throw fb::Error(QStringLiteral("Veritabanı dosyası zaten var, üzerine yazılmaz: %1").arg(path));
        QDir().mkpath(QFileInfo(path).absolutePath());
    }
    fb::Connection con;
    fb::ConnectParams p;
    p.database = path;
    if (!password.isEmpty())
        p.password = password;
    con.create(p);
    fb::Transaction tr(con);
    // Each statement is committed before the next runs, so later statements work on what earlier
    // ones created. A failing statement throws and ends the loop, with the statements before it
    // already committed.
    for (const QString& stmt : SplitScript(script)) {
        fb::Statement::executeImmediate(tr, stmt);
        tr.commit();
    }
    con.detach();
}

} // namespace dbcreate
