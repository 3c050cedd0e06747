#pragma once

#include <QString>

#include "storage/filebuffer.h"
#include "storage/fileidentity.h"

// The largest file that is read: far above any list a person keeps (a list of long texts is a few
// megabytes) and low enough that a file which is no list is refused before memory runs out.
inline constexpr qint64 kLargestReadFile = qint64(1) << 30;

// The whole content of the regular file at path, read straight into a reused buffer; shownName
// names it in messages. Anything else standing under the name (a folder, a pipe, a device, a socket) is refused without
// blocking, and so is a file larger than kLargestReadFile. Throws StorageError. When readFrom is
// given, it is set to the file that was read.
FileBuffer readRegularFile(const QString &path, const QString &shownName, FileIdentity *readFrom = nullptr);

// The same for the entry fileName of the folder open as folderFd (whose path is folderPath), opened
// through that descriptor without following a link: a symbolic link there is refused, as is a file
// larger than largest, by its size before anything is read.
FileBuffer readRegularFileIn(int folderFd, const QString &folderPath, const QString &fileName, const QString &shownName,
                             qint64 largest);

// Whether nothing at all stands at path, while its folder is there and may be searched; throws
// StorageError when the folder is gone or may not be searched, so that neither passes for a
// missing file.
bool isAbsent(const QString &path, const QString &shownName);
