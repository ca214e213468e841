#pragma once

#include <QWidget>

#include <functional>

#include "reports/serverlog.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFileDialog;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;

namespace tovak {

class LookupFilter;
class LookupModel;
class RowSet;

// "Server Log Inventory": the movement log of a span of days line by line or per document,
// its prints, the DOP and SRL file imports and what they left pending.
class frmViewServerLog : public QWidget {
    Q_OBJECT
public:
    explicit frmViewServerLog(QWidget* parent = nullptr);

    // The log as the boxes ask for it: the lines, or with "Summary" one row per document.
    void Refresh();
    // "Server Log": the rows shown in "LogIv.rpt" or "LogIvsum.rpt".
    void PrintServerLog();
    // "Form": the documents of the lines shown, each on its own page, in "trans.rpt" or
    // "trans1.rpt".
    void PrintForm();
    // Loads a DOP or SRL file into the pending lines; what came in, or why not, is shown.
    void ImportFile(StagedKind kind, const QString& path);
    // The pending DOP or SRL documents.
    void RefreshStaged(StagedKind kind);
    QTableView* grid() const { return rptControl; }

private:
    // A row of the list, as the grid shows it, from a row of the statement.
    static QStringList gridRow(RowSet& r, bool summary);
    // The rows the search box lets through, for the prints; nothing when it is empty.
    std::function<bool(RowSet&)> shownRows(bool summary) const;
    ServerLogQuery query(bool summary) const;
    void chooseFile(StagedKind kind);

    QLineEdit* txtFilter = nullptr;
    QComboBox* cboFilter = nullptr;
    QLineEdit* txtWhere = nullptr;
    QCheckBox* chkSummary = nullptr;
    QDateEdit* dtPeriod1 = nullptr;
    QDateEdit* dtPeriod2 = nullptr;
    QRadioButton* radkecil = nullptr;
    QRadioButton* RadLetter = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PusRefreshTemp = nullptr;
    QProgressBar* prg = nullptr;
    QFileDialog* cdg1 = nullptr;
    QTableView* rptControl = nullptr;
    LookupModel* m_rows = nullptr;
    LookupFilter* m_filter = nullptr;
};

}  // namespace tovak
