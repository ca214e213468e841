#pragma once

#include <memory>

#include "masters/ui/mastereditscreen.h"
#include "masters/warehouse.h"

namespace Ui {
class frmMstWarehouse;
}

namespace tovak {

class MasterListScreen;

// The warehouse edit screen: buildings and vehicles, their company and their flags.
class frmMstWarehouse : public MasterEditScreen {
    Q_OBJECT
public:
    explicit frmMstWarehouse(QWidget* parent = nullptr);
    ~frmMstWarehouse() override;

protected:
    void fillFields() override;
    void copyFields() override;
    bool checkBeforeSave() override;

private:
    void verifyCompany();

    std::unique_ptr<Ui::frmMstWarehouse> m_ui;
    cMasterWarehouse m_entity;
};

// "Master Warehouse" on v_warehouse.
MasterListScreen* NewWarehouseList(QWidget* parent = nullptr);

}  // namespace tovak
