/*
 * Shows a modal dialog with a customer's code, name and position in read-only boxes, and opens a
 * map page through a replaceable opener. The opener is one function kept for the whole program,
 * shared by every dialog, and by default hands the page to the desktop's browser. setOpener
 * replaces it, and an empty function restores the default. Each openPage call invokes the opener
 * once and returns its answer.
 */
#include "frmwebbrowser.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/ui/inputhelpers.h"

namespace tovak {

namespace {

bool openInBrowser(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

frmWebBrowser::Opener& opener()
{
    // A function-local static, made on first use and shared by every dialog.
    static frmWebBrowser::Opener open = openInBrowser;
    return open;
}

}  // namespace

void frmWebBrowser::setOpener(Opener open)
{
    // An empty function restores the desktop opener, so openPage always has something to call.
    opener() = open ? std::move(open) : Opener(openInBrowser);
}

frmWebBrowser::frmWebBrowser(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWebBrowser"));
    setWindowTitle(QStringLiteral("Google Maps"));
    setModal(true);
    auto* root = new QVBoxLayout(this);
    auto* WebBrowser = new QLabel(
        QStringLiteral("The map opens in your web browser; it needs an internet connection."),
        this);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    WebBrowser->setWordWrap(true);
    WebBrowser->setMinimumHeight(60);
    root->addWidget(WebBrowser);
    auto* grid = new QGridLayout;
    root->addLayout(grid);
    auto* lblCode = new QLabel(QStringLiteral("Code:"), this);
    lblCode->setObjectName(QStringLiteral("lblCode"));
    auto* lblName = new QLabel(QStringLiteral("Name:"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    txtCode = NamedBox(this, "txtCode", 20);
    txtName = NamedBox(this, "txtName", 100);
    txtLong = NamedBox(this, "txtLong", 30);
    txtLat = NamedBox(this, "txtLat", 30);
    // All four boxes only show the customer; setCustomer is the only way they are filled.
    for (QLineEdit* b : {txtCode, txtName, txtLong, txtLat})
        b->setReadOnly(true);
    grid->addWidget(lblCode, 0, 0);
    grid->addWidget(txtCode, 0, 1);
    grid->addWidget(lblName, 1, 0);
    grid->addWidget(txtName, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Longitude:"), this), 2, 0);
    grid->addWidget(txtLong, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Latitude:"), this), 2, 2);
    grid->addWidget(txtLat, 2, 3);
    auto* bottom = new QHBoxLayout;
    root->addLayout(bottom);
    bottom->addStretch(1);
    QPushButton* closing = AddButton(this, bottom, "cmdClose", QStringLiteral("&Close"));
    connect(closing, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 220);
}

void frmWebBrowser::setCustomer(const QString& code, const QString& name, const QString& latitude,
                                const QString& longitude)
{
    txtCode->setText(code);
    txtName->setText(name);
    // The arguments come latitude first, but the grid shows longitude first; each goes to its own
    // box.
    txtLat->setText(latitude);
    txtLong->setText(longitude);
}

bool frmWebBrowser::openPage(const QUrl& page)
{
    // One opener call for each openPage call; the window being shown or activated opens nothing.
    return opener()(page);
}

}  // namespace tovak
