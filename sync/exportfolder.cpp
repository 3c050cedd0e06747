#include "sync/exportfolder.h"

#include <QFileInfo>

#include <optional>

#include "contacts/inputerror.h"
#include "storage/regularfile.h"
#include "storage/storageerror.h"
#include "sync/syncstatus.h"
#include "sync/vdir.h"
#include "vcard/vcard.h"

namespace {

// One folder, however it is named: through links where it is there.
QString folderKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// A list whose sync keeps a folder in step, and the folder as its status names it.
struct SyncedFolder
{
    ListName list;
    QString vdir;
};

// The list whose sync status in workingDir names vdir; none when none does. A status that
// cannot be read names no folder here: the sync itself says what is wrong with it.
std::optional<SyncedFolder> syncOfFolder(const QDir &workingDir, const QString &vdirKey)
{
    for (const ListName &list : listsWithSyncStatus(workingDir)) {
        try {
            const QString statusName = syncStatusFileName(listFileName(list));
            const QString path = workingDir.filePath(statusName);
            const SyncStatus status = parseSyncStatus(readRegularFile(path, statusName).view(), statusName);
            if (!status.vdir.isEmpty() && folderKey(status.vdir) == vdirKey)
                return SyncedFolder{list, status.vdir};
        } catch (const InputError &) {
        } catch (const StorageError &) {
        }
    }
    return std::nullopt;
}

// Whether the card is one that export writes for list: read and written again as export writes
// it, it is the same bytes, its UID made from list, its slot and its name.
bool isThisExportsCard(const QByteArray &bytes, const ListName &list, const QString &shownName)
{
    try {
        const QList<Contact> contacts = readVCards(bytes, shownName);
        return contacts.size() == 1 && (writeVCards(contacts, VCardVersion::V4, list) == bytes ||
                                        writeVCards(contacts, VCardVersion::V3, list) == bytes);
    } catch (const InputError &) {
        return false;
    }
}

} // namespace

void refuseFolderOfASync(const QDir &workingDir, const ListName &list, const QDir &vdir)
{
    const QString shownFolder = quoted(vdir.path());
    const auto useSync = [&list](const QString &folder) {
        return QStringLiteral("Use \"quorvane-cli sync %1 %2\" to keep the list in step with it, or export into a "
                              "folder of its own.")
            .arg(list.text(), folder);
    };
    if (const std::optional<SyncedFolder> synced = syncOfFolder(workingDir, folderKey(vdir.path()))) {
        // Only the sync of the list that keeps the folder may write there, and only with the folder
        // named as its status names it (not through a link to it).
        const QString syncedPath = QDir::cleanPath(vdir.absolutePath()) == synced->vdir ? vdir.path() : synced->vdir;
        const QString advice =
            synced->list == list
                ? useSync(syncedPath)
                : QStringLiteral("Use \"quorvane-cli sync %1 %2\" to keep %3 in step with it, or "
                                 "export %4 into a folder of its own.")
                      .arg(synced->list.text(), syncedPath, quoted(synced->list.text()), quoted(list.text()));
        throw InputError(QStringLiteral("Cannot export into %1: the sync of %2 keeps it in step (%3 names it). %4")
                             .arg(shownFolder, quoted(synced->list.text()),
                                  quoted(syncStatusFileName(listFileName(synced->list))), advice));
    }
    if (!vdir.exists())
        return;
    // A list synced with another folder is refused a sync with this one, as the sync names folders.
    const QString statusName = syncStatusFileName(listFileName(list));
    QString syncedWith;
    try {
        syncedWith =
            parseSyncStatus(readRegularFile(workingDir.filePath(statusName), statusName).view(), statusName).vdir;
    } catch (const InputError &) {
    } catch (const StorageError &) {
    }
    const QString advice = !syncedWith.isEmpty() && syncedWith != QDir::cleanPath(vdir.absolutePath())
                               ? QStringLiteral("Export into a folder of its own.")
                               : useSync(vdir.path());
    CardFolder cards(vdir);
    for (const CardFile &file : cards.cards()) {
        QByteArray bytes;
        // A card that cannot be read, a link among them, is no card this export wrote.
        try {
            bytes = cards.read(file.fileName);
        } catch (const StorageError &) {
        } catch (const InputError &) {
        }
        if (!isThisExportsCard(bytes, list, file.fileName))
            throw InputError(QStringLiteral("Cannot export into %1: it holds %2, a card that no export of %3 wrote, "
                                            "as a folder that a sync keeps in step does. %4")
                                 .arg(shownFolder, quoted(file.fileName), quoted(list.text()), advice));
    }
}
