#pragma once
// Runs the second-workstation program (kovanet-peer) beside the tests.
#include <QProcess>
#include <QStringList>

class Peer
{
public:
    explicit Peer(const QStringList& args);
    ~Peer();
    // Waits for a line of output that starts with prefix; returns it (empty on
    // timeout).
    QString waitLine(const QString& prefix, int timeoutMs = 10000);
    bool finish(int timeoutMs = 10000);
    int exitCode() const { return process_.exitCode(); }
    QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

    // Runs a one-shot peer command to its end; true when it succeeded.
    static bool run(const QStringList& args, QString* output = nullptr);

private:
    QProcess process_;
    QByteArray buffer_;
};
