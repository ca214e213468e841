#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QLineEdit;

namespace tovak {

// "Google Maps": a customer's shop on the map page, with its code, name and position. Without
// an embedded browser in this build the page opens in the desktop's web browser.
class frmWebBrowser : public QDialog {
    Q_OBJECT
public:
    explicit frmWebBrowser(QWidget* parent = nullptr);

    void setCustomer(const QString& code, const QString& name, const QString& latitude,
                     const QString& longitude);
    // Shows the page: once for each call, never on a mere activation of the window.
    bool openPage(const QUrl& page);

    // How pages are opened; the tests record them instead. Nothing given: the desktop's browser.
    using Opener = std::function<bool(const QUrl&)>;
    static void setOpener(Opener opener);

private:
    QLineEdit* txtCode = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtLong = nullptr;
    QLineEdit* txtLat = nullptr;
};

}  // namespace tovak
