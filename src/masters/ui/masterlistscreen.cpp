/*
 * Shows one master table as a filterable list inside the main window and opens its edit screen,
 * all driven by a ListScreenDef handed in at construction. The query rows go into a LookupModel,
 * which sits behind a LookupFilter that narrows rows to the text typed in the filter box. The grid
 * always shows the filter model, so row numbers from the grid are rows of the filter, not of the
 * model. Refresh, double click, Enter, Update, Preview and Close are all wired in the constructor,
 * and the list is loaded once at its end.
 */
#include "masterlistscreen.h"

#include <QDialog>
#include <QHeaderView>
#include <QMenu>

#include "data/database.h"
#include "data/ui/gridprint.h"
#include "data/ui/inputhelpers.h"
#include "data/ui/lookupmodel.h"
#include "masters/ui/mastereditscreen.h"
#include "shared/messages.h"
#include "shared/session.h"
#include "ui_masterlistscreen.h"

namespace tovak {

MasterListScreen::MasterListScreen(ListScreenDef def, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::MasterListScreen>()), m_def(std::move(def))
{
    m_ui->setupUi(this);
    setObjectName(m_def.objectName);
    // The screen is deleted when it closes, so nothing outside may keep its pointer past
    // CloseScreen.
    setAttribute(Qt::WA_DeleteOnClose);
    m_ui->captionTitle->setText(m_def.title);

    m_model = new LookupModel(this);
    m_filter = new LookupFilter(this);
    // The grid shows the filter, never the model directly; openRow relies on this to read the key
    // from the visible row.
    m_filter->setSourceModel(m_model);
    QTableView* grid = m_ui->rptControl;
    grid->setModel(m_filter);
    CompactRows(grid);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setHighlightSections(false);

    AttachKeyFilter(m_ui->txtFilter, KeyFilter::Text);
    FocusColour(m_ui->txtFilter);
    // Every keystroke in the filter box narrows the list at once; no Refresh is needed to filter.
    connect(m_ui->txtFilter, &QLineEdit::textChanged, m_filter, &LookupFilter::setNeedle);
    connect(m_ui->cmdRefresh, &QPushButton::clicked, this, &MasterListScreen::RefreshData);
    connect(m_ui->cmdUpdate, &QPushButton::clicked, this, [this] {
        // Update opens the editor with an empty code, which openEditor takes as a new record
        // rather than an existing one.
        if (mayChange())
            openEditor({});
    });
    connect(grid, &QTableView::doubleClicked, this, &MasterListScreen::openRow);
    // Enter on a row does what a double click does.
    EnterRuns(grid, [this, grid] {
        if (grid->currentIndex().isValid())
            openRow(grid->currentIndex());
    });
    connect(m_ui->cmdClose, &QPushButton::clicked, this, [this] { CloseScreen(this); });

    m_previewMenu = new QMenu(this);
    m_previewMenu->setObjectName(QStringLiteral("mnuPreview"));
    // Opened from the keyboard, the menu starts on its first item.
    connect(m_previewMenu, &QMenu::aboutToShow, this, [this] {
        if (!m_previewMenu->actions().isEmpty())
            m_previewMenu->setActiveAction(m_previewMenu->actions().first());
    });
    // Both menu entries preview what the filter currently shows under the screen's title; the last
    // argument is false for a plain preview and true for the setup variant.
    m_previewMenu->addAction(QStringLiteral("Preview"), this,
                             [this] { PreviewGrid(this, m_filter, m_def.title, false); });
    m_previewMenu->addAction(m_def.setupPreviewCaption, this,
                             [this] { PreviewGrid(this, m_filter, m_def.title, true); });
    connect(m_ui->cmdPreview, &QPushButton::clicked, this, [this] {
        QPushButton* b = m_ui->cmdPreview;
        // The menu drops down from the button's bottom left corner, mapped to screen coordinates.
        m_previewMenu->popup(b->mapToGlobal(QPoint(0, b->height())));
    });

    // Loading last means the model, filter and header are all in place before the first rows
    // arrive.
    RefreshData();
}

MasterListScreen::~MasterListScreen() = default;

QTableView* MasterListScreen::grid() const
{
    return m_ui->rptControl;
}

void MasterListScreen::RefreshData()
{
    auto rows = OpenRowSet(m_def.query);
    // A failed query leaves an empty list rather than stale rows.
    if (!rows) {
        m_model->clear();
        return;
    }
    QHeaderView* header = m_ui->rptControl->horizontalHeader();
    if (m_def.row) {
        // Each row's texts are made when it is first shown: tens of thousands of products
        // open at once.
        m_model->setColumns(m_def.columns);
        // The lambda keeps its own copy of the row set, so it outlives this call; each row is
        // reached by seeking to it, and the maker is given a running number starting at 1, so grid
        // row 0 is number 1.
        m_model->setRows(rows->size(), [rows = *rows, make = m_def.row](int row) mutable {
            rows.seek(row);
            return make(rows, row + 1);
        });
        // Columns of a custom list take their fixed widths in pixels from the definition, in the
        // same order as the columns.
        for (int i = 0; i < m_def.columns.size(); ++i)
            header->resizeSection(i, m_def.columns[i].width);
        return;
    }
    // Without a row maker the query's own columns and aliases become the headings.
    m_model->load(*rows);
    header->resizeSections(QHeaderView::ResizeToContents);
    for (int i = 0; i < header->count(); ++i)
        header->resizeSection(i, qBound(70, header->sectionSize(i) + 16, 320));
}

bool MasterListScreen::mayChange() const
{
    // Lists that are not marked admin-only open for anyone; the others only for a session whose
    // user is an administrator.
    if (!m_def.adminOnly || session().gIsAdmin)
        return true;
    // A clerk is told why nothing opens.
    messages().show(kTitleWarning, QStringLiteral("Only Super User can access this module!!"),
                    MsgIcon::Information);
    return false;
}

void MasterListScreen::openRow(const QModelIndex& index)
{
    if (mayChange())
        openEditor(m_filter->index(index.row(), m_def.keyColumn).data().toString());
}

void MasterListScreen::openEditor(const QString& code)
{
    // A list without an editor factory opens nothing on Update, double click or Enter.
    if (!m_def.editor)
        return;
    // The editor is owned here and destroyed as soon as its modal exec returns.
    std::unique_ptr<MasterEditScreen> editor(m_def.editor(this));
    // An empty code opens the editor without a record to start from.
    if (!code.isEmpty())
        editor->startWith(code);
    editor->exec();
}

}  // namespace tovak
