#pragma once

#include <QDate>

#include "masters/masterentity.h"

namespace tovak {

// A supplier whose products the depot stocks, with links to tax identities, bank accounts
// and bank guarantees that the wider distribution system keeps.
class cMasterPrincipal : public MasterEntity {
public:
    QString Code, Name, Addr1, Addr2, City;
    qint16 Term = 0;  // payment term in days
    QString Zip, Email, Telp, Fax, Contact;
    // The linked record of the next link save.
    QString Tax_Code, Bank_Code, BG_NO;

    // Each adds the link of Code to the linked record, or refreshes its upd_ columns when
    // the pair is there already; in a transaction of its own.
    Outcome Rec_Save_Tax();
    Outcome Rec_Save_Bank();
    Outcome Rec_Save_BG();

    QString code() const override { return Code; }
    const MasterTable& table() const override;

protected:
    void readRow(const RowSet& row) override;
    void stage(StagedRecord& record) const override;
};

// The linked records, read only here.
class cMasterPrincipalTax : public MasterEntity {
public:
    QString Code, Number, Name, Addr1, Addr2, City, Zip, Serie;
    QDate Date_Tax;
    QString code() const override { return Code; }
    const MasterTable& table() const override;

protected:
    void readRow(const RowSet& row) override;
    void stage(StagedRecord&) const override {}
};

class cMasterPrincipalBank : public MasterEntity {
public:
    QString Code, Desc, NoACC;
    QString code() const override { return Code; }
    const MasterTable& table() const override;

protected:
    void readRow(const RowSet& row) override;
    void stage(StagedRecord&) const override {}
};

class cMasterPrincipalBG : public MasterEntity {
public:
    QString BGNo, Bank, PrincCode;
    double Amount = 0;
    QDate Exp_Date;
    QString code() const override { return BGNo; }
    const MasterTable& table() const override;

protected:
    void readRow(const RowSet& row) override;
    void stage(StagedRecord&) const override {}
};

// The queries of the three link lists of a principal, in the screen's columns.
Statement PrincipalTaxLinks(const QString& code);
Statement PrincipalBankLinks(const QString& code);
Statement PrincipalBGLinks(const QString& code);

}  // namespace tovak
