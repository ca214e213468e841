/*
 * Builds the "Server Log Inventory" screen, with filter boxes, period dates, paper choice and
 * buttons on the left and a report grid on the right whose model and filter come from
 * AddReportGrid. Refresh and both prints build their statement from query(), so the grid and the
 * prints read the same rows. gridRow turns a statement row into grid text, and shownRows reuses it
 * so that a print keeps only the rows whose text holds the search box's text. The CSV and Pending
 * buttons open pop-up menus that import a DOP or SRL file, or list the pending documents of one
 * kind in the same grid, replacing its columns.
 */
#include "frmviewserverlog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "data/formatting.h"
#include "data/system.h"
#include "data/ui/inputhelpers.h"
#include "data/ui/lookupmodel.h"
#include "inventory/stagedimport.h"
#include "output/reportlayout.h"
#include "output/spreadsheet.h"
#include "output/ui/frmrpt.h"
#include "shared/messages.h"
#include "shared/paths.h"
#include "shared/session.h"

namespace tovak {

namespace {

// A pop-up menu just below the button that calls it, its left edge at the button's.
void popUpBelow(QPushButton* button, const QList<std::pair<QString, std::function<void()>>>& items)
{
    // The menu lives on the stack, and exec blocks until an item is chosen or the menu is
    // dismissed. Each action runs its callable with the button as the connection's context.
    QMenu menu(button);
    for (const auto& [text, run] : items)
        QObject::connect(menu.addAction(text), &QAction::triggered, button, run);
    // Point (0, height) mapped to screen coordinates is the button's bottom-left corner, so the
    // menu opens flush under it.
    menu.exec(button->mapToGlobal(QPoint(0, button->height())));
}

// A null value gives an empty text, so a missing date leaves its cell blank. Any other value shows
// as a two-digit day, an abbreviated month name and a two-digit year.
QString dayText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd-MMM-yy"));
}

}  // namespace

