#pragma once
// Driving windows in tests: showing one as the active window, and acting on a
// modal window that a key or button opens with exec() (the opener blocks
// meanwhile).
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Shows the window and waits until it is the active window.
inline void ShowActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// Runs the action once a modal window of the class is up (giving up after
// timeoutMs).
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

// The same, watching as long as its owner lives, and making the window the
// active one before the action.
template <class Window>
void OnModal(QObject* owner, std::function<void(Window*)> action)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* w = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!w)
            return;
        timer->stop();
        timer->deleteLater();
        QApplication::setActiveWindow(w);
        action(w);
    });
    timer->start();
}
