/*
 * Detects a stretch with no keyboard or mouse use anywhere in the application. StartTimerActivity
 * clears the activity marks, notes the cursor and installs an application-wide event filter that
 * sets them; each tick clears the marks, and a tick finding none stops the watch and emits idle.
 */
#include "idlewatch.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>

namespace tovak {

IdleWatch::IdleWatch(QObject* parent) : QObject(parent)
{
    // 600000 ms is ten minutes; input just after a tick is cleared at the next one, so idle
    // follows after ten to twenty quiet minutes.
    m_timer.setInterval(600000);
    connect(&m_timer, &QTimer::timeout, this, &IdleWatch::tick);
}

IdleWatch::~IdleWatch()
{
    StopTimerActivity();
}

void IdleWatch::StartTimerActivity()
{
    m_keyPressed = false;
    m_mouseMoved = false;
    m_lastCursor = QCursor::pos();
    QCoreApplication::instance()->installEventFilter(this);
    m_timer.start();
}

void IdleWatch::StopTimerActivity()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_timer.stop();
}

bool IdleWatch::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        m_keyPressed = true;
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        m_mouseMoved = true;
        break;
    default:
        break;
    }
    return false;
}

void IdleWatch::tick()
{
    // Polling the cursor catches moves over other programs, whose events never reach the filter.
    const QPoint cursor = QCursor::pos();
    if (cursor != m_lastCursor) {
        m_mouseMoved = true;
        m_lastCursor = cursor;
    }
    if (m_mouseMoved || m_keyPressed) {
        m_mouseMoved = false;
        m_keyPressed = false;
        return;
    }
    StopTimerActivity();
    emit idle();
}

}  // namespace tovak