// The first period box starts at the system record's date and the second at today. The paper
// choice starts from the session's UseLetterForm.
frmViewServerLog::frmViewServerLog(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmViewServerLog"));
    setWindowTitle(QStringLiteral("Server Log Inventory"));
    auto* root = new QHBoxLayout(this);
    auto* panel = new QVBoxLayout;
    root->addLayout(panel);
    txtFilter = AddSearchBox(this, panel);

    panel->addWidget(new QLabel(QStringLiteral("Filter Data:"), this));
    cboFilter = new QComboBox(this);
    cboFilter->setObjectName(QStringLiteral("cboFilter"));
    cboFilter->addItems(ServerLogKeys());
    panel->addWidget(cboFilter);
    txtWhere = NamedBox(this, "txtWhere", 50);
    panel->addWidget(txtWhere);
    chkSummary = new QCheckBox(QStringLiteral("Summary"), this);
    chkSummary->setObjectName(QStringLiteral("chkSummary"));
    panel->addWidget(chkSummary);

    panel->addWidget(new QLabel(QStringLiteral("Periode:"), this));
    // Reads the system record so that Date_System below is current. The result only goes through
    // DoneOrShown: the box is built from Date_System whether or not the read succeeds.
    DoneOrShown(gSystem().Rec_Get());
    dtPeriod1 = new QDateEdit(gSystem().Date_System, this);
    dtPeriod2 = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit* d : {dtPeriod1, dtPeriod2}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        panel->addWidget(d);
    }
    dtPeriod1->setObjectName(QStringLiteral("dtPeriod1"));
    dtPeriod2->setObjectName(QStringLiteral("dtPeriod2"));

    auto* paper = new QGroupBox(this);
    auto* pl = new QHBoxLayout(paper);
    radkecil = new QRadioButton(QStringLiteral("1/2 Letter"), paper);
    radkecil->setObjectName(QStringLiteral("radkecil"));
    RadLetter = new QRadioButton(QStringLiteral("Letter"), paper);
    RadLetter->setObjectName(QStringLiteral("RadLetter"));
    (session().UseLetterForm ? RadLetter : radkecil)->setChecked(true);
    pl->addWidget(radkecil);
    pl->addWidget(RadLetter);
    panel->addWidget(paper);

    // The Refresh and Pending buttons are members so that Refresh and RefreshStaged can disable
    // them while they run. The other buttons are locals, reached only through their lambdas.
    PushButton1 = AddButton(this, panel, "PushButton1", QStringLiteral("&Refresh"));
    QPushButton* preview = AddButton(this, panel, "cmdPreviewa", QStringLiteral("&Preview"));
    QPushButton* csv = AddButton(this, panel, "PusCSV", QStringLiteral("C&SV"));
    PusRefreshTemp = AddButton(this, panel, "PusRefreshTemp", QStringLiteral("Pendin&g DOP/SRL"));
    QPushButton* closing = AddButton(this, panel, "cmdClose", QStringLiteral("&Close"));
    // Stays hidden except during ImportFile, which sets range 0..0 so that Qt draws a busy bar
    // with no percentage.
    prg = new QProgressBar(this);
    prg->setObjectName(QStringLiteral("prg"));
    prg->hide();
    panel->addWidget(prg);
    panel->addStretch(1);

    auto* right = new QVBoxLayout;
    // The search box is handed to the grid with the model and filter returned here. shownRows
    // applies the same text to the prints.
    const ReportGrid grid = AddReportGrid(this, right, QStringLiteral("Server Log"), txtFilter);
    rptControl = grid.view;
    m_rows = grid.rows;
    m_filter = grid.filter;
    root->addLayout(right, 1);

    // A single dialog is kept and reused. chooseFile resets its name filter and selection before
    // each use, and ExistingFile allows only a file already on disk.
    cdg1 = new QFileDialog(this);
    cdg1->setObjectName(QStringLiteral("cdg1"));
    cdg1->setNameFilter(QStringLiteral("CSV (*.csv)"));
    cdg1->setFileMode(QFileDialog::ExistingFile);

    AttachKeyFilter(txtWhere, KeyFilter::Text);
    for (QWidget* w : std::initializer_list<QWidget*>{cboFilter, txtWhere, dtPeriod1, dtPeriod2})
        FocusColour(w);
    // Only the half-letter button is connected. Because both buttons sit in one group box, any
    // change of choice toggles it, and the session flag is set to the opposite of its state.
    connect(radkecil, &QRadioButton::toggled, this,
            [](bool half) { session().UseLetterForm = !half; });
    connect(PushButton1, &QPushButton::clicked, this, &frmViewServerLog::Refresh);
    // Preview pops a menu under its button: "Server Log" prints the list's rows, "Form" prints the
    // documents behind them.
    connect(preview, &QPushButton::clicked, this, [this, preview] {
        popUpBelow(preview, {{QStringLiteral("Server Log"), [this] { PrintServerLog(); }},
                             {QStringLiteral("Form"), [this] { PrintForm(); }}});
    });
    // The CSV menu picks a file of the chosen kind to import. On success, ImportFile then lists
    // that kind's pending documents.
    connect(csv, &QPushButton::clicked, this, [this, csv] {
        popUpBelow(csv, {{QStringLiteral("CSV DOP"), [this] { chooseFile(StagedKind::Dop); }},
                         {QStringLiteral("CSV SRL"), [this] { chooseFile(StagedKind::Srl); }}});
    });
    connect(PusRefreshTemp, &QPushButton::clicked, this, [this] {
        popUpBelow(PusRefreshTemp,
                   {{QStringLiteral("Refresh DOP"), [this] { RefreshStaged(StagedKind::Dop); }},
                    {QStringLiteral("Refresh SRL"), [this] { RefreshStaged(StagedKind::Srl); }}});
    });
    connect(closing, &QPushButton::clicked, this, [this] { CloseScreen(this); });
}

// Every statement on this screen is built from these five values, read at call time. A print
// therefore follows the boxes as they stand when clicked, not as they were at the last Refresh.
// Trimming keeps leading and trailing spaces out of the statement.
ServerLogQuery frmViewServerLog::query(bool summary) const
{
    return {summary, dtPeriod1->date(), dtPeriod2->date(), cboFilter->currentIndex(),
            txtWhere->text().trimmed()};
}

