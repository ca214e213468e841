#pragma once

#include "masters/masterentity.h"

namespace tovak {

// The four small code tables: a code, a name, a description and, for groups and
// remarks, one flag.
struct SimpleTableDef {
    QString table{};
    QString prefix{};  // column prefix: "pbr", "pgr", "pack", "remarks"
    QString flag{};    // the flag column, or empty
    QString listQuery{};
};

class cSimpleMaster : public MasterEntity {
public:
    explicit cSimpleMaster(const SimpleTableDef& def);

    QString Code;
    QString Name;
    QString Desc;
    bool Flag = false;  // groups: Status ("Not Aktif"); remarks: Default

    const SimpleTableDef& def() const { return *m_def; }
    QString code() const override { return Code; }
    const MasterTable& table() const override { return m_table; }

protected:
    void readRow(const RowSet& row) override;
    void stage(StagedRecord& record) const override;

private:
    const SimpleTableDef* m_def;
    MasterTable m_table;
};

const SimpleTableDef& BrandTable();
const SimpleTableDef& GroupTable();
const SimpleTableDef& PackageTable();
const SimpleTableDef& RemarksTable();

class cMasterProductBrand : public cSimpleMaster {
public:
    cMasterProductBrand() : cSimpleMaster(BrandTable()) {}
};

class cMasterProductGroup : public cSimpleMaster {
public:
    cMasterProductGroup() : cSimpleMaster(GroupTable()) {}
    bool& Status() { return Flag; }
};

class cMasterPackage : public cSimpleMaster {
public:
    cMasterPackage() : cSimpleMaster(PackageTable()) {}
};

class cMasterRemarks : public cSimpleMaster {
public:
    cMasterRemarks() : cSimpleMaster(RemarksTable()) {}
    bool& Default() { return Flag; }
};

}  // namespace tovak
