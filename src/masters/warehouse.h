#pragma once

#include "masters/masterentity.h"

namespace tovak {

// A place that holds stock: a building of a depot or a vehicle on the road.
class cMasterWarehouse : public MasterEntity {
public:
    QString Code;
    QString Name;
    qint16 Spaces = 0;
    bool Tipe = true;     // building; false for a vehicle
    bool Status = false;  // not active
    bool Default = false;
    bool Secondary = false;
    QString Distric;  // the owning company's code
    QString Seq_NO;
    QString Pol_NO;
    bool STIO = false;

    QString code() const override { return Code; }
    const MasterTable& table() const override;

protected:
    void readRow(const RowSet& row) override;
    void stage(StagedRecord& record) const override;
    // The default warehouse takes the flag from every other one in the same transaction.
    QList<Statement> beforeSave() const override;
};

}  // namespace tovak
