#pragma once

#include <QDir>
#include <QString>

#include "storage/filebuffer.h"
#include "storage/fileidentity.h"
#include "storage/listshape.h"

// The whole content of the regular file at path, read straight into a reused buffer; shownName
// names it in messages. Anything else standing under the name (a folder, a pipe, a device, a socket) is refused without
// blocking, and so is a file larger than kLargestReadFile. Throws StorageError. When readFrom is
// given, it is set to the file that was read.
FileBuffer readRegularFile(const QString &path, const QString &shownName, FileIdentity *readFrom = nullptr);

// The same for fileName in the folder open as folderFd, path being the file's own path, which the
// refusals name: opened through the descriptor, which spares walking the folder's path again for
// each of many files in it.
FileBuffer readRegularFileThrough(int folderFd, const QString &path, const QString &fileName);

// The whole content of fileName in folder, for a file the program keeps for itself there (the
// register, a sync's status): opened through the folder's descriptor and never through a symbolic
// link on its last step, so that a folder from elsewhere cannot make the program read or, through
// the save that follows, write a file outside it. A link in its place is refused with a message
// naming it; anything else is as for readRegularFile. A file larger than largest, which is as large
// as such a file can be, is refused before it is read.
FileBuffer readStateFile(const QDir &folder, const QString &fileName, FileIdentity *readFrom = nullptr,
                         qint64 largest = kLargestReadFile);
// The same for fileName in the folder open as folderFd (at folderPath), named shownName in messages.
FileBuffer readFileAt(int folderFd, const QString &folderPath, const QString &fileName, const QString &shownName,
                      FileIdentity *readFrom = nullptr, qint64 largest = kLargestReadFile);
// Throws the refusal of a symbolic link standing where a file the program keeps for itself belongs.
[[noreturn]] void throwLinkRefused(const QString &shownName);
// The same for the entry fileName of the folder open as folderFd (whose path is folderPath), opened
// through that descriptor without following a link: a symbolic link there is refused, as is a file
// larger than largest, by its size before anything is read.
FileBuffer readRegularFileIn(int folderFd, const QString &folderPath, const QString &fileName, const QString &shownName,
                             qint64 largest);

// Whether nothing at all stands at path, while its folder is there and may be searched; throws
// StorageError when the folder is gone or may not be searched, so that neither passes for a
// missing file.
bool isAbsent(const QString &path, const QString &shownName);
