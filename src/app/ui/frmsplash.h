#pragma once

#include <QTimer>
#include <QWidget>

namespace tovak {

// The About window: a borderless picture that fades out when it loses the focus or on
// Esc.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    void startFade();
    int fadeValue() const { return m_value; }
    QTimer* fadeTimer() { return &m_timer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void tick();

    QTimer m_timer;
    int m_value = 256;  // 256 cannot be applied: the first tick leaves the window opaque
};

}  // namespace tovak
