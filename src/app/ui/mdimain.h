#pragma once

#include <QHash>
#include <QMainWindow>

#include <functional>

class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace tovak {

class IdleWatch;
class Ribbon;

// The main window: the ribbon, the child windows and the status bar. Every command goes
// through ExecuteCommand, which refuses all but Exit while the database is locked.
class MDI_Main : public QMainWindow {
    Q_OBJECT
public:
    explicit MDI_Main(QWidget* parent = nullptr);
    ~MDI_Main() override;

    // The login, then the company type, the home page and the status bar; false when the
    // login was cancelled.
    bool LoadWindow();
    void ExecuteCommand(int id);

    bool CheckForms(const QString& name);
    void UnloadForm(const QString& name);
    QWidget* findForm(const QString& name) const;
    void FindPane(int id, const QString& text);
    QString paneText(int id) const;
    bool CreateHome();

    QString CompanyType;
    QMdiArea* mdiArea() const { return m_mdi; }
    Ribbon* ribbon() const { return m_ribbon; }
    IdleWatch* idleWatch() const { return m_idle; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildStatusBar();
    void openChild(QWidget* child, const QString& caption);
    void openHome();
    // The home window written anew in place of the one open (a new date, another user).
    void reopenHome();
    void showLogin();
    void afterRelogin();
    void onIdle();

    QMdiArea* m_mdi = nullptr;
    Ribbon* m_ribbon = nullptr;
    IdleWatch* m_idle = nullptr;
    QHash<int, QLabel*> m_panes;
    // The screens that exist; a command without one stays disabled.
    QHash<int, std::function<QWidget*(QWidget*)>> m_screens;
};

}  // namespace tovak
