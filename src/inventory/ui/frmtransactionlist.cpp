/*
 * A dialog listing the lines of the stock entry's transit-numbered document in its warehouse,
 * joined to product names, without lines flagged as in transit or with the 'TRAN' document code.
 * Double click or Enter passes one line to frmEntryStock::EnterTransitLine and then reads the list
 * again. Process All reads the list once more and enters each line without per-line confirmation.
 * m_lines is kept in step with the grid rows, so a grid row number indexes the line it shows.
 * Closing by Close or Escape calls closeLineEntry on the entry screen.
 */
#include "frmtransactionlist.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "data/database.h"
#include "data/formatting.h"
#include "data/ui/inputhelpers.h"
#include "data/ui/lookupmodel.h"
#include "inventory/trninv.h"
#include "inventory/ui/frmentrystock.h"
#include "shared/messages.h"

namespace tovak {

frmTransactionList::frmTransactionList(frmEntryStock* entry) : QDialog(entry), m_entry(entry)
{
    setObjectName(QStringLiteral("frmTransactionList"));
    setWindowTitle(QStringLiteral("History Transaction"));
    MakeFixedDialog(this);

    capTrn = new QLabel(this);
    capTrn->setObjectName(QStringLiteral("capTrn"));
    capTrn->setStyleSheet(QStringLiteral("background: #1f3c88; color: white; padding: 3px"));
    m_rows = new LookupModel(this);
    rptControl = new QTableView(this);
    rptControl->setObjectName(QStringLiteral("rptControl"));
    rptControl->setModel(m_rows);
    rptControl->setSelectionBehavior(QAbstractItemView::SelectRows);
    rptControl->setSelectionMode(QAbstractItemView::SingleSelection);
    rptControl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CompactRows(rptControl);
    rptControl->horizontalHeader()->setStretchLastSection(true);
    PusProcessAll = new QPushButton(QStringLiteral("&Process All"), this);
    PusProcessAll->setObjectName(QStringLiteral("PusProcessAll"));
    PusClose = new QPushButton(QStringLiteral("&Close"), this);
    PusClose->setObjectName(QStringLiteral("PusClose"));
    // With auto-default off, a focused button does not become the default, so Enter is left to the
    // grid's handler.
    PusProcessAll->setAutoDefault(false);
    PusClose->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(PusProcessAll);
    buttons->addWidget(PusClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(capTrn);
    layout->addWidget(rptControl);
    layout->addLayout(buttons);

    connect(rptControl, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { reverse(index.row()); });
    // Enter on a row does what a double click does.
    EnterRuns(rptControl, [this] {
        if (rptControl->currentIndex().isValid())
            reverse(rptControl->currentIndex().row());
    });
    connect(PusProcessAll, &QPushButton::clicked, this, &frmTransactionList::processAll);
    connect(PusClose, &QPushButton::clicked, this, &frmTransactionList::reject);

    // The rows and column widths must be in place before the sizing below, because the width comes
    // from the header's length.
    RefreshData();
    // Wide enough for every column and the scroll bar.
    const int margins = layout->contentsMargins().left() + layout->contentsMargins().right();
    // The width is the header length, plus the frame on both sides, the vertical scroll bar and
    // the layout's side margins; the height is fixed at 400.
    setFixedSize(rptControl->horizontalHeader()->length() + 2 * rptControl->frameWidth() +
                     rptControl->verticalScrollBar()->sizeHint().width() + margins,
                 400);
    rptControl->setFocus();
}

// Reads the lines for the entry's warehouse and transit number in trn_seq order; it returns an
// empty list when the row set is null or has no rows.
std::vector<frmTransactionList::Line> frmTransactionList::read() const
{
    std::vector<Line> lines;
    auto rs = OpenRowSet(QStringLiteral("select trn_seq, trn_prd_code, prd_name, trn_qty, "
                                        "trn_pack, trn_remarks_code, trn_expired from ") +
                             QLatin1String(kTblTransaction) +
                             QStringLiteral(" INNER JOIN mst_product ON trn_prd_code=prd_code "
                                            "where trn_wh_code=? and trn_no=? and "
                                            "trn_transit=false and trn_doc_code<>'TRAN' order by "
                                            "trn_seq"),
                         {m_entry->warehouse(), m_entry->transitNumber()});
    while (rs && rs->next())
        lines.push_back({rs->value(0).toInt(), rs->value(1).toString(), rs->value(2).toString(),
                         rs->value(3).toDouble(), rs->value(4).toString(), rs->value(5).toString(),
                         rs->value(6).toDate()});
    return lines;
}

void frmTransactionList::RefreshData()
{
    capTrn->setText(m_entry->transitNumber());
    // Expiry is read but has no column; it stays in m_lines so it can be passed on when the line
    // is entered.
    m_rows->setColumns({{QStringLiteral("Seq"), 50, true},
                        {QStringLiteral("Product Code"), 80},
                        {QStringLiteral("Product Name"), 200},
                        {QStringLiteral("Qty"), 80, true},
                        {QStringLiteral("Packaging"), 70},
                        {QStringLiteral("Remarks"), 50}});
    // The grid rows are built from this same read, in the same order, so row n of the grid is
    // m_lines[n].
    m_lines = read();
    std::vector<QStringList> rows;
    rows.reserve(m_lines.size());
    for (const Line& l : m_lines)
        rows.push_back(
            {FormatWhole(l.seq), l.product, l.name, FormatWhole(l.qty), l.package, l.remark});
    m_rows->setRows(std::move(rows));
    ApplyColumnWidths(rptControl, *m_rows);
    // The first row is made current so that Enter acts at once without a click.
    if (m_rows->rowCount() > 0)
        rptControl->setCurrentIndex(m_rows->index(0, 0));
}

void frmTransactionList::reverse(int row)
{
    // Row numbers outside the list are ignored.
    if (row < 0 || row >= int(m_lines.size()))
        return;
    const Line& l = m_lines[size_t(row)];
    // l refers into m_lines, which RefreshData replaces, so the line is passed on before the
    // refresh and not after it.
    m_entry->EnterTransitLine(l.seq, l.product, l.package, l.qty, l.remark, l.expiry);
    RefreshData();
    rptControl->setFocus();
}

// Closes through the entry screen's closeLineEntry before the dialog's own reject.
void frmTransactionList::reject()
{
    // Closed by the button or by Escape: no line is entered by hand on a Transit document.
    m_entry->closeLineEntry();
    QDialog::reject();
}

// Reads fresh rows instead of using m_lines, asks once, and enters each line with
// Confirm::DontAsk. The dialog then closes through accept whatever the answer, so closeLineEntry
// is not called on this path.
void frmTransactionList::processAll()
{
    if (messages().ask(kTitleWarning, QStringLiteral("Are sure to Process All?"), MsgIcon::Warning,
                       false)) {
        for (const Line& l : read())
            m_entry->EnterTransitLine(l.seq, l.product, l.package, l.qty, l.remark, l.expiry,
                                      frmEntryStock::Confirm::DontAsk);
    }
    accept();
}

}  // namespace tovak
