#pragma once

#include "data/outcome.h"
#include "masters/masterentity.h"

namespace tovak {

// An item the warehouses stock, with its three packages: one largest package holds Ctn1
// middle ones, one middle package Ctn2 smallest ones, and stock is kept in the smallest.
class cMasterProduct : public MasterEntity {
public:
    QString Code, Name, Princ_Code, Group_Code, Brand_Code;
    double Buffer = 0;
    QString Barcode, Pack1, Pack2, Pack3;
    double Ctn1 = 0, Ctn2 = 0;
    double Weight = 0, Length = 0, Width = 0, Height = 0;
    QString Code_ORI;
    bool Aktive = true;
    bool UpdateTrn = false;  // kept from the last row read
    qint16 Lock_Days = 0;
    // Read only, from v_product_find.
    QString Princ_Name, Group_Name, Brand_Name, Pack_Name1, Pack_Name2, Pack_Name3;

    // 1 when a row was read, 3 when there was none.
    int Rec_Get(const QString& condition, const QVariantList& values = {});

    QString code() const override { return Code; }
    const MasterTable& table() const override;

protected:
    void readRow(const RowSet& row) override;
    void stage(StagedRecord& record) const override;
    QString refusal() const override;
};

// The contents of the packages must be above 0: a content of 0 or below would turn an
// issue into nothing or into a receipt. Empty when they are.
QString ProductContentRefusal(double ctn1, double ctn2);

// Deletes a product that has no history. One with movements, balances, period balances or
// opname lines is refused (their rows would point at nothing); the text says which.
Outcome DeleteProduct(const QString& code);

}  // namespace tovak
