#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tovak::test {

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
