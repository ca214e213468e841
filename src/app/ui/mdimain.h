#pragma once

#include <QMainWindow>

class QMdiArea;
class QLabel;

namespace tovak {

// The main window: child windows in an MDI area and the status bar panes.
class MDI_Main : public QMainWindow {
    Q_OBJECT
public:
    explicit MDI_Main(QWidget* parent = nullptr);
    ~MDI_Main() override;

    QMdiArea* mdiArea() const { return m_mdi; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QMdiArea* m_mdi = nullptr;
    QLabel* m_userPane = nullptr;
    QLabel* m_datePane = nullptr;
};

}  // namespace tovak
