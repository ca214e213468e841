#pragma once

#include <memory>

#include "masters/company.h"
#include "masters/ui/mastereditscreen.h"

namespace Ui {
class frmMstCompany;
}

namespace tovak {

class MasterListScreen;

// The company edit screen: a sizeable window with the company, its tax data and its
// managers.
class frmMstCompany : public MasterEditScreen {
    Q_OBJECT
public:
    explicit frmMstCompany(QWidget* parent = nullptr);
    ~frmMstCompany() override;

    // "Depo Code not verified!!" when the depot code is empty.
    bool ValidateField();

protected:
    void fillFields() override;
    void copyFields() override;
    bool checkBeforeSave() override { return ValidateField(); }
    void rowOpened(bool found) override;

private:
    std::unique_ptr<Ui::frmMstCompany> m_ui;
    cMasterCompany m_entity;
};

// "Master Company": the companies, for super users.
MasterListScreen* NewCompanyList(QWidget* parent = nullptr);

}  // namespace tovak
