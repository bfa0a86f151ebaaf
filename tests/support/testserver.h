#pragma once
// A real Firebird server on 127.0.0.1:3050 for the tests that need one, run as
// the server's user "firebird" in a temporary folder of its own. From start()
// until it is destroyed it holds /tmp/kovanet-server.lock, so that no other
// test program on this machine starts a server at the same time.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class TestServer
{
public:
    // The SYSDBA password the program uses unless a shop sets its own.
    static QString BuiltInPassword() { return QStringLiteral("qelvirnot"); }

    TestServer() = default;
    ~TestServer(); // stops the server by its process id, releases the lock
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // True when this machine can run one (root, firebird3.0-server).
    static bool Possible();

    // Takes the lock, sets SYSDBA's password and starts the server; the
    // empty text when it listens, otherwise what went wrong.
    QString start(const QString& password = BuiltInPassword());
    // Stops the server (by its process id); the lock stays taken.
    void stop();

    // Sets SYSDBA's password in the machine's security database through the
    // embedded engine: only while no server runs.
    bool setSysdbaPassword(const QString& password);

    // A folder the server's user owns: its databases and backup files.
    QString folder() const { return dir_.path(); }
    // 127.0.0.1:path of a file in folder().
    QString remote(const QString& file) const;

private:
    QTemporaryDir dir_{QStringLiteral("/tmp/kovanet-server-XXXXXX")};
    QProcess server_;
    qint64 pid_ = 0;
    int lockFd_ = -1;
};
