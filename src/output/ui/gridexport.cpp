#include "gridexport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProgressDialog>
#include <QTemporaryFile>
#include <QUrl>

#include "output/spreadsheet.h"
#include "shared/messages.h"

namespace tovak {

QString ExportGridToSpreadsheet(QWidget* parent, const QAbstractItemModel& model)
{
    // A fresh name in the user's temporary folder, kept after the program ends so the
    // spreadsheet program can still read it.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/perXXXXXX.xlsx"));
    file.setAutoRemove(false);
    if (!file.open()) {
        messages().show(kTitleInfo, file.errorString(), MsgIcon::Critical);
        return {};
    }
    const QString path = file.fileName();
    file.close();

    QProgressDialog progress(QStringLiteral("Export to spreadsheet..."), QStringLiteral("Cancel"),
                             0, model.rowCount(), parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    const Outcome written = WriteSpreadsheet(model, path, [&progress](int done, int) {
        progress.setValue(done);
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.reset();
    if (!written) {
        if (!written.refused)
            messages().show(kTitleInfo, written.message, MsgIcon::Critical);
        return {};
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        // The file is written all the same: say where, so it can be opened by hand.
        messages().show(kTitleInfo,
                        QStringLiteral("Can't find default program [Excel or WPS Spreadsheets] to "
                                       "run this file!!! Contact your's IT") +
                            QStringLiteral("\n\nThe spreadsheet was written to:\n") +
                            QDir::toNativeSeparators(path),
                        MsgIcon::Information);
    return path;
}

}  // namespace tovak
