/*
 * The Mutation Stock screen turns a date range, a warehouse and a principal into a MutationQuery.
 * read() runs ReadMutation under a wait cursor, shows any refusal or failure, and warns when the
 * week has no opening snapshot. RefreshData and Preview both go through read(). The grid shows
 * begin, in, out and ending per product as package text, and Preview sends the same Mutation to
 * mutation.rpt in the shared viewer. Export writes the whole range for every warehouse and
 * principal into the Export folder. Combine only emits combineWanted, and setPeriod lets a caller
 * preset both dates.
 */
#include "frmviewmutation.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/formatting.h"
#include "data/lookups.h"
#include "data/system.h"
#include "data/ui/frmbrowse.h"
#include "data/ui/inputhelpers.h"
#include "data/ui/lookupmodel.h"
#include "output/reportlayout.h"
#include "output/ui/frmrpt.h"
#include "output/ui/gridexport.h"
#include "reports/stockcard.h"
#include "shared/messages.h"
#include "shared/paths.h"

namespace tovak {

frmViewMutation::frmViewMutation(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmViewMutation"));
    setWindowTitle(QStringLiteral("Mutation Stock"));
    auto* root = new QHBoxLayout(this);
    auto* panel = new QVBoxLayout;
    root->addLayout(panel);
    txtFilter = AddSearchBox(this, panel);

    auto* filters = new QGroupBox(QStringLiteral("Periode"), this);
    auto* fg = new QGridLayout(filters);
    // The system record is read before the date edits are built, so both edits start at the system
    // date.
    DoneOrShown(gSystem().Rec_Get());
    // The loop goes through pointers to the two members, so both edits get the same format and
    // popup while each pointer is still assigned.
    for (QDateEdit** d : {&dtPeriod1, &dtPeriod2}) {
        *d = new QDateEdit(gSystem().Date_System, filters);
        (*d)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        (*d)->setCalendarPopup(true);
    }
    dtPeriod1->setObjectName(QStringLiteral("dtPeriod1"));
    dtPeriod2->setObjectName(QStringLiteral("dtPeriod2"));
    cboWH = new QComboBox(filters);
    cboWH->setObjectName(QStringLiteral("cboWH"));
    txtPrincipal = NamedBox(filters, "txtPrincipal", 20);
    Pus = new QToolButton(filters);
    Pus->setObjectName(QStringLiteral("Pus"));
    Pus->setText(QStringLiteral("..."));
    fg->addWidget(new QLabel(QStringLiteral("From:"), filters), 0, 0);
    fg->addWidget(dtPeriod1, 0, 1, 1, 2);
    fg->addWidget(new QLabel(QStringLiteral("To:"), filters), 1, 0);
    fg->addWidget(dtPeriod2, 1, 1, 1, 2);
    fg->addWidget(new QLabel(QStringLiteral("Warehouse:"), filters), 2, 0);
    fg->addWidget(cboWH, 2, 1, 1, 2);
    fg->addWidget(new QLabel(QStringLiteral("Principal Code:"), filters), 3, 0, 1, 3);
    fg->addWidget(txtPrincipal, 4, 0, 1, 2);
    fg->addWidget(Pus, 4, 2);
    filters->setFixedWidth(230);
    panel->addWidget(filters);

    QPushButton* refresh = AddButton(this, panel, "PushButton1", QStringLiteral("&Refresh"));
    QPushButton* preview = AddButton(this, panel, "cmdPreviewa", QStringLiteral("&Preview"));
    QPushButton* excel = AddButton(this, panel, "PusExcel", QStringLiteral("&Excel"));
    QPushButton* exporting = AddButton(this, panel, "PusExport", QStringLiteral("Expor&t"));
    QPushButton* combine = AddButton(this, panel, "PusCombine", QStringLiteral("Com&bine"));
    QPushButton* closing = AddButton(this, panel, "cmdClose", QStringLiteral("&Close"));
    panel->addStretch(1);

    auto* right = new QVBoxLayout;
    const ReportGrid grid = AddReportGrid(this, right, QStringLiteral("Mutation Stock"), txtFilter);
    rptControl = grid.view;
    m_rows = grid.rows;
    m_filter = grid.filter;
    root->addLayout(right, 1);

    AttachKeyFilter(txtPrincipal, KeyFilter::Text);
    for (QWidget* w : std::initializer_list<QWidget*>{dtPeriod1, dtPeriod2, cboWH, txtPrincipal})
        FocusColour(w);
    AttachLookup(txtPrincipal, QStringLiteral("Principal List"), PrincipalLookup, Pus);
    connect(refresh, &QPushButton::clicked, this, &frmViewMutation::RefreshData);
    connect(preview, &QPushButton::clicked, this, &frmViewMutation::Preview);
    connect(excel, &QPushButton::clicked, this,
            [this] { ExportGridToSpreadsheet(this, *m_filter); });
    connect(exporting, &QPushButton::clicked, this, &frmViewMutation::Export);
    // Combining is not done here: the click is forwarded as a signal to whoever connected it.
    connect(combine, &QPushButton::clicked, this, &frmViewMutation::combineWanted);
    connect(closing, &QPushButton::clicked, this, [this] { CloseScreen(this); });

    FillBuildingsWithAll(cboWH);
}

void frmViewMutation::setPeriod(const QDate& from, const QDate& to)
{
    dtPeriod1->setDate(from);
    dtPeriod2->setDate(to);
}

std::optional<Mutation> frmViewMutation::read()
{
    const MutationQuery q{.from = dtPeriod1->date(),
                          .to = dtPeriod2->date(),
                          .warehouse = cboWH->currentData().toString(),
                          .principal = txtPrincipal->text().trimmed()};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Mutation m = ReadMutation(q);
    QApplication::restoreOverrideCursor();
    // On refusal or failure, nothing is returned, so RefreshData empties the grid and Preview
    // opens nothing.
    if (!m.outcome) {
        ShowOutcome(m.outcome, kTitleWarning);
        return std::nullopt;
    }
    // A missing opening is only a notice. The rows are still returned, and their Begin figures
    // count only the week's own movements.
    if (m.openingMissing)
        messages().show(
            kTitleWarning,
            NoOpeningText(m.week) + QStringLiteral(": Begin shows only the week's own movements."),
            MsgIcon::Information);
    return m;
}

void frmViewMutation::RefreshData()
{
    m_rows->setColumns({{QStringLiteral("WH Code"), 80},
                        {QStringLiteral("Principal"), 80},
                        {QStringLiteral("Group"), 80},
                        {QStringLiteral("Brand"), 80},
                        {QStringLiteral("Product Code"), 80},
                        {QStringLiteral("Product Name"), 200},
                        {QStringLiteral("Begin"), 80, true},
                        {QStringLiteral("In"), 80, true},
                        {QStringLiteral("Out"), 80, true},
                        {QStringLiteral("Ending"), 80, true}});
    std::vector<QStringList> rows;
    if (const std::optional<Mutation> m = read()) {
        rows.reserve(m->rows.size());
        for (const MutationRow& r : m->rows)
            rows.push_back({r.warehouse, r.principal, r.group, r.brand, r.product, r.name,
                            FormatPack(r.begin, r.ctn1, r.ctn2), FormatPack(r.in, r.ctn1, r.ctn2),
                            FormatPack(-r.out, r.ctn1, r.ctn2),
                            FormatPack(r.ending, r.ctn1, r.ctn2)});
    }
    // The rows are set even when the read failed, which clears the previous result.
    m_rows->setRows(std::move(rows));
    ApplyColumnWidths(rptControl, *m_rows);
}

void frmViewMutation::Preview()
{
    const std::optional<Mutation> m = read();
    if (!m)
        return;
    frmRptCrystal* viewer = frmRptCrystal::shared();
    // The report's period text is built from the two date edits as they stand, shown in display
    // form.
    const QString period =
        DisplayText(dtPeriod1->date()) + QStringLiteral(" - ") + DisplayText(dtPeriod2->date());
    if (!viewer->PreviewRows(MutationReportData(*m),
                             ReportFolder() + QStringLiteral("/mutation.rpt"),
                             DefaultReportContext(period)))
        return;
    viewer->showMaximized();
    viewer->activateWindow();
}

void frmViewMutation::Export()
{
    // The export always covers every warehouse and principal.
    txtPrincipal->clear();
    // Resetting the filters makes the screen match what the export covers, since ExportMutation
    // receives only the two dates and the folder.
    cboWH->setCurrentIndex(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const MutationExport done = ExportMutation(dtPeriod1->date(), dtPeriod2->date(),
                                               AppSubFolder(QStringLiteral("Export")));
    QApplication::restoreOverrideCursor();
    if (!done.outcome) {
        ShowOutcome(done.outcome, kTitleWarning);
        return;
    }
    // On success the written file's path and its row count are shown.
    ShowFinish(done.path, done.rows);
}

}  // namespace tovak
