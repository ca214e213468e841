#pragma once

#include <QDate>
#include <QDialog>

class QLabel;
class QLineEdit;

namespace tovak {

// "Expire Date": the expiry date of a product received on a "PDR" document.
class frmEntryDate : public QDialog {
    Q_OBJECT
public:
    // The boxes start on the system date; the caption bar names the product.
    frmEntryDate(const QString& item, const QDate& systemDate, QWidget* parent = nullptr);
    // The date of the boxes when the dialog was left; invalid when they held no date.
    QDate expiry() const { return m_expiry; }

private:
    void leave();

    QLabel* capItem;
    QLineEdit* txtDate;
    QLineEdit* txtMonth;
    QLineEdit* txtYear;
    QDate m_expiry;
};

}  // namespace tovak
