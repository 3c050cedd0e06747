#pragma once

#include <QByteArrayView>
#include <QString>

// Replaces the file at path with bytes as one step: the bytes go to a temporary file in the same
// folder that takes the old file's place only once it is complete and on disk. Throws StorageError
// on any failure, with the old file left byte for byte as it was; only when the folder cannot be
// synced after the new file took its place is that reported with the new file in place.
void saveFileAtomically(const QString &path, const QString &shownName, QByteArrayView bytes);
