#pragma once

#include <memory>

#include "masters/product.h"
#include "masters/ui/mastereditscreen.h"

namespace Ui {
class frmMstProduk;
}

class QLabel;

namespace tovak {

class MasterListScreen;

// The product edit screen: the product on its first page, its three packages, their
// contents and its measures on the second.
class frmMstProduk : public MasterEditScreen {
    Q_OBJECT
public:
    explicit frmMstProduk(QWidget* parent = nullptr);
    ~frmMstProduk() override;

    // The smallest units in one largest package, beside the contents.
    void ShowPcs();
    // F3: asks, then deletes the product unless it has history; the screen stays as it was.
    void DeleteData();

protected:
    void fillFields() override;
    void copyFields() override;
    bool checkBeforeSave() override;
    void clearFields() override;
    void deleteRow() override { DeleteData(); }
    bool deletes() const override { return true; }

private:
    void FillCombo();
    void setUpPackage(QLineEdit* box, QLabel* name);
    void rewriteRelations();
    // The names of the principal, group and brand the lists show.
    void showRelationNames();

    std::unique_ptr<Ui::frmMstProduk> m_ui;
    cMasterProduct m_entity;
};

// "Master Product Item": every product in fourteen columns.
MasterListScreen* NewProductList(QWidget* parent = nullptr);

}  // namespace tovak
