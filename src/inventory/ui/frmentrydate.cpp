/*
 * A fixed dialog that asks for a product's expiry date in three boxes, day, month and year, filled
 * at the start with the system date. Confirm and Exit both accept the dialog through leave, which
 * joins the boxes into m_expiry. A date that joins to ZeroDate is kept as an invalid QDate,
 * meaning none.
 */
#include "frmentrydate.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "data/formatting.h"
#include "data/ui/inputhelpers.h"
#include "shared/ui/edittoolbar.h"

namespace tovak {

frmEntryDate::frmEntryDate(const QString& item, const QDate& systemDate, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEntryDate"));
    setWindowTitle(QStringLiteral("Expire Date"));
    MakeFixedDialog(this);
    auto* toolbar = new EditToolbar(this);
    // Only the confirm and exit commands stay visible to the user; the handler below ignores any
    // other command id.
    for (const int off : {EditToolbar::Delete, EditToolbar::Clear, EditToolbar::Preview})
        toolbar->commandAction(off)->setVisible(false);
    connect(toolbar, &EditToolbar::command, this, [this](int id) {
        if (id == EditToolbar::Confirm || id == EditToolbar::Exit)
            leave();
    });

    capItem = new QLabel(item, this);
    capItem->setObjectName(QStringLiteral("capItem"));
    capItem->setStyleSheet(QStringLiteral("background: #1f3c88; color: white; padding: 3px"));
    auto box = [this](const char* name, int width, int length) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        b->setMaxLength(length);
        b->setFixedWidth(width);
        return b;
    };
    txtDate = box("txtDate", 36, 2);
    txtMonth = box("txtMonth", 36, 2);
    txtYear = box("txtYear", 56, 4);
    SetupBox(txtDate, KeyFilter::Integer, txtMonth);
    SetupBox(txtMonth, KeyFilter::Integer, txtYear);
    SetupBox(txtYear, KeyFilter::Integer);
    // The system date is formatted as dd/MM/yyyy for SplitDate, which fills the three boxes; their
    // maximum lengths of 2, 2 and 4 match that split.
    SplitDate(systemDate.toString(QStringLiteral("dd/MM/yyyy")), txtDate, txtMonth, txtYear);

    auto* group = new QGroupBox(QStringLiteral("[ Expired Date Product ]"), this);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("Expired Date:"), group));
    row->addWidget(txtDate);
    row->addWidget(new QLabel(QStringLiteral("/"), group));
    row->addWidget(txtMonth);
    row->addWidget(new QLabel(QStringLiteral("/"), group));
    row->addWidget(txtYear);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(capItem);
    layout->addWidget(group);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    txtDate->setFocus();
}

void frmEntryDate::leave()
{
    const QDate d = JoinDate(txtDate->text(), txtMonth->text(), txtYear->text());
    // Exit is not a cancel: it also accepts, with whatever date the boxes hold.
    m_expiry = d == ZeroDate() ? QDate() : d;
    accept();
}

}  // namespace tovak
