#pragma once

#include <QDialog>

#include <memory>

#include "masters/simplemasters.h"
#include "masters/ui/mastereditscreen.h"
#include "masters/ui/masterlistscreen.h"

namespace Ui {
class frmSimpleMaster;
}

namespace tovak {

// What tells the four simple screens apart: names, captions and their one check box.
struct SimpleScreenDef {
    QString objectName{};  // "frmMstPackage"
    QString caption{};
    QString nameLabel{};
    QString descLabel{};
    KeyFilter codeFilter = KeyFilter::Text;
    bool emptyCodeAccepted = false;
    QString checkName{};  // "chk1", "chkDefault" or empty for none
    QString checkText{};
    bool checkAlwaysEnabled = false;
    const SimpleTableDef& (*table)() = nullptr;
    QString listObjectName{};
    QString listTitle{};
};

enum class SimpleMaster { Brand, Group, Package, Remarks };
const SimpleScreenDef& SimpleScreen(SimpleMaster which);

// The edit screen of a simple code table, built from its description.
class frmSimpleMaster : public MasterEditScreen {
    Q_OBJECT
public:
    explicit frmSimpleMaster(const SimpleScreenDef& def, QWidget* parent = nullptr);
    ~frmSimpleMaster() override;

protected:
    void fillFields() override;
    void copyFields() override;

private:
    std::unique_ptr<Ui::frmSimpleMaster> m_ui;
    const SimpleScreenDef& m_def;
    cSimpleMaster m_entity;
};

// The list screen of a simple code table.
MasterListScreen* NewSimpleList(SimpleMaster which, QWidget* parent = nullptr);

}  // namespace tovak
