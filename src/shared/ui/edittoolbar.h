#pragma once

#include <QToolBar>

class QAction;

namespace tovak {

// The toolbar of the edit screens: 3132 "F2 - Confirm" to 3136 "F6 - Exit", bound to the
// keys F2 to F6 while the screen is active.
class EditToolbar : public QToolBar {
    Q_OBJECT
public:
    enum Command { Confirm = 3132, Delete = 3133, Clear = 3134, Preview = 3135, Exit = 3136 };

    explicit EditToolbar(QWidget* parent = nullptr);
    QAction* commandAction(int id) const;
    void setCommandEnabled(int id, bool enabled);

signals:
    void command(int id);
};

}  // namespace tovak
