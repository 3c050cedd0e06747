#include "organizer/listoperations.h"
#include "organizer/slotaccess.h"

#include "storage/folderlock.h"
#include "storage/windows1252.h"

void AddAlias(MainWindowState &state, const QDir &workingDir)
{
    QByteArray alias = EncodeText(state.cmbAlias.text);
    const FolderLock lock = FolderLock::exclusive(workingDir);
    ListFile list = ReadListFile(workingDir, state.txtList);
    const SoughtText name = Sought(state.cmbName.text);
    const StoredText kept = list.Keep(std::move(alias));
    // The first free alias slot of the first slot bearing the name; a full slot passes the alias
    // on to the next slot that bears the name.
    [&] {
        for (NameRecord &record : list.Names) {
            if (!Matches(record.Name, name))
                continue;
            for (StoredText &slot : record.Aliases) {
                if (slot.isEmpty()) {
                    slot = kept;
                    return;
                }
            }
        }
    }();
    WriteListFile(workingDir, state.txtList, list);
    state.cmbAlias.Clear();
    ApplyColors(state, list.WindowColor, list.LabelColor);
    FillAliasBox(state, list);
}

void DeleteAlias(MainWindowState &state, const QDir &workingDir)
{
    const FolderLock lock = FolderLock::exclusive(workingDir);
    ListFile list = ReadListFile(workingDir, state.txtList);
    const SoughtText name = Sought(state.cmbName.text);
    const SoughtText alias = Sought(state.cmbAlias.text);
    for (NameRecord &record : list.Names) {
        if (!Matches(record.Name, name))
            continue;
        for (StoredText &slot : record.Aliases) {
            if (Matches(slot, alias))
                slot = StoredText();
        }
    }
    WriteListFile(workingDir, state.txtList, list);
    state.cmbAlias.Clear();
    FillAliasBox(state, list);
}
