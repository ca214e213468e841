/*
 * A modal pick list: a filter box sits over a table that shows a LookupModel through a
 * LookupFilter proxy, and the dialog returns the code and name of the chosen row. Every way of
 * choosing (moving in the list, Enter, double-click, focus entering the list) goes through
 * takeRow, which maps a visible row to the model's row. Showing the dialog or changing the filter
 * forgets the earlier choice. frmBrowseData runs a stored statement on its first show, the Fill
 * functions load a browser from a query with fixed columns, and AttachLookup makes F1 or a button
 * on a line edit open a browser and copy the chosen code back.
 */
#include "frmbrowse.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "data/database.h"
#include "data/formatting.h"
#include "data/ui/inputhelpers.h"
#include "data/ui/lookupmodel.h"
#include "shared/ui/edittoolbar.h"
#include "ui_frmbrowse.h"

namespace tovak {

BrowseDialog::BrowseDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmBrowse>())
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The cast requires the form's top layout to be a QVBoxLayout; the toolbar goes above
    // everything else in it.
    m_toolbar = new EditToolbar(this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_toolbar);
    // Only Clear and Exit have a meaning in a pick list, so the remaining commands are switched
    // off.
    for (int id : {EditToolbar::Confirm, EditToolbar::Delete, EditToolbar::Preview})
        m_toolbar->setCommandEnabled(id, false);
    connect(m_toolbar, &EditToolbar::command, this, [this](int id) {
        if (id == EditToolbar::Clear)
            m_ui->txtFilter->clear();
        else if (id == EditToolbar::Exit)
            reject();
    });

    m_model = new LookupModel(this);
    m_filter = new LookupFilter(this);
    // The view shows the proxy, so its rows are proxy rows and must be mapped before the model is
    // read.
    m_filter->setSourceModel(m_model);
    m_ui->rptControl->setModel(m_filter);
    CompactRows(m_ui->rptControl);
    // Both widgets send their events to eventFilter, which handles Down, focus and Enter.
    m_ui->rptControl->installEventFilter(this);
    m_ui->txtFilter->installEventFilter(this);

    // One Enter chooses: the row shown first (or the one moved to) is taken from the filter.
    SetupBox(m_ui->txtFilter, KeyFilter::Text, [this] {
        // Enter in the box with no row shown does nothing, and the dialog stays open.
        const QModelIndex current = m_ui->rptControl->currentIndex();
        if (!current.isValid())
            return;
        takeRow(current.row());
        accept();
    });
    // A new filter starts the choice anew on the first row shown: the choice is always a
    // row the user can see.
    connect(m_ui->txtFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter->setNeedle(text);
        forgetChoice();
        // The first row is made current while the box still has focus, so this move does not
        // choose it.
        focusFirstRow();
    });
    // Only the user's own moves in the list choose; the row the list opens on does not.
    connect(m_ui->rptControl->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && m_ui->rptControl->hasFocus())
                    takeRow(current.row());
            });
    connect(m_ui->rptControl, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        takeRow(index.row());
        accept();
    });
}

BrowseDialog::~BrowseDialog() = default;

void BrowseDialog::setCaption(const QString& caption)
{
    m_ui->capTitle->setText(caption);
}

QString BrowseDialog::caption() const
{
    return m_ui->capTitle->text();
}

QTableView* BrowseDialog::grid() const
{
    return m_ui->rptControl;
}

QLineEdit* BrowseDialog::filterBox() const
{
    return m_ui->txtFilter;
}

