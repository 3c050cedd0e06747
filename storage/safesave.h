#pragma once

#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

#include "storage/fileidentity.h"

// How a save treats the file it replaces.
struct Replacing
{
    enum Keeping
    {
        kKeepNothing,
        kKeepVersion
    };
    // The file that was read for this save, if one was: the save replaces it only while the name
    // still leads to it, reached the same way, and otherwise throws StorageError (kind Replaced)
    // and writes nothing. Saving through a link replaces the file the link leads to.
    FileIdentity readFrom;
    // Whether the file replaced is kept as a version in the history of the folder that its name
    // was given in (storage/filehistory.h). A version that cannot be kept never stops the save.
    Keeping keeping = kKeepNothing;
    enum Links
    {
        kSaveThroughLinks,
        // For a file the program keeps for itself (the register, a sync's status): a symbolic link
        // standing under its name is refused, naming it, and nothing is written.
        kRefuseLinks
    };
    Links links = kSaveThroughLinks;
    // The permissions the new file gets, when not 0 (a restore gives back a version's); otherwise
    // those of the file it replaces, or the usual ones for a new file.
    mode_t mode = 0;
};

// How much longer than the file's own name the temporary name of its save is: ".NAME.saving-XXXXXX".
inline constexpr qsizetype kTemporaryNameExtra = 15;

// Replaces the file at path with bytes as one step: the bytes go to a temporary file in the same
// folder that takes the old file's place only once it is complete and on disk. Throws StorageError
// on any failure, with the old file left byte for byte as it was; only when the folder cannot be
// synced after the new file took its place is that reported with the new file in place.
void saveFileAtomically(const QString &path, const QString &shownName, QByteArrayView bytes,
                        const Replacing &replacing = {});
