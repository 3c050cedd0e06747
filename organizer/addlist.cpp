#include <QFileInfo>

#include "organizer/listoperations.h"
#include "storage/folderlock.h"
#include "storage/listregister.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"

// A list is never written over whatever already stands under its file name; the message says what
// stands there, so that the user knows what to move out of the way or to load.
void refuseExistingList(const QDir &workingDir, const QString &fileName, const QString &instead)
{
    using Kind = StorageError::Kind;
    const QFileInfo existing(workingDir.filePath(fileName));
    if (existing.isDir())
        throw StorageError(
            Kind::NotRegularFile,
            QStringLiteral("Cannot add the list: a folder named %1 is in the way.").arg(quoted(fileName)));
    if (existing.exists() && !existing.isFile())
        throw StorageError(
            Kind::NotRegularFile,
            QStringLiteral("Cannot add the list: %1 is there, but it is not a regular file.").arg(quoted(fileName)));
    if (existing.exists() || existing.isSymLink())
        throw StorageError(Kind::AlreadyExists,
                           QStringLiteral("List already exists: %1. %2").arg(quoted(fileName), instead));
}

void AddList(MainWindowState &state, const QDir &workingDir)
{
    const QString fileName = listFileName(state.txtList);
    // The register will hold the bare name, so a name it cannot hold is refused before anything.
    const QByteArray entry = encodeText(state.txtList, MainWindowState::kListCaption);
    const FolderLock lock = FolderLock::exclusive(workingDir);
    refuseExistingList(workingDir, fileName, QStringLiteral("Pick it in the file list and load it instead."));

    WriteListFile(workingDir, fileName, NewListFile());
    ApplyColors(state, kPlainWhite, kButtonFaceColor);
    state.cmbAlias.clear();
    state.cmbName.clear();
    for (QString MainWindowState::*box : MainWindowState::kDetailBoxes)
        (state.*box).clear();
    RegisterList(workingDir, entry);
}
