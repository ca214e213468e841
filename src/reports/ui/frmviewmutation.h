#pragma once

#include <QWidget>

#include <optional>

#include "reports/mutation.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableView;
class QToolButton;

namespace tovak {

class LookupFilter;
class LookupModel;

// "Mutation Stock": the opening, in, out and ending of every warehouse and product over a
// span of days, printed through "mutation.rpt".
class frmViewMutation : public QWidget {
    Q_OBJECT
public:
    explicit frmViewMutation(QWidget* parent = nullptr);

    void setPeriod(const QDate& from, const QDate& to);
    void RefreshData();
    void Preview();
    // The Access file of every warehouse and principal for the head office, in the Export
    // folder; "Finish" with its path and rows.
    void Export();
    QTableView* grid() const { return rptControl; }

signals:
    // "Combine": the combine of mutation files, opened by the main window over this screen.
    void combineWanted();

private:
    // The mutation the boxes ask for; nothing, with the reason shown, when it is refused or
    // could not be read. Refresh, Preview and Export all ask it, so all check the dates alike.
    std::optional<Mutation> read();

    QLineEdit* txtFilter = nullptr;
    QDateEdit* dtPeriod1 = nullptr;
    QDateEdit* dtPeriod2 = nullptr;
    QComboBox* cboWH = nullptr;
    QLineEdit* txtPrincipal = nullptr;
    QToolButton* Pus = nullptr;
    QTableView* rptControl = nullptr;
    LookupModel* m_rows = nullptr;
    LookupFilter* m_filter = nullptr;
};

}  // namespace tovak
