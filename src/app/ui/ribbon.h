#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QTabWidget;
class QToolButton;

namespace tovak {

// The main window's ribbon: the application button with the "System Menu" and the tab
// "Home" with its six groups. Every command is one action named "cmd" + its identifier.
class Ribbon : public QWidget {
    Q_OBJECT
public:
    explicit Ribbon(QWidget* parent = nullptr);

    QAction* commandAction(int id) const;
    QMenu* systemMenu() const { return m_systemMenu; }
    QMenu* windowMenu() const { return m_windowMenu; }
    // Lists the open child windows for the "Set Form " drop-down.
    void setWindowListProvider(std::function<void(QMenu*)> provider);
    // Key tips: each command's key written on its button, while Alt is held.
    void showKeyTips(bool on);
    bool keyTipsShown() const { return m_keyTipsShown; }
    // The keyboard page (File, "Keyboard"): every command with its key, and the keys every
    // screen shares, as key and what it does.
    static QList<QPair<QString, QString>> KeyboardKeys();
    void showKeyboardPage();

signals:
    void command(int id);

protected:
    // Alt held in the main window shows the key tips; releasing it, another key or
    // leaving the window hides them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* actionFor(int id);

    QMenu* m_systemMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    std::function<void(QMenu*)> m_windowList;
    bool m_keyTipsShown = false;
};

}  // namespace tovak
