/*
 * Installs a release into the program folder so that an interruption leaves each file old or new,
 * and finishes or undoes such an install at the next start; it also swaps whole folders in and
 * compares version strings. ReplaceProgramFiles writes a journal of replaced and added names
 * before touching anything, keeps each old file as name.old, renames the new one over it, and
 * records version_lo.inf last. FinishInterruptedInstall reads that journal: a recorded version
 * means only cleanup remains, otherwise rollBack restores the .old files and removes the added
 * ones. cleanUp deletes the journal last, so a cleanup that is cut off is repeated.
 */
#include "install.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include "data/formatting.h"
#include "update/release.h"

namespace tovak {

namespace {

const QString kJournal = QStringLiteral("update.journal");
const QString kOld = QStringLiteral(".old");
// A folder set aside by a swap in two steps, by a name no user gives a folder.
const QString kOldFolder = QStringLiteral(".tovak-old");
const QString kStagingPrefix = QStringLiteral("TOVAK.new-");

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Renames over an existing file in one step.
bool renameOver(const QString& from, const QString& to)
{
#ifdef Q_OS_UNIX
    // POSIX rename replaces the target in one step, so the name always points to a whole file;
    // elsewhere the target is removed first, then renamed.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#else
    QFile::remove(to);
    return QFile::rename(from, to);
#endif
}

// Keeps the old file under a second name while it keeps its own: a link where the file
// system has them, else a copy.
bool keepOld(const QString& target)
{
    const QString old = target + kOld;
    // link refuses an existing name, so a stale .old from an earlier run is removed first.
    QFile::remove(old);
#ifdef Q_OS_UNIX
    // A hard link gives the same file a second name without copying it; the target keeps its own
    // name until the new file is renamed over it.
    if (::link(QFile::encodeName(target).constData(), QFile::encodeName(old).constData()) == 0)
        return true;
#endif
    return QFile::copy(target, old);
}

bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

struct Journal {
    QString version;
    QStringList replaced;  // relative names whose old file is kept
    QStringList added;     // relative names that were not there before
};

// One line per entry: version 2.1 with a replaced "bin/app" and an added "lib/x.so" gives
// "version=2.1", "R bin/app", "N lib/x.so".
QByteArray journalText(const Journal& j)
{
    QByteArray text = "version=" + j.version.toUtf8() + '\n';
    for (const QString& r : j.replaced)
        text += "R " + r.toUtf8() + '\n';
    for (const QString& a : j.added)
        text += "N " + a.toUtf8() + '\n';
    return text;
}

bool readJournal(const QString& path, Journal* j)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Lines with none of the three prefixes, the empty last one included, are skipped; false only
    // when the file cannot be opened.
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(QLatin1String("version=")))
            j->version = line.mid(8);
        else if (line.startsWith(QLatin1String("R ")))
            j->replaced << line.mid(2);
        else if (line.startsWith(QLatin1String("N ")))
            j->added << line.mid(2);
    }
    return true;
}

// Only names inside the folder are ever touched, whatever a journal says.
bool inside(const QString& relative)
{
    // cleanPath folds ".." first, so "a/../../b" becomes "../b" and is refused, as are absolute
    // and empty names.
    const QString clean = QDir::cleanPath(relative);
    return !clean.isEmpty() && !QDir::isAbsolutePath(clean) && clean != QLatin1String("..") &&
           !clean.startsWith(QLatin1String("../"));
}

void rollBack(const QDir& folder, const Journal& j)
{
    // A replaced name without its .old was not yet reached by keepOld, so the file there is still
    // the old one and is left as it is.
    for (const QString& r : j.replaced) {
        const QString target = folder.filePath(r);
        if (inside(r) && QFileInfo::exists(target + kOld))
            renameOver(target + kOld, target);
    }
    // Removing an added name that was never moved in does nothing.
    for (const QString& a : j.added)
        if (inside(a))
            QFile::remove(folder.filePath(a));
}

void cleanUp(const QDir& folder, const Journal& j)
{
    for (const QString& r : j.replaced)
        if (inside(r))
            QFile::remove(folder.filePath(r) + kOld);
    // The journal goes last, so a cleanup cut off midway leaves it for the next start to repeat.
    QFile::remove(folder.filePath(kJournal));
}

QString installedVersion(const QDir& folder)
{
    return ReadIni(QStringLiteral("settings"), QStringLiteral("version"), {},
                   folder.filePath(QStringLiteral("version_lo.inf")));
}

}  // namespace

