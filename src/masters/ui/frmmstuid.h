#pragma once

#include <memory>

#include "masters/ui/mastereditscreen.h"
#include "masters/useraccount.h"

namespace Ui {
class frmMstUID;
}

namespace tovak {

class MasterListScreen;

// The account screen. Stored passwords are never shown: for an existing account the two
// password boxes start empty, and empty boxes on save keep the password.
class frmMstUID : public MasterEditScreen {
    Q_OBJECT
public:
    explicit frmMstUID(QWidget* parent = nullptr);
    ~frmMstUID() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void fillFields() override;
    void copyFields() override;
    bool checkBeforeSave() override;
    void deleteRow() override;
    bool deletes() const override { return true; }
    void rowOpened(bool found) override;
    void stateChanged(bool enable) override;

private:
    bool confirmMatches();

    std::unique_ptr<Ui::frmMstUID> m_ui;
    cMasterUID m_entity;
};

// "Master User Account": every account, for administrators.
MasterListScreen* NewUserList(QWidget* parent = nullptr);

}  // namespace tovak
