/*
 * Adds an alias to the picked name or deletes one from it. Each operation holds the folder's
 * exclusive lock from before the list is read until after it is written, so no other holder of the
 * lock can save in between. The boxes in state change only after the write, so a save that throws
 * leaves them as they were.
 */
#include "organizer/listoperations.h"
#include "organizer/soughttext.h"
#include "storage/folderlock.h"
#include "storage/windows1252.h"

void AddAlias(MainWindowState &state, const QDir &workingDir)
{
    // Encoded before the lock is taken, so a text that cannot be stored is refused before the list
    // is read.
    QByteArray alias = encodeText(state.cmbAlias.text, MainWindowState::kAliasCaption);
    const FolderLock lock = FolderLock::exclusive(workingDir);
    ListFile list = ReadListFile(workingDir, listFileIn(state));
    const SoughtText name = sought(state.cmbName.text);
    // The slots hold views, so the list must keep the bytes alive until it is written.
    const StoredText kept = list.holdBytes(std::move(alias));
    // The first free alias slot of the first slot bearing the name; a full slot passes the alias
    // on to the next slot that bears the name.
    [&] {
        for (NameRecord &record : list.Names) {
            if (!matches(record.Name, name))
                continue;
            for (StoredText &slot : record.Aliases) {
                if (slot.isEmpty()) {
                    slot = kept;
                    return;
                }
            }
        }
    }();
    WriteListFile(workingDir, listFileIn(state), list);
    state.cmbAlias.clear();
    ApplyColors(state, list.WindowColor, list.LabelColor);
    FillAliasBox(state, list);
}

void DeleteAlias(MainWindowState &state, const QDir &workingDir)
{
    const FolderLock lock = FolderLock::exclusive(workingDir);
    ListFile list = ReadListFile(workingDir, listFileIn(state));
    const SoughtText name = sought(state.cmbName.text);
    const SoughtText alias = sought(state.cmbAlias.text);
    for (NameRecord &record : list.Names) {
        if (!matches(record.Name, name))
            continue;
        // No early exit: every matching alias goes, in each slot bearing the name, and the others
        // keep their places.
        for (StoredText &slot : record.Aliases) {
            if (matches(slot, alias))
                slot = StoredText();
        }
    }
    WriteListFile(workingDir, listFileIn(state), list);
    state.cmbAlias.clear();
    FillAliasBox(state, list);
}
