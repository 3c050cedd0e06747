#include "contacts/importcontacts.h"

#include <functional>

#include "contacts/inputerror.h"
#include "contacts/nameslot.h"
#include "contacts/textinput.h"
#include "organizer/freeslots.h"
#include "organizer/listoperations.h"
#include "storage/folderlock.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/oneline.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"

namespace {

// Chooses the slot of each contact: a free name slot of the list, or to update the slot of the
// name it matches; placeContact puts it there, and this words what it did and what it refused. A
// new list keeps the name and alias slots that its file records, as export writes them, so that an
// exported list comes back as it was; a list that is there takes the contacts into its first free
// slots, around the names it has.
class ContactImport
{
public:
    ContactImport(ListFile &list, ListName listName, QString shownFile, const ImportOptions &options)
        : m_list(list), m_listName(std::move(listName)), m_listFile(listFileName(m_listName).text()),
          m_shownFile(std::move(shownFile)), m_options(options)
    {
    }

    ImportResult placeAll(const QList<Contact> &contacts)
    {
        FreeSlots free(m_list);
        QList<int> placed(contacts.size(), 0);
        m_result.updated = QList<bool>(contacts.size(), false);
        m_result.changed = QList<bool>(contacts.size());
        if (m_options.update)
            matchNames(contacts, placed);
        // First the slots the file asks for, the first contact to ask winning; then the others, in
        // file order, so that a refusal names the first contact that does not fit.
        if (m_options.create) {
            for (qsizetype c = 0; c < contacts.size(); ++c) {
                const int slot = contacts[c].slot;
                if (free.isFree(slot)) {
                    free.take(slot);
                    placed[c] = slot;
                }
            }
        }
        for (qsizetype c = 0; c < contacts.size(); ++c) {
            if (placed[c] == 0) {
                placed[c] = free.first();
                if (placed[c] == 0)
                    fail(contacts[c], {contacts[c].line, {}},
                         QStringLiteral("no free name slot is left in %1").arg(m_listFile));
                free.take(placed[c]);
            }
            const NameRecord before = m_list.Names[placed[c] - 1];
            fill(contacts[c], placed[c], m_result.updated[c]);
            m_result.changed[c] = m_list.Names[placed[c] - 1] != before;
        }
        m_result.filled = placed;
        return m_result;
    }

private:
    // Each contact to update takes the first slot not taken yet whose name's card has its UID,
    // or else whose name is its name.
    void matchNames(const QList<Contact> &contacts, QList<int> &placed)
    {
        std::array<bool, kNameSlots> matched{};
        const auto find = [&](const std::function<bool(int slot, const QString &name)> &fits) {
            for (int s = 1; s <= kNameSlots; ++s) {
                const StoredText name = m_list.Names[s - 1].Name;
                if (!name.isEmpty() && !matched[s - 1] && fits(s, decodeText(name)))
                    return s;
            }
            return 0;
        };
        for (qsizetype c = 0; c < contacts.size(); ++c) {
            const Contact &contact = contacts[c];
            int slot = contact.uid.isEmpty() ? 0 : find([&](int s, const QString &name) {
                return cardUid(m_listName, s, name) == contact.uid;
            });
            if (slot == 0)
                slot = find([&](int, const QString &name) { return name == contact.name; });
            if (slot == 0)
                continue;
            matched[slot - 1] = true;
            placed[c] = slot;
            m_result.updated[c] = true;
        }
    }

    [[noreturn]] void fail(const Contact &contact, const FieldOrigin &origin, const QString &what) const
    {
        QString who = QStringLiteral("contact \"%1\"").arg(contact.name);
        if (!origin.field.isEmpty())
            who += QStringLiteral(", ") + origin.field;
        throw InputError(
            atLine(m_shownFile, origin.line > 0 ? origin.line : contact.line, who + QStringLiteral(": ") + what));
    }

