#include "cli/importcontacts.h"

#include <QFile>

#include <algorithm>

#include "cli/clierror.h"
#include "cli/command.h"
#include "cli/textinput.h"
#include "organizer/listoperations.h"
#include "storage/folderlock.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"

namespace {

bool registerNames(const QDir &workingDir, const QByteArray &entry)
{
    try {
        const ListRegister listRegister = ReadRegister(workingDir);
        return std::find(listRegister.Entries.begin(), listRegister.Entries.end(), QByteArrayView(entry)) !=
               listRegister.Entries.end();
    } catch (const StorageError &) {
        return false;
    }
}

// Puts contacts into the free name slots of a list. A new list keeps the name and alias slots that
// its file records, as export writes them, so that an exported list comes back as it was; a list
// that is there takes the contacts into its first free slots, around the names it has.
class ContactPlacer
{
public:
    ContactPlacer(ListFile &list, QString listFile, QString shownFile, bool keepSlots)
        : m_list(list), m_listFile(std::move(listFile)), m_shownFile(std::move(shownFile)), m_keepSlots(keepSlots)
    {
    }

    // Returns the slot of each contact, numbered from 1.
    QList<int> placeAll(const QList<Contact> &contacts)
    {
        std::array<bool, kNameSlots> taken{};
        for (int s = 0; s < kNameSlots; ++s)
            taken[s] = !m_list.Names[s].Name.isEmpty();
        QList<int> placed(contacts.size(), 0);
        // First the slots the file asks for, the first contact to ask winning; then the others, in
        // file order, so that a refusal names the first contact that does not fit.
        if (m_keepSlots) {
            for (qsizetype c = 0; c < contacts.size(); ++c) {
                const int slot = contacts[c].slot;
                if (slot >= 1 && slot <= kNameSlots && !taken[slot - 1]) {
                    taken[slot - 1] = true;
                    placed[c] = slot;
                }
            }
        }
        int next = 0;
        for (qsizetype c = 0; c < contacts.size(); ++c) {
            if (placed[c] == 0) {
                while (next < kNameSlots && taken[next])
                    ++next;
                if (next == kNameSlots)
                    fail(contacts[c], {contacts[c].line, {}},
                         QStringLiteral("no free name slot is left in %1").arg(m_listFile));
                taken[next] = true;
                placed[c] = next + 1;
            }
            fill(contacts[c], placed[c]);
        }
        return placed;
    }

private:
    [[noreturn]] void fail(const Contact &contact, const FieldOrigin &origin, const QString &what) const
    {
        QString who = QStringLiteral("contact \"%1\"").arg(contact.name);
        if (!origin.field.isEmpty())
            who += QStringLiteral(", ") + origin.field;
        throw CliError(
            atLine(m_shownFile, origin.line > 0 ? origin.line : contact.line, who + QStringLiteral(": ") + what));
    }

    StoredText encoded(const Contact &contact, const QString &text, const FieldOrigin &origin)
    {
        try {
            return m_list.keep(encodeText(text));
        } catch (const StorageError &error) {
            fail(contact, origin, error.message());
        }
    }

    // The alias slots that take a contact's aliases: those its file records when they fit, else
    // the first free ones. A free name slot may still hold aliases, as Add Name leaves them; the
    // new ones go after them.
    QList<StoredText *> aliasTargets(const Contact &contact, NameRecord &record, int slot) const
    {
        QList<StoredText *> targets;
        if (m_keepSlots && keptAliasSlots(contact)) {
            for (int at : contact.aliasSlots)
                targets.append(&record.Aliases[at - 1]);
            return targets;
        }
        for (StoredText &alias : record.Aliases) {
            if (alias.isEmpty())
                targets.append(&alias);
        }
        if (contact.aliases.size() > targets.size()) {
            const FieldOrigin &origin = contact.aliasOrigins.value(targets.size());
            if (contact.aliases.size() > kAliasSlots)
                fail(contact, origin,
                     QStringLiteral("%1 aliases, more than the %2 a name holds")
                         .arg(contact.aliases.size())
                         .arg(kAliasSlots));
            fail(contact, origin,
                 QStringLiteral("%1 aliases, and slot %2 of %3 has only %4 free alias slots")
                     .arg(contact.aliases.size())
                     .arg(slot)
                     .arg(m_listFile)
                     .arg(targets.size()));
        }
        return targets;
    }

    // Whether every alias has an alias slot of its own, in the order of the aliases.
    static bool keptAliasSlots(const Contact &contact)
    {
        if (contact.aliasSlots.size() != contact.aliases.size())
            return false;
        int previous = 0;
        for (int at : contact.aliasSlots) {
            if (at <= previous || at > kAliasSlots)
                return false;
            previous = at;
        }
        return true;
    }

    void fill(const Contact &contact, int slot)
    {
        NameRecord &record = m_list.Names[slot - 1];
        const QList<StoredText *> targets = aliasTargets(contact, record, slot);
        record.Name = encoded(contact, contact.name, contact.nameOrigin);
        for (int i = 0; i < kDetailCount; ++i)
            record.*NameRecord::kDetails[i] = encoded(contact, contact.details[i], contact.detailOrigins[i]);
        for (qsizetype a = 0; a < contact.aliases.size(); ++a)
            *targets[a] = encoded(contact, contact.aliases[a], contact.aliasOrigins.value(a));
    }

    ListFile &m_list;
    QString m_listFile;
    QString m_shownFile;
    bool m_keepSlots;
};

} // namespace

QList<int> importContacts(const QDir &workingDir, const QString &list, const QList<Contact> &contacts, bool create,
                          const QString &shownFile)
{
    const QString fileName = listFileName(list);
    // The register holds the bare name, so a name it cannot hold is refused before anything.
    const QByteArray entry = create ? encodeText(list) : QByteArray();
    // The same lock as the window's commands, from the first read to the last write, so that an
    // import and a command in a window never lose each other's changes.
    const FolderLock lock = FolderLock::exclusive(workingDir);
    ListFile target;
    ListRegister listRegister;
    if (create) {
        refuseExistingList(workingDir, fileName, QStringLiteral("Import into it without --create."));
        listRegister = ReadRegister(workingDir);
        // Add List would leave the list unregistered; an import says so before it writes anything.
        const auto freeEntry = std::find_if(listRegister.Entries.begin(), listRegister.Entries.end(),
                                            [](StoredText e) { return e.isEmpty(); });
        if (freeEntry == listRegister.Entries.end())
            throw CliError(QStringLiteral("%1 has no free entry: all %2 are used, so the search would not find %3.")
                               .arg(kRegisterFileName)
                               .arg(kRegisterEntries)
                               .arg(list));
        *freeEntry = entry;
        target = NewListFile();
    } else {
        target = ReadListFile(workingDir, fileName);
    }
    ContactPlacer placer(target, fileName, shownFile, create);
    QList<int> filled = placer.placeAll(contacts);
    WriteListFile(workingDir, fileName, target);
    if (create) {
        try {
            WriteRegister(workingDir, listRegister);
        } catch (const StorageError &) {
            // A register that was replaced but whose folder could not be synced names the list:
            // the list stays then.
            if (!registerNames(workingDir, entry))
                QFile::remove(workingDir.filePath(fileName));
            throw;
        }
    }
    return filled;
}
