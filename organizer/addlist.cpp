#include "organizer/listoperations.h"

#include "storage/listregister.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"

#include <QFileInfo>

void AddList(MainWindowState &state, const QDir &workingDir)
{
    const QString fileName = state.txtList + QStringLiteral(".lst");
    // The register will hold the bare name, so a name it cannot hold is refused before anything.
    const QByteArray entry = EncodeText(state.txtList);
    const QFileInfo existing(workingDir.filePath(fileName));
    if (existing.exists() || existing.isSymLink())
        throw StorageError(
            QStringLiteral("List already exists: %1. Pick it in the file list and load it instead.").arg(fileName));

    WriteListFile(workingDir, fileName, NewListFile());
    ApplyColors(state, kPlainWhite, kButtonFaceColor);
    state.cmbAlias.Clear();
    state.cmbName.Clear();
    for (QString MainWindowState::*box : MainWindowState::DetailBoxes)
        (state.*box).clear();
    RegisterList(workingDir, entry);
}
