#pragma once

#include <QDialog>
#include <QVariantList>

#include <functional>
#include <memory>

#include "data/database.h"

namespace Ui {
class frmBrowse;
}

class QAbstractButton;
class QTableView;
class QLineEdit;

namespace tovak {

class EditToolbar;
class LookupModel;
class LookupFilter;

// What the lookup browsers share: a caption bar, a filter box and the list. The focused
// row's first two columns are the choice (code and name); Enter (in the filter box: on the
// first row shown) or a double click chooses, F4 clears the filter, F6 closes (keeping the
// last focused row).
class BrowseDialog : public QDialog {
    Q_OBJECT
public:
    explicit BrowseDialog(QWidget* parent = nullptr);
    ~BrowseDialog() override;

    void setCaption(const QString& caption);
    QString caption() const;
    LookupModel* model() const { return m_model; }
    QTableView* grid() const;
    QLineEdit* filterBox() const;
    // Applies the model's column widths and focuses the first row.
    void showRows();
    // The row chosen when the browser closed; empty when none was.
    QString chosenCode() const { return m_code; }
    QString chosenName() const { return m_name; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void takeRow(int proxyRow);
    void focusFirstRow();
    void forgetChoice();

    std::unique_ptr<Ui::frmBrowse> m_ui;
    EditToolbar* m_toolbar = nullptr;
    LookupModel* m_model = nullptr;
    LookupFilter* m_filter = nullptr;
    QString m_code;
    QString m_name;
};

// The classic browser: runs the statement it is given when it is shown, under its title; an
// empty statement lists nothing.
class frmBrowseData : public BrowseDialog {
    Q_OBJECT
public:
    frmBrowseData(Statement statement, QString title, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    Statement m_statement;
    QString m_title;
    bool m_loaded = false;
};

// The newer browser: its caller fills it with one of the fill procedures.
class frmBrowseDataNew : public BrowseDialog {
    Q_OBJECT
public:
    explicit frmBrowseDataNew(QWidget* parent = nullptr);
};

// F1 in the box (or a click on the button beside it) opens a lookup for this box: open
// shows a browser modally and returns the code chosen. That code comes into this box, and
// only into it, with the focus; when nothing was chosen the box keeps what was typed.
void AttachLookup(QLineEdit* box, std::function<QString()> open, QAbstractButton* button = nullptr);
// The same with the classic browser, titled, on the statement the query gives at that
// moment (it may use what the box holds).
void AttachLookup(QLineEdit* box, const QString& title, std::function<Statement()> query,
                  QAbstractButton* button = nullptr);

// "Code" and "Description": the query's first two columns.
bool FillCodeList(const QString& sql, const QVariantList& values, BrowseDialog* browser);
// Products with their stock in the three package units.
bool FillStockProductList(const QString& sql, const QVariantList& values, BrowseDialog* browser);
// Products with their principal.
bool FillProductList(const QString& sql, const QVariantList& values, BrowseDialog* browser);

}  // namespace tovak