void BrowseDialog::showRows()
{
    QHeaderView* header = m_ui->rptControl->horizontalHeader();
    const QList<LookupModel::Column>& columns = m_model->columns();
    const int unit = fontMetrics().averageCharWidth();
    const QFontMetrics metrics = m_ui->rptControl->fontMetrics();
    // Only the first 200 rows are measured, which bounds the cost of sizing a long list.
    const int rows = std::min(m_model->rowCount(), 200);
    for (int i = 0; i < columns.size(); ++i) {
        // The name or description takes the room that is left; codes keep the width their
        // text needs, so a document number is never cut for a reference beside it.
        header->setSectionResizeMode(i, i == 1 ? QHeaderView::Stretch : QHeaderView::Interactive);
        // Widths are given in the list's own units: about one character each ten.
        int width = columns[i].width > 0 ? columns[i].width * unit / 5 : 16 * unit;
        // A column is never narrower than its caption or its widest measured text, plus three
        // characters of margin.
        width = std::max(width, metrics.horizontalAdvance(columns[i].caption) + 3 * unit);
        for (int r = 0; r < rows; ++r)
            width =
                std::max(width, metrics.horizontalAdvance(m_model->index(r, i).data().toString()) +
                                    3 * unit);
        header->resizeSection(i, width);
    }
    // A single column fills the list; with more than one, column 1 is the one that stretches.
    header->setStretchLastSection(columns.size() == 1);
    focusFirstRow();
}

void BrowseDialog::focusFirstRow()
{
    if (m_filter->rowCount() > 0)
        m_ui->rptControl->setCurrentIndex(m_filter->index(0, 0));
}

void BrowseDialog::forgetChoice()
{
    m_code.clear();
    m_name.clear();
}

void BrowseDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Closed at once, the browser chooses nothing and the box keeps what was typed.
    forgetChoice();
    // Focus starts in the box, so typing filters at once.
    m_ui->txtFilter->setFocus();
}

bool BrowseDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Down in the box moves focus into the list and is consumed there, so the box never sees it.
    if (watched == m_ui->txtFilter && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        m_ui->rptControl->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == m_ui->rptControl) {
        // Focus entering the list takes its current row, so reaching the list by Down or Tab
        // chooses the row already highlighted.
        if (event->type() == QEvent::FocusIn && m_ui->rptControl->currentIndex().isValid())
            takeRow(m_ui->rptControl->currentIndex().row());
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter chooses the row it is on, whether or not the list saw its focus come.
                if (m_ui->rptControl->currentIndex().isValid())
                    takeRow(m_ui->rptControl->currentIndex().row());
                // With no current row the dialog still closes as accepted and keeps whatever
                // choice was taken before.
                accept();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void BrowseDialog::takeRow(int proxyRow)
{
    // The proxy row is mapped to the model row: with the filter showing model rows 4 and 9,
    // proxyRow 1 reads row 9.
    const int row = m_filter->mapToSource(m_filter->index(proxyRow, 0)).row();
    m_code = m_model->text(row, 0);
    m_name = m_model->text(row, 1);
}

frmBrowseData::frmBrowseData(Statement statement, QString title, QWidget* parent)
    : BrowseDialog(parent), m_statement(std::move(statement)), m_title(std::move(title))
{
    setObjectName(QStringLiteral("frmBrowseData"));
}

void frmBrowseData::showEvent(QShowEvent* event)
{
    BrowseDialog::showEvent(event);
    setCaption(m_title);
    // Rows load once per dialog and a second show keeps them. An empty statement leaves the list
    // empty, and because m_loaded is set before the query runs, a failed query is not retried on a
    // later show.
    if (m_loaded || m_statement.sql.isEmpty())
        return;
    m_loaded = true;
    if (auto rows = OpenRowSet(m_statement.sql, m_statement.values)) {
        model()->load(*rows);
        showRows();
    }
}

frmBrowseDataNew::frmBrowseDataNew(QWidget* parent) : BrowseDialog(parent)
{
    setObjectName(QStringLiteral("frmBrowseDataNew"));
}

namespace {

class LookupKey : public QObject {
public:
    LookupKey(QObject* parent, std::function<void()> run) : QObject(parent), m_run(std::move(run))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only F1 is consumed; every other event goes on to the box.
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
            return false;
        m_run();
        return true;
    }

private:
    std::function<void()> m_run;
};

}  // namespace

