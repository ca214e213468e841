/*
 * Draws the About window as a centred borderless gradient panel with the name and version, and
 * fades it out when it loses activation or on Esc. startFade starts a 200 ms timer whose ticks
 * lower the opacity until the window closes and, having WA_DeleteOnClose, is deleted.
 */
#include "frmsplash.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "shared/session.h"

namespace tovak {

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(480, 280);
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &frmSplash::tick);
}

void frmSplash::startFade()
{
    // A second trigger during the fade does not restart it, so Esc after losing activation changes
    // nothing.
    if (!m_timer.isActive())
        m_timer.start();
}

void frmSplash::tick()
{
    // From 256, the first tick skips the opacity and leaves 206; later ticks apply 206, 156, 106
    // and 56 out of 255, and the fifth drops to 6, at or below 24, stops the timer and closes,
    // about one second in all.
    if (m_value <= 255)
        setWindowOpacity(m_value / 255.0);
    m_value -= 50;
    if (m_value <= 24) {
        m_timer.stop();
        m_value = 50;
        close();
    }
}

void frmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, QColor(0x2b, 0x4a, 0x72));
    g.setColorAt(1, QColor(0x6f, 0x97, 0xc6));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont title = font();
    title.setPointSize(26);
    title.setBold(true);
    p.setFont(title);
    p.drawText(rect().adjusted(0, 40, 0, -140), Qt::AlignCenter, QStringLiteral("TOVAK"));
    QFont line = font();
    line.setPointSize(11);
    p.setFont(line);
    p.drawText(rect().adjusted(0, 120, 0, -90), Qt::AlignCenter,
               QStringLiteral("Warehouse System"));
    p.drawText(rect().adjusted(0, 170, 0, -40), Qt::AlignCenter,
               QStringLiteral("Version ") + ProgramVersionDotted());
}

void frmSplash::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        startFade();
    else
        QWidget::keyPressEvent(event);
}

void frmSplash::changeEvent(QEvent* event)
{
    // Only a visible window that has just lost activation fades; the event still reaches the base
    // class.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        startFade();
    QWidget::changeEvent(event);
}

}  // namespace tovak
