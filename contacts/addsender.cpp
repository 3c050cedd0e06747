/*
 * Puts a mail's sender into a list, trying the change that alters least first. placeSender works
 * on the list in memory only: it looks for the address in every named slot, then for the name,
 * then for a free slot, and stops at the first that fits. addSender wraps it between reading and
 * writing the list file, and a throw from placeSender leaves before the write.
 */
#include "contacts/addsender.h"

#include "contacts/contact.h"
#include "contacts/detailvalues.h"
#include "contacts/inputerror.h"
#include "organizer/freeslots.h"
#include "storage/folderlock.h"
#include "storage/windows1252.h"

SenderPlacement placeSender(ListFile &list, const QString &name, const QString &address, const ListFileName &listFile)
{
    const QString shownName = name.isEmpty() ? address : name;
    StoredText NameRecord::*email = NameRecord::kDetails[kEmailDetail];
    // This pass ends before any name is compared, so an address held under another name counts as
    // there already and is not added a second time.
    for (int s = 0; s < kNameSlots; ++s) {
        const NameRecord &record = list.Names[s];
        if (record.Name.isEmpty())
            continue;
        for (const DetailValue &value : splitDetail(decodeText(record.*email))) {
            if (value.value.compare(address, Qt::CaseInsensitive) == 0)
                return {SenderPlacement::Kind::AlreadyThere, s + 1, decodeText(record.Name)};
        }
    }
    // The name must match exactly, letter case included; where several slots hold it, the first
    // takes the address.
    for (int s = 0; s < kNameSlots; ++s) {
        NameRecord &record = list.Names[s];
        if (record.Name.isEmpty() || decodeText(record.Name) != shownName)
            continue;
        QString detail = decodeText(record.*email);
        appendDetailValue(detail, {address, {}});
        record.*email = list.holdBytes(encodeText(detail));
        return {SenderPlacement::Kind::AddressAdded, s + 1, shownName};
    }
    // Slots count from 1 and 0 means none is free, so slot 1 is Names[0].
    if (const int slot = firstFreeSlot(list); slot != 0) {
        NameRecord &record = list.Names[slot - 1];
        record.Name = list.holdBytes(encodeText(shownName));
        record.*email = list.holdBytes(encodeText(address));
        return {SenderPlacement::Kind::NewName, slot, shownName};
    }
    throw InputError(QStringLiteral("No free name slot is left in %1 for \"%2\": make room, or add the sender to "
                                    "another list")
                         .arg(listFile.text(), shownName));
}

SenderPlacement addSender(const QDir &workingDir, const ListFileName &listFile, const QString &name,
                          const QString &address)
{
    const FolderLock lock = FolderLock::exclusive(workingDir);
    ListFile target = ReadListFile(workingDir, listFile);
    SenderPlacement placed = placeSender(target, name, address, listFile);
    if (placed.kind != SenderPlacement::Kind::AlreadyThere)
        WriteListFile(workingDir, listFile, target);
    return placed;
}
