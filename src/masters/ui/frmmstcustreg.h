#pragma once

#include <memory>

#include "masters/custreg.h"
#include "masters/ui/mastereditscreen.h"

namespace Ui {
class frmMstCustReg;
}

class QLabel;

namespace tovak {

class LookupModel;
class MasterListScreen;

// The customer registration screen: the customer, its tax identity and delivery address,
// its bank accounts (read only) and its shop's position, on five pages.
class frmMstCustReg : public MasterEditScreen {
    Q_OBJECT
public:
    explicit frmMstCustReg(QWidget* parent = nullptr);
    ~frmMstCustReg() override;

protected:
    void fillFields() override;
    void copyFields() override;
    bool checkBeforeSave() override;
    void clearFields() override;
    void rowOpened(bool found) override;

private:
    // A box that names a record of another table on Enter, emptying its captions on change.
    void verifiedBox(QLineEdit* box, QList<QLabel*> captions, std::function<bool()> verify,
                     const QString& notFound);
    bool showZip(const QString& code, QLabel* name, QLabel* region, QLabel* regency);
    void fillTypes();
    // "&Shop Maps ( Need Internet Connection )": the map page of the shop, then its window.
    void showMap();
    void refreshBanks();

    std::unique_ptr<Ui::frmMstCustReg> m_ui;
    cMasterCustReg m_entity;
    LookupModel* m_banks = nullptr;
    LookupModel* m_subRoutes = nullptr;
};

// "Master Customer Registration".
MasterListScreen* NewCustRegList(QWidget* parent = nullptr);

}  // namespace tovak
