#pragma once

#include <QDate>

#include <optional>

#include "masters/masterentity.h"

namespace tovak {

// A registered customer: address and region, type and group, tax identity, delivery
// address and the shop's position.
class cMasterCustReg : public MasterEntity {
public:
    QString Code, Name, Addr1, Addr2, Zip, Telp, HP, Fax, Email, Cust_Type, Group, Contact,
        Tax_Code, NameRec, Addr1Rec, Addr2Rec, ZipRec, TelpRec;
    // Degrees as text; empty when the position is not known.
    QString Latitude, Longitude;
    // Read only, from v_cust_reg.
    QString Group_Name, Zip_Name, SubDC_Name, DC_Name, RG_Name;
    QString Zip_Name_R, SubDC_Name_R, DC_Name_R, RG_Name_R;
    QString Tax_No, Tax_Date, Tax_Name, Tax_Addr1, Tax_Addr2, Tax_City;
    qint16 TOP1 = 0, TOP2 = 0;
    double Range = 0;

    QString code() const override { return Code; }
    const MasterTable& table() const override;

protected:
    void readRow(const RowSet& row) override;
    void stage(StagedRecord& record) const override;
};

class cMasterCustType : public MasterEntity {
public:
    QString Code, Name;
    int TOP1 = 0, TOP2 = 0;
    double Range = 0;
    QString code() const override { return Code; }
    const MasterTable& table() const override;

protected:
    void readRow(const RowSet& row) override;
    void stage(StagedRecord&) const override {}
};

class cMasterCustGroup : public MasterEntity {
public:
    QString Code, Name, Desc;
    QString code() const override { return Code; }
    const MasterTable& table() const override;

protected:
    void readRow(const RowSet& row) override;
    void stage(StagedRecord&) const override {}
};

class cMasterCustTax : public MasterEntity {
public:
    QString Code, Name, Addr1, Addr2, City, Zip, Tax_NPWP;
    QDate Tax_Date;
    QString code() const override { return Code; }
    const MasterTable& table() const override;

protected:
    void readRow(const RowSet& row) override;
    void stage(StagedRecord&) const override {}
};

// A zip code with its sub-district, district and regency: found only when all four exist.
class cMasterZip : public MasterEntity {
public:
    QString Code, Name, SubDistric_Code, SubDistric_Name, Distric_Code, Distric_Name, Regency_Name;
    QString code() const override { return Code; }
    const MasterTable& table() const override;
    // "sub-district, district" as the screens show the region.
    QString Region() const { return SubDistric_Name + QStringLiteral(", ") + Distric_Name; }

protected:
    void readRow(const RowSet& row) override;
    void stage(StagedRecord&) const override {}
};

// A coordinate as typed: empty (not known) or degrees within the limit; nothing when it is
// neither.
std::optional<QString> CheckCoordinate(const QString& text, double limit);

// The accounts of a customer, in code order.
Statement CustomerBankList(const QString& code);

}  // namespace tovak
