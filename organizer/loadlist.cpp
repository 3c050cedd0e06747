#include "organizer/listoperations.h"
#include "organizer/sharedsteps.h"
#include "organizer/showndetails.h"
#include "storage/folderlock.h"
#include "storage/windows1252.h"

void PickListFile(MainWindowState &state)
{
    state.txtList = state.File1;
}

void LoadList(MainWindowState &state, const QDir &workingDir)
{
    const FolderLock lock = FolderLock::shared(workingDir);
    const ListFile list = ReadListFile(workingDir, listFileIn(state));
    ApplyColors(state, list.WindowColor, list.LabelColor);
    state.cmbAlias.clear();
    state.cmbName.clear();
    // Free slots ahead of the first name are shown on the way to it: their details are overwritten
    // by the next slot, their aliases stay in the alias box ahead of the name's own.
    for (const NameRecord &record : list.Names) {
        // Decoded once: the box's item and its text share the one copy, however long the name.
        const QString name = decodeText(record.Name);
        if (!name.isEmpty())
            state.cmbName.append(name);
        if (state.cmbName.text.isEmpty()) {
            state.cmbName.text = name;
            showDetails(state, record);
            appendAliases(state.cmbAlias, record);
        }
    }
    rememberShownDetails(state, list);
}
