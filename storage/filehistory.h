#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QList>
#include <QString>

#include <functional>
#include <sys/stat.h>

#include "storage/filebuffer.h"
#include "storage/fileidentity.h"

// Every version of a list or of the register that a save replaces is kept, so that a mistake can
// be undone: in the folder's hidden folder .quorvane-history, one folder for each file name
// (".quorvane-history/Friends.lst/"), one file for each version, named by the moment it was
// replaced in UTC ("20261225-082312.481234"). A version is a hard link to the replaced file, made
// before the new file takes its name, so keeping it copies nothing; where no link can be made (the
// file is on another file system, or the file system has none) it is a copy. The file list shows
// only files, the register names lists, and the search reads only registered ones: none of them
// ever sees the history.
inline const QString kHistoryFolderName = QStringLiteral(".quorvane-history");

// What is kept of one file: its newest kKeptVersions versions and every version replaced in the
// last kKeptDays days, whichever are more; but never more than its file system's size divided by
// kHistoryShareDivisor, counted at the size of the file as it is now. Pruning goes oldest first,
// never removes the newest version, and runs after a save, at most once a minute for one file in
// one program (the companion prunes at every run).
inline constexpr int kKeptVersions = 100;
inline constexpr int kKeptDays = 30;
inline constexpr int kHistoryShareDivisor = 50;

struct KeptVersion
{
    // The name of its file in the history, which names the version.
    QString id;
    QString path;
    // When it was saved, and when a later save replaced it.
    QDateTime saved;
    QDateTime replaced;
    qint64 size = 0;
    // What made the save that replaced it ("window", "import", "sync", "restore", ...): so what
    // made the version kept after it, or the file itself for the newest. Empty when not known.
    QString replacedBy;
    // Its permissions, which a restore gives the list back.
    mode_t mode = 0;
};

// The kept versions of fileName in workingDir, newest first. A version that is the file itself, or
// the same file as the version after it (left by a save that was ended after it kept the file and
// before it replaced it, or before it pruned), is left out.
QList<KeptVersion> keptVersions(const QDir &workingDir, const QString &fileName);
// Throws StorageError naming it when a symbolic link or a file stands in the place of the history
// of fileName (which keptVersions takes for no version kept); none at all is no fault.
void refuseOddHistory(const QDir &workingDir, const QString &fileName);
// The same versions handed to visit one at a time, newest first, until it returns false; the
// memory it takes does not grow with their number.
void visitKeptVersions(const QDir &workingDir, const QString &fileName,
                       const std::function<bool(const KeptVersion &)> &visit);

// What made the oldest version kept of fileName, where the history knows it: the save that made
// the file anew, or the save that replaced the version pruned before it ("import", ...). Empty when
// not known, as in a history kept before this was noted.
QString oldestVersionMaker(const QDir &workingDir, const QString &fileName);

// The bytes of version, read through the history folder's descriptor, never through a link.
FileBuffer readKeptVersion(const QDir &workingDir, const QString &fileName, const KeptVersion &version);

// Names what makes the saves of this program from now on, for the versions they keep: the window,
// or the companion's command. Letters a to z and hyphens only; nothing is named while it is empty.
void setVersionMaker(const QString &maker);

// The one version of fileName named id, or the n-th newest for "1", "2", ...; throws StorageError
// (kind NotFound) when there is none.
KeptVersion findVersion(const QDir &workingDir, const QString &fileName, const QString &id);
// The version of fileName as messages name it: its place in the history, from the working folder.
QString shownVersionName(const QString &fileName, const KeptVersion &version);

// Puts version back as fileName (a list file, or with isRegister Lists.dat), when its bytes read as
// a whole list or register (else throws StorageError naming the version). The file now is replaced
// only while it is the file looked at here, and is kept as a version, so that the restore can be
// undone; a damaged file is replaced too, which is what a restore is for. The file gets back the
// permissions it had as that version, also when it was deleted since.
void restoreVersion(const QDir &workingDir, const QString &fileName, bool isRegister, const KeptVersion &version);

// Called when a save goes on without keeping the version it replaces, with a message that says
// so and why: once after each call of this function, so that a person is told once and not at
// every save. The program and the companion show it; nothing is told while none is set.
void setHistoryNotice(std::function<void(const QString &)> notice);

// The steps a save takes (storage/safesave.cpp).
enum class KeepResult
{
    Kept,
    NotKept,       // told through the notice; the save goes on
    NotTheSameFile // the name no longer leads to the file read; the save must stop
};

// Keeps the file fileName in the folder open as folderFd, which must be the file expected, as the
// newest version in the history of historyFolder (the folder the file's name was given in) under
// historyName. Never throws.
KeepResult keepVersion(const QByteArray &historyFolder, const QString &historyName, int folderFd,
                       const QByteArray &fileName, const struct stat &expected);

// Notes what made historyName anew (a save that replaced no file), for its first version kept;
// only while its history keeps no version and a maker is named. Never throws.
void noteFileMade(const QByteArray &historyFolder, const QString &historyName);

// Removes the versions of historyName beyond what is kept (see kKeptVersions), under the folder
// lock that the saving command holds; fileSize is the size of the file now. Never throws.
void pruneHistory(const QByteArray &historyFolder, const QString &historyName, qint64 fileSize);
