#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace tovak {

// "Progress": the bar and label the closing advances.
class frmProgress : public QDialog {
    Q_OBJECT
public:
    explicit frmProgress(QWidget* parent = nullptr);
    void setLabel(const QString& text);
    void setProgress(int value, int maximum = 100);
    QProgressBar* bar() const { return m_bar; }

private:
    QLabel* m_label;
    QProgressBar* m_bar;
};

}  // namespace tovak
