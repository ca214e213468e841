/*
 * A modal dialog that lists the mutation files of a chosen folder and combines them into the
 * combine file under the Export folder. Choosing a folder through the directory-only file dialog
 * sets the caption and refreshes the list. ListFile and Mixing both read the folder back from that
 * caption, converting it from native separators. Mixing takes every listed name, not only the
 * selected ones, and then shows either why it refused or the finished path and row count.
 */
#include "frmcombine.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/ui/inputhelpers.h"
#include "maintenance/combine.h"
#include "shared/messages.h"
#include "shared/paths.h"

namespace tovak {

frmCombine::frmCombine(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCombine"));
    setWindowTitle(QStringLiteral("Combine Data Mutation"));
    setModal(true);
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    root->addLayout(top);
    QPushButton* choose = AddButton(this, top, "PusMutationFile", QStringLiteral("Mutation &File"));
    capFolder = NamedCaption(this, "capFolder");
    capFolder->setWordWrap(true);
    capFolder->setMinimumWidth(360);
    top->addWidget(capFolder, 1);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setMinimumHeight(220);
    root->addWidget(ListBox1, 1);
    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    buttons->addStretch(1);
    QPushButton* mixing = AddButton(this, buttons, "PusMixing", QStringLiteral("&Mixing"));
    QPushButton* closing = AddButton(this, buttons, "PusClose", QStringLiteral("&Close"));
    mixing->setDefault(true);  // Enter combines what is listed

    cdg = new QFileDialog(this, QStringLiteral("Mutation File"), AppFolder());
    cdg->setObjectName(QStringLiteral("cdg"));
    cdg->setFileMode(QFileDialog::Directory);
    cdg->setOption(QFileDialog::ShowDirsOnly);
    connect(choose, &QPushButton::clicked, this, [this] {
        // An empty result, as from a cancelled dialog, leaves the caption and the list as they
        // were.
        if (const QString folder = ChooseFile(cdg); !folder.isEmpty())
            chooseFolder(folder);
    });
    connect(mixing, &QPushButton::clicked, this, &frmCombine::Mixing);
    connect(closing, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 380);
}

void frmCombine::chooseFolder(const QString& folder)
{
    capFolder->setText(QDir::toNativeSeparators(folder));
    ListFile();
}

void frmCombine::ListFile()
{
    ListBox1->clear();
    // With no folder shown, the list is only cleared.
    if (!capFolder->text().isEmpty())
        ListBox1->addItems(ListMutationFiles(QDir::fromNativeSeparators(capFolder->text())));
}

void frmCombine::Mixing()
{
    QStringList files;
    for (int i = 0; i < ListBox1->count(); ++i)
        files << ListBox1->item(i)->text();
    // The combine runs on this thread, so the wait cursor covers all of it. The cursor is restored
    // before any message box opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Combine done = CombineMutationFiles(QDir::fromNativeSeparators(capFolder->text()), files,
                                              QDir(AppSubFolder(QStringLiteral("Export")))
                                                  .filePath(QString::fromLatin1(kCombineFileName)));
    QApplication::restoreOverrideCursor();
    if (!done.outcome) {
        ShowOutcome(done.outcome, kTitleWarning);
        return;
    }
    // The count shown is rows, the summed Mutation table, not inputRows.
    ShowFinish(done.path, done.rows);
}

}  // namespace tovak
