#pragma once

#include <QDate>
#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTableView;

namespace tovak {

class frmEntryStock;
class LookupModel;

// "History Transaction": the lines of an earlier document not reversed yet. Each line
// chosen is entered again on the stock entry screen as a line of its "TRAN" document.
class frmTransactionList : public QDialog {
    Q_OBJECT
public:
    explicit frmTransactionList(frmEntryStock* entry);
    void RefreshData();
    void reject() override;

private:
    struct Line {
        int seq = 0;
        QString product;
        QString name;
        double qty = 0;
        QString package;
        QString remark;
        QDate expiry;
    };
    std::vector<Line> read() const;
    void reverse(int row);
    void processAll();

    frmEntryStock* m_entry;
    QLabel* capTrn = nullptr;
    QTableView* rptControl = nullptr;
    LookupModel* m_rows = nullptr;
    QPushButton* PusProcessAll = nullptr;
    QPushButton* PusClose = nullptr;
    std::vector<Line> m_lines;  // the rows shown, in grid order
};

}  // namespace tovak