Outcome ReplaceProgramFiles(const QString& staging, const QString& programFolder,
                            const QString& version,
                            const std::function<void(int done, int total)>& progress)
{
    const QDir folder(programFolder);
    Journal j;
    j.version = version;
    // Hidden and system files are taken too; only files are listed, so folders come from mkpath
    // below.
    QDirIterator it(staging, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(staging).relativeFilePath(it.next());
        (QFileInfo::exists(folder.filePath(relative)) ? j.replaced : j.added) << relative;
    }
    // The journal is on disk before the first file moves, so any interruption after this point can
    // be undone.
    if (!writeAtomically(folder.filePath(kJournal), journalText(j)))
        return Outcome::failed(
            QStringLiteral("cannot write %1 in %2").arg(kJournal, programFolder));
    auto undo = [&](const QString& why) {
        rollBack(folder, j);
        cleanUp(folder, j);
        return Outcome::failed(why);
    };
    const QStringList all = j.replaced + j.added;
    int done = 0;
    for (const QString& relative : all) {
        const QString target = folder.filePath(relative);
        QDir().mkpath(QFileInfo(target).path());
        if (j.replaced.contains(relative) && !keepOld(target))
            return undo(QStringLiteral("cannot keep the old %1: %2").arg(relative, systemError()));
        if (!renameOver(QDir(staging).filePath(relative), target))
            return undo(QStringLiteral("cannot put %1 in %2: %3")
                            .arg(relative, programFolder, systemError()));
        // The last file is not reported here: with 4 files progress sees (1,4), (2,4), (3,4), and
        // (4,4) only once the version is recorded.
        if (progress && ++done < all.size())
            progress(done, int(all.size()));
    }
    // Only now is the new version the installed one.
    if (!writeAtomically(folder.filePath(QStringLiteral("version_lo.inf")),
                         VersionFileText(version).toUtf8()))
        return undo(QStringLiteral("cannot record the version in %1").arg(programFolder));
    if (progress)
        progress(int(all.size()), int(all.size()));
    cleanUp(folder, j);
    return Outcome::done();
}

Outcome FinishInterruptedInstall(const QString& programFolder)
{
    const QDir folder(programFolder);
    // Staging folders are made beside the program folder, so leftovers are looked for in its
    // parent, without following links.
    const QDir parent = QFileInfo(QDir::cleanPath(folder.absolutePath())).dir();
    for (const QFileInfo& left : parent.entryInfoList({kStagingPrefix + QLatin1Char('*')},
                                                      QDir::Dirs | QDir::Hidden | QDir::NoSymLinks))
        QDir(left.absoluteFilePath()).removeRecursively();
    Journal j;
    if (!readJournal(folder.filePath(kJournal), &j))
        return Outcome::done();
    // The journal's version matching version_lo.inf means the last step was reached, so only the
    // .old files and the journal remain to go.
    const bool recorded = !j.version.isEmpty() && installedVersion(folder) == j.version;
    if (!recorded)
        rollBack(folder, j);
    cleanUp(folder, j);
    return Outcome::done(
        recorded ? QStringLiteral("The update to %1 was finished.").arg(j.version)
                 : QStringLiteral("The cut-off update to %1 was undone.").arg(j.version));
}

Outcome SwapFolderIn(const QString& fresh, const QString& folder)
{
    if (!QFileInfo::exists(folder)) {
        if (!QDir().rename(fresh, folder))
            return Outcome::failed(QStringLiteral("cannot put %1 in place").arg(folder));
        return Outcome::done();
    }
#ifdef Q_OS_LINUX
    // RENAME_EXCHANGE swaps the two names in one step, so fresh now holds the old contents.
    if (::renameat2(AT_FDCWD, QFile::encodeName(fresh).constData(), AT_FDCWD,
                    QFile::encodeName(folder).constData(), RENAME_EXCHANGE) == 0)
        return Outcome::done();
#endif
    // Two steps; a start in between finds the old folder set aside and puts it back.
    const QString old = folder + kOldFolder;
    QDir(old).removeRecursively();
    if (!QDir().rename(folder, old))
        return Outcome::failed(QStringLiteral("cannot set %1 aside").arg(folder));
    if (!QDir().rename(fresh, folder)) {
        // The new folder could not take the name, so the old one is put back under it.
        QDir().rename(old, folder);
        return Outcome::failed(QStringLiteral("cannot put the new %1 in place").arg(folder));
    }
    // The old contents where the caller removes the fresh folder.
    QDir().rename(old, fresh);
    return Outcome::done();
}

void RecoverSwappedFolder(const QString& folder)
{
    const QString old = folder + kOldFolder;
    // Old set aside with no folder means a stop between the two renames, so it is put back; beside
    // a present folder it is a leftover and is removed.
    if (QFileInfo::exists(old) && !QFileInfo::exists(folder))
        QDir().rename(old, folder);
    else if (QFileInfo::exists(old))
        QDir(old).removeRecursively();
}

bool IsNewerVersion(const QString& a, const QString& b)
{
    const QStringList x = a.trimmed().split(QLatin1Char('.')),
                      y = b.trimmed().split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        // Missing parts count as "0", so "1.2" and "1.2.0" are equal and neither is newer.
        const QString p = x.value(i, QStringLiteral("0")), q = y.value(i, QStringLiteral("0"));
        bool pn = false, qn = false;
        const qulonglong pv = p.toULongLong(&pn), qv = q.toULongLong(&qn);
        // Both numbers: "1.10" against "1.9" compares 10 with 9 and is newer. Otherwise the parts
        // are compared as text ignoring case, so "0b" comes after "0a".
        if (pn && qn) {
            if (pv != qv)
                return pv > qv;
        } else if (const int c = p.compare(q, Qt::CaseInsensitive); c != 0) {
            return c > 0;
        }
    }
    return false;
}

bool PackageManagedFolder(const QString& programFolder)
{
    return QFileInfo::exists(QDir(programFolder).filePath(QLatin1String(kPackagedMark))) ||
           !QFileInfo(programFolder).isWritable();
}

QString PackageManagedText(const QString& programFolder)
{
    return QStringLiteral(
               "This computer is updated by its package manager: the program folder "
               "%1 belongs to the installed package. Nothing was changed.")
        .arg(QDir::toNativeSeparators(programFolder));
}

}  // namespace tovak
