#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

namespace tovak {

// Watches the keyboard and the mouse; after a whole interval without either it asks for a
// new login.
class IdleWatch : public QObject {
    Q_OBJECT
public:
    explicit IdleWatch(QObject* parent = nullptr);
    ~IdleWatch() override;

    void StartTimerActivity();
    void StopTimerActivity();
    bool isRunning() const { return m_timer.isActive(); }
    void setInterval(int ms) { m_timer.setInterval(ms); }
    int interval() const { return m_timer.interval(); }

signals:
    // No activity for a whole interval; the watch has stopped itself.
    void idle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tick();

    QTimer m_timer;
    QPoint m_lastCursor;
    bool m_mouseMoved = false;
    bool m_keyPressed = false;
};

}  // namespace tovak
