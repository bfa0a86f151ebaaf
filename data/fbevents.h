#pragma once
// Waits for named database events on the client library's own thread and hands
// each notification to the thread the listener lives on (the user-interface
// thread) through a queued call.
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <vector>

#include "data/fb.h"

namespace fb {

class EventListener : public QObject
{
    Q_OBJECT
public:
    explicit EventListener(QObject* parent = nullptr);
    ~EventListener() override;

    QStringList events() const { return names_; }
    // Each name once; the order is kept.
    void setEvents(const QStringList& names);

    void registerEvents(Connection& connection);
    void unregisterEvents();
    bool registered() const { return registered_; }

signals:
    // One signal per event whose count moved, on the listener's thread.
    void eventAlert(const QString& name, int count);

private:
    struct Context;
    static void callback(void* arg, ISC_USHORT length, const ISC_UCHAR* updated);
    Q_INVOKABLE void deliver();
    void queue();

    QStringList names_;
    Connection* connection_ = nullptr;
    bool registered_ = false;
    ISC_LONG eventId_ = 0;
    QByteArray eventBuffer_;
    Context* context_ = nullptr;
    std::vector<Context*> retired_;
};

} // namespace fb
