#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class MasterListScreen;
}

class QDialog;
class QMenu;
class QTableView;

namespace tovak {

class LookupModel;
class LookupFilter;

struct ListScreenDef {
    QString objectName;  // "frmMstPackageView"
    QString title;       // the caption above the list
    QString query;       // its column aliases are the headings
    std::function<QDialog*(QWidget*)> editor;
    bool adminOnly = true;  // Update and double click only for administrators
    QString setupPreviewCaption = QStringLiteral("Setup Preview");
};

// A master list inside the main window: filter box, Refresh, Update, Preview, Close and the
// list of all rows.
class MasterListScreen : public QWidget {
    Q_OBJECT
public:
    explicit MasterListScreen(ListScreenDef def, QWidget* parent = nullptr);
    ~MasterListScreen() override;

    void RefreshData();
    QTableView* grid() const;
    QMenu* previewMenu() const { return m_previewMenu; }
    // Opens the edit screen modally, with a code handed to it (or none).
    void openEditor(const QString& code);
    // A double click or Enter on a row: an administrator's edit screen for its code.
    void openRow(const QModelIndex& index);

private:
    std::unique_ptr<Ui::MasterListScreen> m_ui;
    ListScreenDef m_def;
    LookupModel* m_model = nullptr;
    LookupFilter* m_filter = nullptr;
    QMenu* m_previewMenu = nullptr;
};

}  // namespace tovak
