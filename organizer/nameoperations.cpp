/*
 * Four commands on the slots of one list file, each reading the list under the folder's lock and
 * holding that lock until it ends. Selecting, deleting and saving act on each slot whose stored
 * name equals the text of cmbName, while adding fills one free slot. The writers check the
 * remembered details against the fresh reading before they alter it, and renew the memory only
 * once the file is written.
 */
#include "organizer/freeslots.h"
#include "organizer/listoperations.h"
#include "organizer/sharedsteps.h"
#include "organizer/showndetails.h"
#include "organizer/soughttext.h"
#include "storage/folderlock.h"
#include "storage/windows1252.h"

void SelectName(MainWindowState &state, const QDir &workingDir)
{
    const FolderLock lock = FolderLock::shared(workingDir);
    const ListFile list = ReadListFile(workingDir, listFileIn(state));
    ApplyColors(state, list.WindowColor, list.LabelColor);
    state.cmbAlias.clear();
    const SoughtText name = sought(state.cmbName.text);
    for (const NameRecord &record : list.Names) {
        if (matches(record.Name, name)) {
            // Where several slots bear the name, the boxes end up with the last one's details,
            // while the aliases of all of them gather in cmbAlias.
            showDetails(state, record);
            appendAliases(state.cmbAlias, record);
        }
    }
    rememberShownDetails(state, list);
}

void AddName(MainWindowState &state, const QDir &workingDir)
{
    QByteArray name = encodeText(state.cmbName.text, MainWindowState::kNameCaption);
    const FolderLock lock = FolderLock::exclusive(workingDir);
    ListFile list = ReadListFile(workingDir, listFileIn(state));
    const bool shownHeld = holdsShownDetails(state, list);
    // Slots count from 1 here, so slot 3 is Names[2]. With no free slot the list is written back
    // as read and the detail boxes keep their texts.
    const int slot = firstFreeSlot(list);
    const bool placed = slot > 0;
    if (placed) {
        NameRecord &record = list.Names[slot - 1];
        record.Name = list.holdBytes(std::move(name));
        // Aliases already in the slot are left there and now belong to the new name.
        for (StoredText NameRecord::*detail : NameRecord::kDetails)
            record.*detail = StoredText();
    }
    WriteListFile(workingDir, listFileIn(state), list);
    // If the new name equals the remembered one, its slot joins the memory here; otherwise the
    // next Save would take it for another program's change.
    carryShownDetails(state, shownHeld, list);
    if (placed) {
        for (QString MainWindowState::*box : MainWindowState::kDetailBoxes)
            (state.*box).clear();
    }
    FillNameBox(state, list);
}

void DeleteName(MainWindowState &state, const QDir &workingDir)
{
    const FolderLock lock = FolderLock::exclusive(workingDir);
    ListFile list = ReadListFile(workingDir, listFileIn(state));
    const bool shownHeld = holdsShownDetails(state, list);
    const SoughtText name = sought(state.cmbName.text);
    for (NameRecord &record : list.Names) {
        // An empty name box matches the free slots, which are then reset too.
        if (matches(record.Name, name))
            record = NameRecord();
    }
    WriteListFile(workingDir, listFileIn(state), list);
    carryShownDetails(state, shownHeld, list);
    FillNameBox(state, list);
}

void SaveList(MainWindowState &state, const QDir &workingDir)
{
    std::array<QByteArray, kDetailCount> details;
    for (int i = 0; i < kDetailCount; ++i)
        details[i] = encodeText(state.*MainWindowState::kDetailBoxes[i], QString::fromLatin1(kDetailCaptions[i]));
    const FolderLock lock = FolderLock::exclusive(workingDir);
    ListFile list = ReadListFile(workingDir, listFileIn(state));
    // This must precede the holdBytes loop, which moves the encoded texts out of details.
    refuseOverwritingUnseenChanges(state, list, details);
    list.WindowColor = state.WindowColor;
    list.LabelColor = state.LabelColor;
    std::array<StoredText, kDetailCount> kept;
    for (int i = 0; i < kDetailCount; ++i)
        kept[i] = list.holdBytes(std::move(details[i]));
    const SoughtText name = sought(state.cmbName.text);
    for (NameRecord &record : list.Names) {
        if (matches(record.Name, name)) {
            for (int i = 0; i < kDetailCount; ++i)
                record.*NameRecord::kDetails[i] = kept[i];
        }
    }
    WriteListFile(workingDir, listFileIn(state), list);
    rememberShownDetails(state, list);
}
