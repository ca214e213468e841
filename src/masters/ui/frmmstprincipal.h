#pragma once

#include <memory>

#include "masters/principal.h"
#include "masters/ui/mastereditscreen.h"

namespace Ui {
class frmMstPrincipal;
}

class QLabel;
class QPushButton;
class QTableView;

namespace tovak {

class LookupModel;
class MasterListScreen;

// The principal edit screen: the principal on its first page, and on three more pages the
// links to its tax identities, bank accounts and bank guarantees, each added at once.
class frmMstPrincipal : public MasterEditScreen {
    Q_OBJECT
public:
    explicit frmMstPrincipal(QWidget* parent = nullptr);
    ~frmMstPrincipal() override;

    // The three link lists for the code in the code box.
    void RefreshLinks();

protected:
    void fillFields() override;
    void copyFields() override;
    bool checkBeforeSave() override;
    void clearFields() override;
    void rowOpened(bool found) override;

private:
    // One link page: its box, the two captions of the record it names, Add and the list.
    struct LinkPage {
        QLineEdit* box;
        QLabel* first;
        QLabel* second;
        QTableView* grid;
        LookupModel* model;
        Statement (*links)(const QString& code);
    };
    void setUpLinkPage(LinkPage& page, QPushButton* add, const QString& lookupTitle,
                       const QString& lookupQuery, std::function<void(LinkPage&)> verify,
                       std::function<Outcome()> save);
    void refresh(LinkPage& page);

    std::unique_ptr<Ui::frmMstPrincipal> m_ui;
    cMasterPrincipal m_entity;
    LinkPage m_tax{};
    LinkPage m_bank{};
    LinkPage m_bg{};
};

// "Master Principal".
MasterListScreen* NewPrincipalList(QWidget* parent = nullptr);

}  // namespace tovak
