#pragma once

#include <QWidget>

#include <memory>

#include "inventory/stockline.h"
#include "inventory/trninv.h"

namespace Ui {
class frmEntryStock;
}

namespace tovak {

class EditToolbar;
class LookupModel;

// "Form Entry Stock": every stock document, header first, then its lines, each line saved
// the moment it is entered.
class frmEntryStock : public QWidget {
    Q_OBJECT
public:
    explicit frmEntryStock(QWidget* parent = nullptr);
    ~frmEntryStock() override;

    // A new document: lineEntry false enables the header and shows the number.
    void PrepareObj(bool lineEntry, bool first);
    void FillCombo();
    void ShowTrnNumber();
    void ShowRptControl();
    bool ValidateField();
    // Saves the line in the boxes, asking first unless told not to (Process All on the
    // transaction list); true when it was saved.
    enum class Confirm { Ask, DontAsk };
    bool SaveTransaction(Confirm confirm = Confirm::Ask);
    void Preview();

    int lineCount() const { return m_lineCount; }
    bool updateNumber() const { return m_updateNumber; }
    QString warehouse() const;

    // A "TRAN" document: the number of the document being reversed.
    QString transitNumber() const;
    // Enters one line of that document again, reversed, as the user would: product, Enter,
    // package, quantity, remark, Enter. True when the line was saved (and marked).
    bool EnterTransitLine(int seq, const QString& product, const QString& package, double qty,
                          const QString& remark, const QDate& expiry,
                          Confirm confirm = Confirm::Ask);
    void closeLineEntry();
    // A "TRAN" document's lines are being entered from the transaction list.
    bool transitMode() const { return m_transitMode; }

private:
    void buildLayout();
    void connectBehaviour();
    // What the boxes do: Enter in each, a choice in each list, F1 on each lookup.
    void documentEntered();
    void documentChosen();
    void warehouseEntered();
    void warehouseChosen();
    void sourceChosen();
    QString lookUpCode();
    void productTyped();
    void quantityLeft();
    void quantityEntered();
    QString lookUpPendingDocument();
    void extNumberEntered();
    QString lookUpReversedDocument();
    void reffEntered();
    void checkCode();
    void checkProduct();
    void showStock();
    // The stock-card balance of the product in the warehouse the line takes from, shown in
    // the stock line; false, with the reason shown, when it could not be read.
    bool readBalance(const QString& product);
    void MsgStockNE(const QString& warehouse);
    void onCommand(int id);
    void updateCommands();
    void setHeaderEnabled(bool enabled);
    void openTransit();
    // The DOP or SRL of "Ext No:" taken over on its screen into this document.
    void openTakeOver();
    const StockDocumentKind* document() const;
    // The header as the screen holds it, for the rules of the core.
    StockHeader header() const;
    StockSource source() const;
    // The list F1 opens on the code box, and its title.
    Statement codeLookup(QString* title) const;
    Statement productLookup() const;

    std::unique_ptr<Ui::frmEntryStock> m_ui;
    EditToolbar* m_toolbar = nullptr;
    LookupModel* m_rows = nullptr;

    int m_lineCount = 0;
    bool m_updateNumber = true;
    bool m_codeVerified = false;
    bool m_productVerified = false;
    QDate m_expiry;                       // of the line being entered; invalid: none
    QString m_authorisedBy;               // the super user who allowed that expiry
    bool m_unregisteredCustomer = false;  // the clerk took a code that is not registered
    // The header of the document a "TRAN" document reverses, put back after Confirm.
    struct TransitOrigin {
        QString docCode, warehouse, type;
        int source = 0;
        QString code, reff, ori;
    };
    TransitOrigin m_origin;
    ReversedLine m_reverses;  // of the line being saved
    bool m_transitMode = false;
    QString m_ownCompany;
    QString m_otherCompany;
    double m_balance = 0;  // the stock-card balance last shown
    QString m_balanceWarehouse;
    StockProduct m_product;  // the product checked last
};

}  // namespace tovak
