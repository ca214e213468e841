#pragma once

#include <QWidget>

class QTextBrowser;

namespace tovak {

// The home window: the home page, filling the window. It refuses to close unless a
// re-login after the idle watch rebuilds it, or the main window closes.
class frmHome : public QWidget {
    Q_OBJECT
public:
    explicit frmHome(QWidget* parent = nullptr);
    void reload();
    QTextBrowser* browser() const { return m_browser; }
    static void allowClose(bool allow);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QTextBrowser* m_browser;
};

}  // namespace tovak
