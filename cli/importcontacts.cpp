#include "cli/importcontacts.h"

#include "cli/clierror.h"
#include "cli/command.h"
#include "cli/textinput.h"

#include "organizer/listoperations.h"
#include "storage/folderlock.h"
#include "storage/listregister.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"

#include <QFile>

#include <algorithm>

namespace {

class ContactPlacer
{
public:
    ContactPlacer(ListFile &list, QString listFile, QString shownFile)
        : m_list(list), m_listFile(std::move(listFile)), m_shownFile(std::move(shownFile))
    {
    }

    int place(const Contact &contact)
    {
        while (m_next < kNameSlots && !m_list.Names[m_next].Name.isEmpty())
            ++m_next;
        if (m_next == kNameSlots)
            fail(contact, {contact.line, {}}, QStringLiteral("no free name slot is left in %1").arg(m_listFile));
        NameRecord &record = m_list.Names[m_next];
        // A free slot may still hold aliases, as Add Name leaves them; the new ones go after them.
        QList<StoredText *> freeAliases;
        for (StoredText &alias : record.Aliases) {
            if (alias.isEmpty())
                freeAliases.append(&alias);
        }
        if (contact.aliases.size() > freeAliases.size()) {
            const FieldOrigin &origin = contact.aliasOrigins.value(freeAliases.size());
            if (contact.aliases.size() > kAliasSlots)
                fail(contact, origin,
                     QStringLiteral("%1 aliases, more than the %2 a name holds")
                         .arg(contact.aliases.size())
                         .arg(kAliasSlots));
            fail(contact, origin,
                 QStringLiteral("%1 aliases, and slot %2 of %3 has only %4 free alias slots")
                     .arg(contact.aliases.size())
                     .arg(m_next + 1)
                     .arg(m_listFile)
                     .arg(freeAliases.size()));
        }
        record.Name = encoded(contact, contact.name, contact.nameOrigin);
        for (int i = 0; i < kDetailCount; ++i)
            record.*NameRecord::Details[i] = encoded(contact, contact.details[i], contact.detailOrigins[i]);
        for (qsizetype a = 0; a < contact.aliases.size(); ++a)
            *freeAliases[a] = encoded(contact, contact.aliases[a], contact.aliasOrigins.value(a));
        return ++m_next;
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
            return m_list.Keep(EncodeText(text));
        } catch (const StorageError &error) {
            fail(contact, origin, error.message());
        }
    }

    ListFile &m_list;
    QString m_listFile;
    QString m_shownFile;
    int m_next = 0;
};

} // namespace

QList<int> importContacts(const QDir &workingDir, const QString &list, const QList<Contact> &contacts, bool create,
                          const QString &shownFile)
{
    const QString fileName = listFileName(list);
    // The register holds the bare name, so a name it cannot hold is refused before anything.
    const QByteArray entry = create ? EncodeText(list) : QByteArray();
    // The same lock as the window's commands, from the first read to the last write, so that an
    // import and a command in a window never lose each other's changes.
    const FolderLock lock = FolderLock::exclusive(workingDir);
    ListFile target;
    if (create) {
        refuseExistingList(workingDir, fileName, QStringLiteral("Import into it without --create."));
        const ListRegister listRegister = ReadRegister(workingDir);
        // Add List would leave the list unregistered; an import says so before it writes anything.
        if (std::none_of(listRegister.Entries.begin(), listRegister.Entries.end(),
                         [](StoredText e) { return e.isEmpty(); }))
            throw CliError(QStringLiteral("%1 has no free entry: all %2 are used, so the search would not find %3.")
                               .arg(kRegisterFileName)
                               .arg(kRegisterEntries)
                               .arg(list));
        target = NewListFile();
    } else {
        target = ReadListFile(workingDir, fileName);
    }
    ContactPlacer placer(target, fileName, shownFile);
    QList<int> filled;
    for (const Contact &contact : contacts)
        filled.append(placer.place(contact));
    WriteListFile(workingDir, fileName, target);
    if (create) {
        try {
            RegisterList(workingDir, entry);
        } catch (const StorageError &) {
            QFile::remove(workingDir.filePath(fileName));
            throw;
        }
    }
    return filled;
}
