#pragma once

#include <QString>

#include <functional>

#include "data/outcome.h"
#include "shared/paths.h"

// Putting a release's files in place so that a kill or a power cut at any moment leaves each
// program file the old one or the new one, and the next start finishes or undoes what was
// begun.
namespace tovak {

// Moves every file of the staging folder over the same name in the program folder: a
// journal beside them first, then each old file kept by a second name and the new one
// renamed over it, then "version_lo.inf" with the version (the moment the new release is
// the installed one), then the old files and the journal go. A failure puts every old file
// back.
// progress is told after each file is in place, of the last once the version is recorded.
Outcome ReplaceProgramFiles(const QString& staging, const QString& programFolder,
                            const QString& version,
                            const std::function<void(int done, int total)>& progress = {});

// What a start does with the journal of an install that was cut off: finished when its
// version was recorded, else every file put back as it was. Also removes staging folders
// such an install left beside the program folder. Nothing when there is no journal.
Outcome FinishInterruptedInstall(const QString& programFolder);

// Swaps a checked new folder in place of a folder in one step where the system can (an
// exchange of the two names), so the folder is never missing; the old contents end in the
// new folder's place for the caller to remove.
Outcome SwapFolderIn(const QString& fresh, const QString& folder);
// A folder left set aside by a swap that could not be done in one step is put back.
void RecoverSwappedFolder(const QString& folder);

// A program folder the system's package manager looks after: the package leaves its mark
// (kPackagedMark) there, and a folder this user cannot write is not the updater's either.
// Such a folder is updated by its package, never file by file.
bool PackageManagedFolder(const QString& programFolder);
// "This computer is updated by its package manager: ..."
QString PackageManagedText(const QString& programFolder);

// Whether version a comes after version b: dotted parts compared as numbers where they
// are numbers ("1.10" after "1.9"), else as text.
bool IsNewerVersion(const QString& a, const QString& b);

}  // namespace tovak
