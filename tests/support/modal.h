#pragma once
// Driving a modal window that a key or button opens with exec(): the action
// runs once a modal window of the wanted class is up.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

template <class Window>
void WhenModal(std::function<void(Window*)> action, int timeoutMs = 5000)
{
    auto* timer = new QTimer;
    auto started = std::make_shared<qint64>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action, started, timeoutMs] {
        *started += 10;
        if (auto* w = qobject_cast<Window*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(w);
            return;
        }
        if (*started > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}