// The columns are set whatever the query returns, so a failed open leaves the right headings over
// an empty grid.
void frmViewServerLog::Refresh()
{
    PushButton1->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool summary = chkSummary->isChecked();
    const Statement s = ServerLogStatement(query(summary));
    std::vector<QStringList> rows;
    // An empty optional means the statement could not be opened. The loop below then adds no rows,
    // and no field-definition file is written.
    std::optional<RowSet> rs = OpenRowSet(s.sql, s.values);
    if (summary) {
        // The column order here must match gridRow's order for the same mode: nine columns for the
        // summary, seventeen for lines. Changing one side means changing the other.
        m_rows->setColumns({{QStringLiteral("Document"), 80},
                            {QStringLiteral("Warehouse"), 70},
                            {QStringLiteral("Trn No"), 130},
                            {QStringLiteral("Type"), 50},
                            {QStringLiteral("Form/Source"), 80},
                            {QStringLiteral("Date"), 80},
                            {QStringLiteral("Code"), 80},
                            {QStringLiteral("Refference"), 80},
                            {QStringLiteral("Original"), 130}});
        // The field definitions of the summary for the report author.
        if (rs)
            if (const Outcome o = CreateFieldDefFile(
                    *rs, QDir(AppFolder()).filePath(QStringLiteral("log_invsum.ttx")));
                !o)
                ShowOutcome(o, kTitleWarning);
    } else {
        m_rows->setColumns({{QStringLiteral("Warehouse"), 70},
                            {QStringLiteral("Trn No"), 130},
                            {QStringLiteral("Type"), 50},
                            {QStringLiteral("Form/Source"), 80},
                            {QStringLiteral("Date"), 80},
                            {QStringLiteral("Code"), 80},
                            {QStringLiteral("Refference"), 80},
                            {QStringLiteral("Original"), 130},
                            {QStringLiteral("Sequence"), 50, true},
                            {QStringLiteral("Principal"), 80},
                            {QStringLiteral("Product"), 80},
                            {QStringLiteral("Product Name"), 200},
                            {QStringLiteral("Qty"), 50, true},
                            {QStringLiteral("Packaging"), 80},
                            {QStringLiteral("Remarks"), 50},
                            {QStringLiteral("Document"), 80},
                            {QStringLiteral("Expired Date"), 80}});
    }
    while (rs && rs->next())
        rows.push_back(gridRow(*rs, summary));
    QApplication::restoreOverrideCursor();
    // All rows are replaced at once, then the widths are applied to the columns just set.
    m_rows->setRows(std::move(rows));
    ApplyColumnWidths(rptControl, *m_rows);
    PushButton1->setEnabled(true);
}

// Static, so the callable from shownRows can call it without the window. trn_source is mapped to a
// name, trn_seq prints as a plain integer and trn_qty goes through FormatWhole.
QStringList frmViewServerLog::gridRow(RowSet& r, bool summary)
{
    auto t = [&r](const char* column) { return r.value(QLatin1String(column)).toString(); };
    const QString source = ServerLogSourceName(r.value(QStringLiteral("trn_source")).toInt());
    const QString date = DisplayText(r.value(QStringLiteral("trn_date")));
    if (summary)
        return {t("trn_doc_code"), t("trn_wh_code"), t("trn_no"), t("trn_type"), source, date,
                t("trn_code"),     t("trn_reff"),    t("trn_ori")};
    return {t("trn_wh_code"),
            t("trn_no"),
            t("trn_type"),
            source,
            date,
            t("trn_code"),
            t("trn_reff"),
            t("trn_ori"),
            QString::number(r.value(QStringLiteral("trn_seq")).toInt()),
            t("prd_princ_code"),
            t("trn_prd_code"),
            t("prd_name"),
            FormatWhole(r.value(QStringLiteral("trn_qty")).toDouble()),
            t("trn_pack"),
            t("trn_remarks_code"),
            t("trn_doc_code"),
            DisplayText(r.value(QStringLiteral("trn_expired")))};
}

// The text is upper-cased and captured by value, so the filter keeps the text as it was when the
// print started. An empty box returns an empty function.
std::function<bool(RowSet&)> frmViewServerLog::shownRows(bool summary) const
{
    const QString needle = txtFilter->text().toUpper();
    if (needle.isEmpty())
        return {};
    return [needle, summary](RowSet& r) {
        // Matching runs on the text as displayed, so for example the source name matches, not its
        // stored number.
        return LookupModel::haystackOf(gridRow(r, summary)).contains(needle);
    };
}

void frmViewServerLog::PrintServerLog()
{
    // Exactly the rows the list shows: the same statement, filter and order, and only the
    // rows holding the search box's text, which the heading names.
    const bool summary = chkSummary->isChecked();
    const Statement s = ServerLogStatement(query(summary));
    frmRptCrystal* viewer = frmRptCrystal::shared();
    QString period =
        DisplayText(dtPeriod1->date()) + QStringLiteral(" - ") + DisplayText(dtPeriod2->date());
    // The heading quotes the search text as typed, not upper-cased.
    if (!txtFilter->text().isEmpty())
        period += QStringLiteral(", rows holding \"%1\"").arg(txtFilter->text());
    // On a false return the shared viewer is not brought up. Only a successful preview shows it
    // maximized.
    if (!viewer->PreviewRpt(s.sql, s.values,
                            ReportFolder() + (summary ? QStringLiteral("/LogIvsum.rpt")
                                                      : QStringLiteral("/LogIv.rpt")),
                            DefaultReportContext(period), shownRows(summary)))
        return;
    viewer->showMaximized();
    viewer->activateWindow();
}

