#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "data/ui/lookupmodel.h"

namespace Ui {
class MasterListScreen;
}

class QDialog;
class QMenu;
class QTableView;

namespace tovak {

class LookupFilter;
class MasterEditScreen;
class RowSet;

struct ListScreenDef {
    QString objectName;  // "frmMstPackageView"
    QString title;       // the caption above the list
    QString query;       // its column aliases are the headings
    std::function<MasterEditScreen*(QWidget*)> editor;
    bool adminOnly = true;  // Update and double click only for administrators
    int keyColumn = 0;      // the column whose text is the row's code
    QString setupPreviewCaption = QStringLiteral("Setup Preview");
    // A list with columns and formats of its own: the columns (widths in pixels) and the
    // texts of one row, given its running number. Without them the query's columns show.
    QList<LookupModel::Column> columns;
    std::function<QStringList(const RowSet& row, int number)> row;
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
    // Whether the user may open a record; a clerk is told why not.
    bool mayChange() const;

    std::unique_ptr<Ui::MasterListScreen> m_ui;
    ListScreenDef m_def;
    LookupModel* m_model = nullptr;
    LookupFilter* m_filter = nullptr;
    QMenu* m_previewMenu = nullptr;
};

}  // namespace tovak
