#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tovak::test {

// A named child widget; a missing one ends the test binary with its name.
template <typename T>
T* child(QWidget* parent, const char* name)
{
    T* c = parent->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no widget named %s", name);
    return c;
}

// Shows the window and waits until it is the active one, as a user would have it.
inline bool showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// Runs the steps on the next modal dialog that opens (within a few seconds), then closes it
// if the steps left it open. Returns at once; the steps run while the caller's exec() waits.
inline void WhenModal(std::function<void(QWidget*)> steps)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, steps = std::move(steps)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && clock->elapsed() < 5000)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (!modal)
            return;
        steps(modal);
        if (auto* d = qobject_cast<QDialog*>(modal); d && d->isVisible())
            d->reject();
    });
    timer->start();
}

}  // namespace tovak::test