    // A new list keeps the alias slots that its file records, and an update replaces the name's
    // details and every alias; other contacts' aliases go after those their slot holds. A text
    // that Windows-1252 cannot hold is refused, or with --replace stored with close characters and
    // named.
    void fill(const Contact &contact, int slot, bool update)
    {
        PlacingOptions placing;
        placing.aliases = m_options.create || m_options.update ? AliasPlacing::Replace : AliasPlacing::AfterHeld;
        placing.replace = m_options.replace;
        // Two people of one name stay two: a new one is named apart, so that a Save in the window
        // acts on one of them only; a contact in the slot its file records (a list's own export)
        // comes back as the list had it.
        placing.nameApart = !update && contact.slot != slot;
        const Placement placement = placeContact(m_list, slot, contact, placing);
        if (const std::optional<PlacingRefusal> &refusal = placement.refusal) {
            if (refusal->kind == PlacingRefusal::Kind::TooFewAliasSlots)
                fail(contact, refusal->origin,
                     QStringLiteral("%1 aliases, and slot %2 of %3 has only %4 free alias slots")
                         .arg(contact.aliases.size())
                         .arg(slot)
                         .arg(m_listFile)
                         .arg(refusal->freeAliasSlots));
            fail(contact, refusal->origin, refusal->message);
        }
        for (const CloseText &close : placement.replaced) {
            QString where = QStringLiteral("contact \"%1\"").arg(oneLine(contact.name));
            if (!close.origin.field.isEmpty())
                where += QStringLiteral(", ") + close.origin.field;
            m_result.replaced.append(atLine(m_shownFile, close.origin.line > 0 ? close.origin.line : contact.line,
                                            QStringLiteral("%1: stored as \"%2\"").arg(where, oneLine(close.text))));
        }
        if (placement.namedApartFrom) {
            m_result.renamed.append(atLine(m_shownFile, contact.line,
                                           QStringLiteral("contact \"%1\": %2 holds another \"%1\", so it is named "
                                                          "\"%3\"")
                                               .arg(oneLine(*placement.namedApartFrom), m_listFile,
                                                    oneLine(decodeText(m_list.Names[slot - 1].Name)))));
        }
    }

    ListFile &m_list;
    ListName m_listName;
    QString m_listFile;
    QString m_shownFile;
    ImportOptions m_options;
    ImportResult m_result;
};

} // namespace

int importRoom(const QDir &workingDir, const ListName &list, const ImportOptions &options)
{
    if (options.create || options.update)
        return kNameSlots;
    const ListFile target = ReadListFile(workingDir, listFileName(list));
    const FreeSlots free(target);
    int room = 0;
    for (int slot = 1; slot <= kNameSlots; ++slot)
        room += free.isFree(slot) ? 1 : 0;
    return room;
}

ImportResult importContacts(const QDir &workingDir, const ListName &list, const QList<Contact> &contacts,
                            const ImportOptions &options, const QString &shownFile)
{
    if (options.create) {
        ListFile target = NewListFile();
        ImportResult result = ContactImport(target, list, shownFile, options).placeAll(contacts);
        if (!makeRegisteredList(
                workingDir, list, target, RegisterFull::Refuse,
                QStringLiteral(
                    "Give --update instead of --create to update its names from the file, or leave out --create to "
                    "add to it.")))
            throw InputError(QStringLiteral("%1 has no free entry: all %2 are used, so the search would not find %3.")
                                 .arg(quoted(kRegisterFileName))
                                 .arg(kRegisterEntries)
                                 .arg(quoted(list.text())));
        return result;
    }
    const ListFileName fileName = listFileName(list);
    // The same lock as the window's commands, from the first read to the last write, so that an
    // import and a command in a window never lose each other's changes.
    const FolderLock lock = FolderLock::exclusive(workingDir);
    ListFile target = ReadListFile(workingDir, fileName);
    const QByteArray before = listFileBytes(target);
    ImportResult result = ContactImport(target, list, shownFile, options).placeAll(contacts);
    // An update that finds every name as the file has it writes nothing, as a sync that changes
    // nothing does, so that the history keeps no version that changed nothing.
    if (listFileBytes(target) != before)
        WriteListFile(workingDir, fileName, target);
    return result;
}
