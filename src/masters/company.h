#pragma once

#include <QDate>

#include "masters/masterentity.h"

namespace tovak {

// A company of the distribution network; the one default company is the depot this
// installation works for.
class cMasterCompany : public MasterEntity {
public:
    bool Status = false;  // head office
    QString Code;
    QString ID;  // depot code, at most three characters
    bool Default = false;
    QString Name, Addr1, Addr2, City, Zip, Telp, Fax, Email;
    bool Tax_Sales = false;
    QString Tax_Serie, Tax_NPWP, Tax_NPPKP;
    QDate Tax_Date;
    QString Tax_Name, Tax_Addr1, Tax_Addr2, Tax_City, Tax_Zip;
    QString Manager_Mrkt, Manager_Acc;

    QString code() const override { return Code; }
    const MasterTable& table() const override;

protected:
    void readRow(const RowSet& row) override;
    void stage(StagedRecord& record) const override;
    // A default company takes the flag from every other one in the same transaction.
    QList<Statement> beforeSave() const override;
};

// The run-wide company object, filled by whichever reader last called its Rec_Get.
cMasterCompany& gCompany();

// "Head Office", "Depo" or "Unsetting": how the main window names this installation.
QString CompanyType();

// The statements that give a default flag to one row only: a lock that makes two
// computers saving defaults at once wait for each other, then the flag off everywhere.
QList<Statement> ClearDefaultFlag(const QString& table, const QString& flagColumn);

}  // namespace tovak