void AttachLookup(QLineEdit* box, std::function<QString()> open, QAbstractButton* button)
{
    auto run = [box, open = std::move(open)] {
        // A disabled box opens nothing. The check is repeated after open returns, and if the box
        // is disabled by then, its text and focus are left alone.
        if (!box->isEnabled())
            return;
        const QString code = open();
        if (!box->isEnabled())
            return;
        // An empty code, as when the browser closes without a choice, keeps what was typed.
        if (!code.isEmpty())
            box->setText(code);
        box->setFocus();
    };
    // The filter is a child of the box and is deleted with it; the button connection uses the box
    // as its context, so it ends with the box as well.
    box->installEventFilter(new LookupKey(box, run));
    if (button)
        QObject::connect(button, &QAbstractButton::clicked, box, run);
}

void AttachLookup(QLineEdit* box, const QString& title, std::function<Statement()> query,
                  QAbstractButton* button)
{
    AttachLookup(
        box,
        [box, title, query = std::move(query)] {
            // query() runs at every open, so its values are taken from the screen at that moment.
            // The browser is parented to the box's window, lives only for this call, and its code
            // is read after exec returns.
            frmBrowseData browser(query(), title, box->window());
            browser.exec();
            return browser.chosenCode();
        },
        button);
}

namespace {

// Reads the query's rows into the browser, one text list per row; the named columns are
// looked up once, not per row.
template <typename MakeRow>
bool fill(const QString& sql, const QVariantList& values, BrowseDialog* browser,
          const QList<LookupModel::Column>& columns, const QStringList& fields, MakeRow makeRow)
{
    // Columns are set before the query runs, so a failed query still leaves the headers in place.
    browser->model()->setColumns(columns);
    auto rows = OpenRowSet(sql, values);
    if (!rows)
        return false;
    QList<int> at;
    for (const QString& f : fields)
        at << (rows->indexOf(f) >= 0 ? rows->indexOf(f) : at.size());
    std::vector<QStringList> out;
    out.reserve(static_cast<size_t>(rows->size()));
    while (rows->next())
        out.push_back(makeRow(*rows, at));
    browser->model()->setRows(std::move(out));
    browser->showRows();
    return true;
}

}  // namespace

bool FillCodeList(const QString& sql, const QVariantList& values, BrowseDialog* browser)
{
    return fill(sql, values, browser,
                {{QStringLiteral("Code"), 50, false}, {QStringLiteral("Description"), 120, false}},
                {}, [](RowSet& r, const QList<int>&) {
                    // Code lists read the first two result columns by position and ignore field
                    // names.
                    return QStringList{r.value(0).toString(), r.value(1).toString()};
                });
}

bool FillStockProductList(const QString& sql, const QVariantList& values, BrowseDialog* browser)
{
    return fill(
        sql, values, browser,
        {{QStringLiteral("Code"), 50, false},
         {QStringLiteral("Description"), 150, false},
         {QStringLiteral("Principal"), 50, false},
         {QStringLiteral("Qty"), 80, true}},
        {QStringLiteral("prd_code"), QStringLiteral("prd_name"), QStringLiteral("prd_princ_code"),
         QStringLiteral("bal_qty"), QStringLiteral("prd_ctn1"), QStringLiteral("prd_ctn2")},
        [](RowSet& r, const QList<int>& at) {
            // A NULL pack factor converts to 0 before it reaches FormatPackQty.
            double ctn1 = r.value(at[4]).toDouble();
            double ctn2 = r.value(at[5]).toDouble();
            return QStringList{r.value(at[0]).toString(), r.value(at[1]).toString(),
                               r.value(at[2]).toString(),
                               FormatPackQty(r.value(at[3]).toDouble(), ctn1, ctn2)};
        });
}

bool FillProductList(const QString& sql, const QVariantList& values, BrowseDialog* browser)
{
    return fill(
        sql, values, browser,
        {{QStringLiteral("Code"), 50, false},
         {QStringLiteral("Description"), 120, false},
         {QStringLiteral("Principal"), 80, false}},
        {QStringLiteral("prd_code"), QStringLiteral("prd_name"), QStringLiteral("prd_princ_code")},
        [](RowSet& r, const QList<int>& at) {
            return QStringList{r.value(at[0]).toString(), r.value(at[1]).toString(),
                               r.value(at[2]).toString()};
        });
}

}  // namespace tovak