// Always uses the line query, whatever Summary says, and its row filter matches against the line
// columns.
void frmViewServerLog::PrintForm()
{
    // The lines of the documents shown, each document on a page of its own under its header.
    const Statement s = ServerLogStatement(query(false));
    // A new viewer is made for each press. It is parented to this window but shown as its own
    // window and deleted when closed. If the preview fails, it is deleted at once, never having
    // been shown.
    auto* viewer = new frmRptTrans(this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowFlag(Qt::Window);
    if (!viewer->PreviewRpt(s.sql, s.values, shownRows(false))) {
        delete viewer;
        return;
    }
    viewer->showMaximized();
    viewer->activateWindow();
}

void frmViewServerLog::chooseFile(StagedKind kind)
{
    // For DOP the name filter becomes "CSV (dop*.csv *.csv)", so the kind's own files come first
    // while any CSV stays selectable.
    const QString proposal =
        kind == StagedKind::Dop ? QStringLiteral("dop*.csv") : QStringLiteral("srl*.csv");
    cdg1->setNameFilter(QStringLiteral("CSV (%1 *.csv)").arg(proposal));
    // Clears the file picked last time. An empty path, as from a cancel, imports nothing.
    cdg1->selectFile(QString());
    if (const QString path = ChooseFile(cdg1); !path.isEmpty())
        ImportFile(kind, path);
}

void frmViewServerLog::ImportFile(StagedKind kind, const QString& path)
{
    // The import reports no progress, so the bar stays busy for the length of the call and is
    // hidden right after.
    prg->setRange(0, 0);
    prg->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const StagedImport done = ImportStagedFile(kind, path);
    QApplication::restoreOverrideCursor();
    prg->hide();
    // A failed import shows its outcome and leaves the grid as it was.
    if (!done.outcome) {
        ShowOutcome(done.outcome, kTitleWarning);
        return;
    }
    // %1 is the line count, %2 the document count, %3 the kind's name and %4 the documents joined
    // by commas. Any dropped lines follow after a blank line, one per line.
    QString text = QStringLiteral("Finish\n%1 lines of %2 %3 loaded: %4")
                       .arg(done.lines)
                       .arg(done.documents.size())
                       .arg(StagedName(kind), done.documents.join(QStringLiteral(", ")));
    if (!done.dropped.isEmpty())
        text += QStringLiteral("\n\n") + done.dropped.join(QLatin1Char('\n'));
    messages().show(kTitleInfo, text, MsgIcon::Information);
    // The pending list of the same kind replaces the grid, so the new documents show at once.
    RefreshStaged(kind);
}

void frmViewServerLog::RefreshStaged(StagedKind kind)
{
    PusRefreshTemp->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // These columns replace the log's, and a later Refresh sets its own back. The number column's
    // heading follows the kind.
    m_rows->setColumns(
        {{QStringLiteral("Seq"), 50, true},
         {QStringLiteral("WH Code"), 80},
         {kind == StagedKind::Dop ? QStringLiteral("DOP NO") : QStringLiteral("SRL NO"), 150},
         {QStringLiteral("Date"), 70},
         {QStringLiteral("DA Date"), 70},
         {QStringLiteral("Refference"), 150},
         {QStringLiteral("Status"), 80},
         {QStringLiteral("Tot Cust"), 50, true},
         {QStringLiteral("Tot CON"), 50, true}});
    const Statement s = StagedDocumentsStatement(kind);
    std::vector<QStringList> rows;
    std::optional<RowSet> rs = OpenRowSet(s.sql, s.values);
    // t dereferences rs without a check, so it is called only inside the loop, where rs holds an
    // open row set.
    auto t = [&rs](const char* column) { return rs->value(QLatin1String(column)).toString(); };
    while (rs && rs->next())
        rows.push_back({FormatWhole(double(rows.size() + 1)), t("trn_wh_code"), t("trn_no"),
                        dayText(rs->value(QStringLiteral("trn_date"))),
                        dayText(rs->value(QStringLiteral("trn_da_date"))), t("trn_reff"),
                        t("status"), FormatWhole(rs->value(QStringLiteral("tot_ro")).toDouble()),
                        FormatWhole(rs->value(QStringLiteral("tot_con")).toDouble())});
    QApplication::restoreOverrideCursor();
    m_rows->setRows(std::move(rows));
    ApplyColumnWidths(rptControl, *m_rows);
    PusRefreshTemp->setEnabled(true);
}

}  // namespace tovak
