#pragma once
// A copy of the programs laid out as the package installs them, in a
// read-only folder of a temporary directory, and a way to run them as a given
// user's session would (own home folder, own environment).
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class InstalledCopy
{
public:
    // Copies (hard links where possible) the named programs of the build, with
    // schema.sql, the report layouts and the private Firebird root, into a
    // folder; read-only unless writable is true (a portable copy).
    explicit InstalledCopy(const QStringList& programs, bool writable = false);
    ~InstalledCopy();

    bool isValid() const { return valid_; }
    QString dir() const { return dir_; }
    // The files of the folder with their sizes and times, to show nothing
    // was written there.
    QStringList snapshot() const;

private:
    QTemporaryDir temp_;
    QString dir_;
    bool valid_ = false;
};

struct RunResult
{
    int exitCode = -1;
    QString out;
    QString err;
    // The value of the first output line "KEY value", or the empty text.
    QString line(const QString& key) const;
    // Every value of "KEY value" lines.
    QStringList lines(const QString& key) const;
};

// The environment of a user whose home folder is home: HOME set, XDG_DATA_HOME
// unset (or set to xdgDataHome), the private engine variables of the test
// itself removed.
QProcessEnvironment UserEnvironment(const QString& home, const QString& xdgDataHome = QString());

// Runs a program to its end (at most timeoutMs), writing input to its
// standard input.
RunResult RunCommand(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                     const QByteArray& input = QByteArray(), int timeoutMs = 60000);
