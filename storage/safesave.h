#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <sys/stat.h>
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

// What a save into a folder's descriptor found at the name it saves under.
enum class FolderSave
{
    Saved,
    // Not what stillAsRead allows, or something came to a new file's name meanwhile: nothing was
    // written.
    Changed
};

// Makes or replaces the entry fileName of the folder open as folderFd (whose path is folderPath),
// as saveFileAtomically does, but through that descriptor alone, so that no link is ever followed:
// neither one put in the folder's place meanwhile nor one at the name. stillAsRead is shown what
// stands at the name, its status taken without following a link (nullptr when nothing does), once
// before anything is written and again right before the new file takes the name; when it says no,
// nothing is written and Changed is returned. Where nothing stood at first, the
// new file never takes the place of anything that came meanwhile. Only a regular file that is not read-only is
// replaced, never a link or the file it leads to (StorageError). saved, when given, gets the
// status of the file written as its name holds it, or a zeroed one when another program replaced
// it already.
FolderSave saveFileInFolder(int folderFd, const QString &folderPath, const QString &fileName, const QString &shownName,
                            QByteArrayView bytes, const std::function<bool(const struct stat *)> &stillAsRead,
                            struct stat *saved = nullptr);

// Writes bytes to output, a path as a person gave it: a pipe, a terminal or a device (/dev/stdout
// among them), which cannot be replaced, is written to; any other file is saved atomically.
// Throws StorageError naming output.
void writeOutputFile(const QString &output, QByteArrayView bytes);
