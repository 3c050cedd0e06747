/*
 * Copies the slots that bear one name in a kept version over the same slots of the list as read
 * now, gathering them in memory and writing once at the end. A slot held by another name ends the
 * pass early, so the file gets all of them or none.
 */
#include "organizer/restorename.h"

#include "organizer/soughttext.h"
#include "storage/windows1252.h"

RestoredName restoreName(const QDir &workingDir, const ListFileName &fileName, const QString &name,
                         const ListFile &kept)
{
    ListFile list = ReadListFile(workingDir, fileName);
    const SoughtText sought = tryEncodeText(name);
    RestoredName restored;
    for (int slot = 1; slot <= kNameSlots; ++slot) {
        const std::size_t index = std::size_t(slot - 1);
        if (!matches(kept.Names[index].Name, sought))
            continue;
        const StoredText now = list.Names[index].Name;
        if (!now.isEmpty() && !matches(now, sought)) {
            // Slots copied so far exist only in memory: if slot 2 was copied and slot 5 is held,
            // neither is reported as brought back.
            restored.broughtBack.clear();
            restored.heldSlot = slot;
            restored.heldName = decodeText(now);
            return restored;
        }
        // The texts stay in kept's bytes, which outlive the save.
        list.Names[index] = kept.Names[index];
        restored.broughtBack.append(slot);
    }
    if (!restored.broughtBack.isEmpty())
        WriteListFile(workingDir, fileName, list);
    return restored;
}
