/*
 * Syncs the names of one list file with a folder of vCard files, in both directions, by comparing
 * both sides with the status that the last sync saved. Fingerprints of the texts tell whether a
 * name or card changed, and file stamps tell which recorded cards have to be read at all. The
 * recorded pairs are settled first; then names new in the list and cards new in the folder are
 * matched with each other, written out or taken in. What the steps agree on gathers in m_kept,
 * which becomes the next status. Cards are written along the way, the list after them and the
 * status last.
 */
#include "cli/listsync.h"

#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <array>
#include <optional>

#include "cli/cardlines.h"
#include "cli/cardpatch.h"
#include "cli/clierror.h"
#include "cli/fingerprint.h"
#include "cli/syncstatus.h"
#include "cli/textinput.h"
#include "cli/vcard.h"
#include "cli/vdir.h"
#include "storage/folderlock.h"
#include "storage/listfile.h"
#include "storage/regularfile.h"
#include "storage/safesave.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"

namespace {

// A card file of the vdir, read.
struct Card
{
    QString fileName;
    // The stamp from the folder listing, taken before the file is read. A card rewritten between
    // the two is recorded with the older stamp, so the next sync sees a difference and reads it
    // again.
    QByteArray stamp;
    CardLines lines;
    Contact contact;
    // Made from contact and compared directly with the fingerprints of the list's slots: equal
    // ones count as the same texts.
    QByteArray fingerprint;
};

// How one side stands against the last sync's entry. Unreadable is set for cards alone; it keeps a
// card that cannot be read from being mistaken for a deleted one, which would delete its name.
enum class Side
{
    Same,
    Changed,
    Deleted,
    Unreadable
};

// A name and its card as the last sync left them, and what each side holds now.
struct Pair
{
    // Not altered during the sync. Putting it into m_kept as it is makes the next sync find the
    // same difference and try again.
    SyncEntry entry;
    // Set once a pass of compareList has decided the pair, so that the later passes leave it
    // alone.
    bool listCompared = false;
    Side list = Side::Same;
    // The slot the name is in now.
    int slot = 0;
    Side card = Side::Same;
    // Where the card is now, which differs from entry.fileName when the file was renamed. Not to
    // be used while card is Deleted, as it may then be empty or name a file that holds another
    // card.
    QString fileName;
    QByteArray stamp;
    // Empty while the stamp matches and nothing has needed the card's content. It is filled when
    // the stamp is new or the file was renamed, and settle relies on that when it dereferences it
    // for a changed card.
    std::optional<Card> read;
};

// Holds the state of one sync. Call run() once for each object, as the member lists are appended
// to and not cleared.
class ListSync
{
public:
    ListSync(const QDir &workingDir, const QString &list, const QDir &vdir, const SyncOptions &options)
        : m_workingDir(workingDir), m_list(list), m_fileName(listFileName(ListName(list)).text()), m_vdir(vdir),
          m_options(options)
    {
    }

    SyncReport run()
    {
        // Held until run() returns, so that whoever takes the same lock cannot change the list
        // between the read here and the write near the end.
        const FolderLock lock = FolderLock::exclusive(m_workingDir);
        m_listFile = ReadListFile(m_workingDir, ListFileName(m_fileName));
        const QString statusName = syncStatusFileName(m_list);
        const QString statusPath = m_workingDir.filePath(statusName);
        QByteArray statusBytes;
        if (!isAbsent(statusPath, statusName))
            statusBytes = readRegularFile(statusPath, statusName).view().toByteArray();
        const SyncStatus status = parseSyncStatus(statusBytes, statusName);
        // Absolute and cleaned, so that a relative path or a trailing slash still compares equal
        // to the recorded folder. Links are not resolved: the same folder reached through another
        // link counts as a different one.
        const QString vdirPath = QDir::cleanPath(m_vdir.absolutePath());
        // Another folder's cards would all look deleted, and so would every name.
        if (!status.vdir.isEmpty() && status.vdir != vdirPath)
            throw CliError(QStringLiteral("%1 was last synced with the folder %2, not %3: sync it with that folder, "
                                          "or remove %4 to sync it with this one anew")
                               .arg(m_fileName, status.vdir, vdirPath, statusName));
        // Tested before mkpath, which would otherwise make the missing folder and leave it behind
        // after a refusal. With forceDelete the sync goes on with the empty folder made below.
        if (!status.entries.isEmpty() && !QFileInfo(vdirPath).isDir())
            refuseEmptied(status);
        if (!QDir().mkpath(vdirPath))
            throw CliError(QStringLiteral("Cannot make the folder %1").arg(m_vdir.path()));
        // Built here and not in the constructor, since the folder may not exist before mkpath.
        m_cards.emplace(m_vdir);
        for (const CardFile &file : m_cards->cards())
            m_files.insert(file.fileName, file.stamp);
        // One recorded file that is still there is enough to go on: with 40 entries and 39 files
        // gone, those 39 count as deleted unless their UIDs turn up in other files. The test looks
        // at file names alone, so a folder whose cards were all renamed is refused too, unless
        // forceDelete is set.
        if (std::none_of(status.entries.begin(), status.entries.end(),
                         [&](const SyncEntry &entry) { return m_files.contains(entry.fileName); }))
            refuseEmptied(status);
        // Has to come before compareList, whose used() reads the fingerprints filled here.
        for (int slot = 1; slot <= kNameSlots; ++slot)
            refreshSlot(slot);
        for (const SyncEntry &entry : status.entries) {
            Pair pair;
            pair.entry = entry;
            m_pairs.append(pair);
        }

        // Both sides are compared before any pair is settled, since settle needs both results.
        // settle comes before the last two steps because it frees slots and puts cards that come
        // back into m_newCards.
        compareList();
        compareCards();
        for (Pair &pair : m_pairs)
            settle(pair);
        // Names go before cards: a new card with the same texts as an added name is paired with it
        // here, where takeNewCards would put it into a second slot as a duplicate.
        pairAddedNames();
        takeNewCards();

        // If a sync ends between the list's save and the status's, the old status makes the next
        // one compare again: a changed card that was already taken then shows as changed on both
        // sides with equal texts, and is just recorded.
        if (m_listChanged) {
            WriteListFile(m_workingDir, ListFileName(m_fileName), m_listFile);
            m_report.listSaved = true;
        }
        // sameEntries compares position by position, so the order has to be fixed. Two entries can
        // share a slot when one of them was kept as the last sync left it, and the UID then
        // decides.
        std::sort(m_kept.begin(), m_kept.end(), [](const SyncEntry &a, const SyncEntry &b) {
            return a.slot != b.slot ? a.slot < b.slot : a.uid < b.uid;
        });
        // When nothing changed, the bytes that were read are used again and the file is not
        // rewritten. The recorded folder can differ from vdirPath here only when it is empty, as
        // any other mismatch was refused above.
        const QByteArray bytes = sameEntries(status.entries, m_kept) && status.vdir == vdirPath
                                     ? statusBytes
                                     : syncStatusBytes({vdirPath, m_kept});
        if (bytes != statusBytes) {
            saveFileAtomically(statusPath, statusName, bytes);
            m_report.statusSaved = true;
        }
        return m_report;
    }

private:
    // An unmounted disk or a moved link shows an empty folder, or none, where every card would look
    // deleted on the phone, and so every name would be deleted; vdirsyncer refuses the same.
    void refuseEmptied(const SyncStatus &status) const
    {
        // Without entries, as on a first sync, no name can be taken for deleted, so an empty
        // folder is fine.
        if (status.entries.isEmpty() || m_options.forceDelete)
            return;
        throw CliError(QStringLiteral("Every card that the last sync of %1 saw in %2 is gone (%3 of them): is a disk "
                                      "not mounted, or a link moved? Nothing was changed. If the cards were deleted "
                                      "on purpose, sync with --force-delete to delete their names from the list too")
                           .arg(m_fileName, m_vdir.path())
                           .arg(status.entries.size()));
    }

    static bool sameEntries(const QList<SyncEntry> &a, const QList<SyncEntry> &b)
    {
        // Both ends are given for both lists, so lists of different lengths are unequal.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SyncEntry &x, const SyncEntry &y) {
            return x.slot == y.slot && x.stamp == y.stamp && x.fingerprint == y.fingerprint && x.uid == y.uid &&
                   x.fileName == y.fileName;
        });
    }

    // The range is tested before the index, since entry.slot comes from the status file. A slot
    // without a name has an empty fingerprint.
    bool used(int slot) const { return slot >= 1 && slot <= kNameSlots && !m_fingerprints[slot - 1].isEmpty(); }

    // Has to follow every change to a slot of m_listFile, or contactAt would return the former
    // texts and used() the former state.
    void refreshSlot(int slot)
    {
        const NameRecord &record = m_listFile.Names[slot - 1];
        m_contacts[slot - 1].reset();
        m_fingerprints[slot - 1] = record.Name.isEmpty() ? QByteArray() : fingerprintOf(record);
    }

    // Decoded only for the slots that change, as most do not.
    const Contact &contactAt(int slot)
    {
        // The reference returned points into m_contacts and holds until refreshSlot runs for this
        // slot.
        std::optional<Contact> &contact = m_contacts[slot - 1];
        if (!contact)
            contact = contactOf(m_listFile.Names[slot - 1], slot);
        return *contact;
    }

    // A name is where the last sync left it, or in another slot with the same texts (moved), or
    // its slot holds other texts (changed in place), or it is gone.
    void compareList()
    {
        // Marks the slots already given to a pair, so that two entries with equal texts get two
        // different slots.
        std::array<bool, kNameSlots> claimed{};
        const auto claim = [&](Pair &pair, Side side, int slot) {
            pair.listCompared = true;
            pair.list = side;
            pair.slot = slot;
            claimed[slot - 1] = true;
        };
        // Same slot and same texts come first. If slots 2 and 5 hold equal texts, each entry keeps
        // its own slot and neither looks moved.
        for (Pair &pair : m_pairs) {
            const int slot = pair.entry.slot;
            if (used(slot) && !claimed[slot - 1] && m_fingerprints[slot - 1] == pair.entry.fingerprint)
                claim(pair, Side::Same, slot);
        }
        // Moves come before changes in place. When the names in slots 1 and 2 were swapped, each
        // entry finds its fingerprint in the other slot and stays Same; the next pass alone would
        // call both changed and rewrite two cards.
        for (Pair &pair : m_pairs) {
            for (int slot = 1; slot <= kNameSlots && !pair.listCompared; ++slot) {
                if (used(slot) && !claimed[slot - 1] && m_fingerprints[slot - 1] == pair.entry.fingerprint)
                    claim(pair, Side::Same, slot);
            }
        }
        // These entries have their texts in no unclaimed slot. If the name in slot 3 was deleted
        // and the one in slot 4 moved up to 3, slot 3 is claimed by now, so the entry of slot 3 is
        // Deleted and not Changed.
        for (Pair &pair : m_pairs) {
            if (pair.listCompared)
                continue;
            const int slot = pair.entry.slot;
            if (used(slot) && !claimed[slot - 1]) {
                claim(pair, Side::Changed, slot);
            } else {
                pair.listCompared = true;
                pair.list = Side::Deleted;
            }
        }
        for (int slot = 1; slot <= kNameSlots; ++slot) {
            if (used(slot) && !claimed[slot - 1])
                m_added.append(slot);
        }
    }

    // A card is unchanged while its file's stamp is; a card whose file is gone may be under
    // another name, found by its UID among the files no name has.
    void compareCards()
    {
        QSet<QString> known;
        for (const Pair &pair : std::as_const(m_pairs))
            known.insert(pair.entry.fileName);
        for (Pair &pair : m_pairs) {
            const auto file = m_files.constFind(pair.entry.fileName);
            if (file == m_files.constEnd()) {
                pair.card = Side::Deleted;
                continue;
            }
            pair.fileName = file.key();
            pair.stamp = file.value();
            // The card side is Same by default, and the file need not be read.
            if (pair.stamp == pair.entry.stamp)
                continue;
            pair.read = readCard(pair.fileName, pair.stamp);
            if (!pair.read) {
                pair.card = Side::Unreadable;
            } else if (pair.read->lines.uid != pair.entry.uid) {
                // The file holds another card now: this one is gone, that one is new.
                known.remove(pair.fileName);
                // The loop below reads the file again, as a new card or as the renamed card of
                // another pair.
                pair.read.reset();
                pair.card = Side::Deleted;
            } else {
                pair.card = pair.read->fingerprint == pair.entry.fingerprint ? Side::Same : Side::Changed;
            }
        }
        for (auto file = m_files.constBegin(); file != m_files.constEnd(); ++file) {
            if (known.contains(file.key()))
                continue;
            std::optional<Card> card = readCard(file.key(), file.value());
            if (!card)
                continue;
            // Needs the first loop to have marked the missing cards. A pair found here is no
            // longer Deleted, so a second file with the same UID becomes a new card. An entry
            // without a UID matches nothing, or it would take any card that has none.
            const auto moved = std::find_if(m_pairs.begin(), m_pairs.end(), [&](const Pair &pair) {
                return pair.card == Side::Deleted && !pair.entry.uid.isEmpty() && pair.entry.uid == card->lines.uid;
            });
            if (moved == m_pairs.end()) {
                m_newCards.append(*card);
                continue;
            }
            moved->fileName = card->fileName;
            moved->stamp = card->stamp;
            moved->card = card->fingerprint == moved->entry.fingerprint ? Side::Same : Side::Changed;
            moved->read = std::move(card);
        }
        // m_files is a hash without a fixed order; sorting keeps the slots that new cards get from
        // depending on it.
        std::sort(m_newCards.begin(), m_newCards.end(),
                  [](const Card &a, const Card &b) { return a.fileName < b.fileName; });
    }

    // Brings one pair to agreement and records it in m_kept. A pair deleted on both sides matches
    // none of the branches, so nothing is recorded and it is forgotten.
    void settle(Pair &pair)
    {
        const SyncEntry &entry = pair.entry;
        if (pair.card == Side::Unreadable) {
            m_kept.append(entry);
            return;
        }
        const bool listChanged = pair.list == Side::Changed;
        const bool cardChanged = pair.card == Side::Changed;
        if (pair.list != Side::Deleted && pair.card != Side::Deleted) {
            if (!listChanged && !cardChanged) {
                // The stamp may be new: vdirsyncer wrote the same card again, or a property we
                // do not hold changed.
                m_kept.append({entry.uid, pair.fileName, pair.slot, entry.fingerprint, pair.stamp});
            } else if (!cardChanged) {
                send(pair, QStringLiteral("sent %1 (slot %2): card %3 changed"));
            } else if (!listChanged) {
                // When the card cannot be taken, the old stamp and fingerprint are recorded with
                // the present slot. With the new stamp, the next sync would count the card as
                // unchanged and not try it again.
                if (take(*pair.read, pair.slot, QStringLiteral("took %1 (%2): slot %3 changed")))
                    m_kept.append({entry.uid, pair.fileName, pair.slot, pair.read->fingerprint, pair.stamp});
                else
                    m_kept.append({entry.uid, entry.fileName, pair.slot, entry.fingerprint, entry.stamp});
            } else if (pair.read->fingerprint == m_fingerprints[pair.slot - 1]) {
                // Both sides were changed to the same texts, so there is no conflict and nothing
                // to write.
                m_kept.append({entry.uid, pair.fileName, pair.slot, pair.read->fingerprint, pair.stamp});
            } else {
                // The list wins. The report names the card's differing texts, which send then
                // replaces.
                m_report.conflicts.append(conflict(contactAt(pair.slot), pair.read->contact, pair.fileName));
                send(pair, QStringLiteral("sent %1 (slot %2): card %3 changed, as the list has it"));
            }
            return;
        }
        // A card that a phone changed in any property, even one the list does not hold, is kept.
        const bool cardTouched = cardChanged || (pair.card == Side::Same && pair.stamp != entry.stamp);
        if (pair.list == Side::Deleted && pair.card == Side::Same && !cardTouched) {
            // The stamp goes along so that a card changed since the listing is left for the next
            // sync and not deleted.
            if (m_cards->remove(pair.fileName, pair.stamp) == CardWrite::ChangedMeanwhile)
                return leaveChanged(pair);
            ++m_report.cardsRemoved;
            m_report.sent.append(QStringLiteral("sent: card %1 deleted").arg(shown(pair.fileName)));
        } else if (pair.list == Side::Deleted && cardTouched) {
            m_report.conflicts.append(QStringLiteral("kept %1 (%2): deleted from %3 but changed in its card, so "
                                                     "it comes back")
                                          .arg(quoted(pair.read->contact.name), shown(pair.fileName), m_fileName));
            // From here on it is treated as a new card: paired with an added name of the same
            // texts, or put into a free slot. The old entry is not kept.
            m_newCards.append(*pair.read);
        } else if (pair.card == Side::Deleted && pair.list == Side::Same) {
            // Copied, because refreshSlot below resets the contact it comes from.
            const QString name = contactAt(pair.slot).name;
            m_listFile.Names[pair.slot - 1] = NameRecord();
            m_listChanged = true;
            refreshSlot(pair.slot);
            m_report.taken.append(
                QStringLiteral("took: %1 deleted from slot %2, as its card was").arg(quoted(name)).arg(pair.slot));
        } else if (pair.card == Side::Deleted && listChanged) {
            m_report.conflicts.append(
                QStringLiteral("kept %1 (slot %2): its card was deleted but the name changed, so the card comes back")
                    .arg(quoted(contactAt(pair.slot).name))
                    .arg(pair.slot));
            writeNewCard(pair.slot, entry.uid);
        }
    }

    // The list's texts into the card, every other property of the card as it is.
    void send(Pair &pair, const QString &message)
    {
        // A card whose stamp is unchanged has not been read yet.
        if (!pair.read)
            pair.read = readCard(pair.fileName, pair.stamp);
        if (!pair.read) {
            // The old entry still has the former fingerprint, so the next sync finds the name
            // changed again and retries.
            m_kept.append(pair.entry);
            return;
        }
        const Contact &contact = contactAt(pair.slot);
        const QByteArray bytes = patchCard(pair.read->lines, pair.read->contact, contact, m_list);
        // vdirsyncer takes no lock: a card it wrote since it was read is not written over.
        QByteArray stamp;
        if (m_cards->replace(pair.fileName, bytes, pair.stamp, &stamp) == CardWrite::ChangedMeanwhile)
            return leaveChanged(pair);
        ++m_report.cardsWritten;
        m_report.sent.append(message.arg(quoted(contact.name)).arg(pair.slot).arg(shown(pair.fileName)));
        // The list's fingerprint and the stamp of the file just written: the next sync then finds
        // both sides unchanged.
        m_kept.append({pair.entry.uid, pair.fileName, pair.slot, m_fingerprints[pair.slot - 1], stamp});
    }

    // A card changed by another program between this sync's look at it and its write stays as that
    // program left it, and so does what the last sync saw: the next sync finds it changed on both
    // sides.
    void leaveChanged(const Pair &pair)
    {
        m_report.left.append(QStringLiteral("left %1: it changed while this sync ran; the next sync takes it")
                                 .arg(shown(pair.fileName)));
        m_kept.append(pair.entry);
    }

    QString conflict(const Contact &kept, const Contact &card, const QString &fileName) const
    {
        QStringList differences;
        if (kept.name != card.name)
            differences.append(QStringLiteral("name %1 (the card had %2)").arg(quoted(kept.name), quoted(card.name)));
        for (int i = 0; i < kDetailCount; ++i) {
            if (kept.details[i] != card.details[i])
                differences.append(
                    QStringLiteral("%1 %2 (the card had %3)")
                        .arg(kDetailLabels[i].toLower(), quoted(kept.details[i]), quoted(card.details[i])));
        }
        // Compared together with their slots, so equal aliases in different slots count as a
        // difference too.
        if (placedAliases(kept) != placedAliases(card))
            differences.append(QStringLiteral("aliases %1 (the card had %2)")
                                   .arg(quoted(kept.aliases.join(QStringLiteral(", "))),
                                        quoted(card.aliases.join(QStringLiteral(", ")))));
        return QStringLiteral("conflict %1 (slot %2, %3): changed in both; the list's texts are kept: %4")
            .arg(quoted(kept.name))
            .arg(kept.slot)
            .arg(shown(fileName), differences.join(QStringLiteral("; ")));
    }

    // A name new in the list is a card the vdir has with the same texts (a sync ended before it
    // saved its status, or an export), or else a new card.
    void pairAddedNames()
    {
        for (int slot : std::as_const(m_added)) {
            const auto same = std::find_if(m_newCards.begin(), m_newCards.end(), [&](const Card &card) {
                return card.fingerprint == m_fingerprints[slot - 1];
            });
            if (same != m_newCards.end()) {
                m_kept.append({same->lines.uid, same->fileName, slot, same->fingerprint, same->stamp});
                // Taken out so that a second name with the same texts does not get the same card,
                // and takeNewCards does not add it again.
                m_newCards.erase(same);
                continue;
            }
            writeNewCard(slot, QString());
        }
    }

    // Makes a card from a slot and records the pair. An empty uid asks for the one writeVCards
    // gives, or a random one when that is in use; a uid passed in is used as it is.
    void writeNewCard(int slot, QString uid)
    {
        const Contact &contact = contactAt(slot);
        QByteArray bytes = writeVCards({contact}, VCardVersion::V4, m_list);
        // Read back to learn the UID that writeVCards put in, and to have the lines in which
        // withUid replaces it.
        const CardLines lines = readCardLines(bytes, m_fileName);
        if (uid.isEmpty()) {
            uid = lines.uid;
            // The UID export makes follows the list, the slot and the name, which a name deleted
            // and added again repeats.
            while (uidTaken(uid) || m_files.contains(cardFileName(uid)))
                uid = QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        }
        if (uid != lines.uid)
            bytes = withUid(lines, uid);
        QString fileName = cardFileName(uid);
        QByteArray stamp;
        // A card that comes back keeps its UID, but never takes another card's file, nor the name of
        // anything else in the folder (a link, a pipe, a folder).
        while (m_files.contains(fileName) || m_cards->create(fileName, bytes, &stamp) == CardWrite::ChangedMeanwhile)
            fileName = QUuid::createUuid().toString(QUuid::WithoutBraces) + kCardFileExtension;
        ++m_report.cardsWritten;
        // Keeps the cards made later in this run from choosing the same file name.
        m_files.insert(fileName, stamp);
        m_report.sent.append(
            QStringLiteral("sent %1 (slot %2): new card %3").arg(quoted(contact.name)).arg(slot).arg(shown(fileName)));
        m_kept.append({uid, fileName, slot, m_fingerprints[slot - 1], m_files.value(fileName)});
    }

    // The pairs are searched as well as m_kept, so the UID of a card deleted in this very run is
    // not given to a new one.
    bool uidTaken(const QString &uid) const
    {
        const auto same = [&](const auto &item) { return item.uid == uid; };
        return std::any_of(m_kept.begin(), m_kept.end(), same) ||
               std::any_of(m_pairs.begin(), m_pairs.end(), [&](const Pair &pair) { return pair.entry.uid == uid; }) ||
               std::any_of(m_newCards.begin(), m_newCards.end(),
                           [&](const Card &card) { return card.lines.uid == uid; });
    }

    // New cards go into the free slots, lowest first, in the order of their files' names.
    void takeNewCards()
    {
        // Not reset between cards, as the slots passed over are in use. A card that take refuses
        // leaves its slot free, and the next card tries the same one.
        int slot = 1;
        for (const Card &card : std::as_const(m_newCards)) {
            while (slot <= kNameSlots && !m_listFile.Names[slot - 1].Name.isEmpty())
                ++slot;
            if (slot > kNameSlots) {
                m_report.left.append(QStringLiteral("left %1 (%2): no free name slot is left in %3")
                                         .arg(quoted(card.contact.name), shown(card.fileName), m_fileName));
                // Goes on, so that each card left out is reported. None of them enters m_kept, so
                // they are new again at the next sync.
                continue;
            }
            if (take(card, slot, QStringLiteral("took %1 (%2): new in slot %3")))
                m_kept.append({card.lines.uid, card.fileName, slot, card.fingerprint, card.stamp});
        }
    }

    // The card's texts into the slot, or nothing when one of them cannot be stored.
    bool take(const Card &card, int slot, const QString &message)
    {
        const Contact &contact = card.contact;
        const QString where = shown(card.fileName);
        ListFile &list = m_listFile;
        const auto encoded = [&](const QString &text, const FieldOrigin &origin) {
            try {
                return list.keep(encodeText(text));
            } catch (const StorageError &error) {
                // Becomes a CliError, so that the catch below handles it like too many aliases. An
                // origin without a line falls back to the contact's own.
                throw CliError(atLine(
                    where, origin.line > 0 ? origin.line : contact.line,
                    QStringLiteral("contact %1, %2: %3").arg(quoted(contact.name), origin.field, error.message())));
            }
        };
        try {
            // Indexes count from 0, so value(kAliasSlots) is the origin of the first alias past
            // the limit.
            if (contact.aliases.size() > kAliasSlots)
                throw CliError(atLine(where, contact.aliasOrigins.value(kAliasSlots).line,
                                      QStringLiteral("contact %1: %2 aliases, more than the %3 a name holds")
                                          .arg(quoted(contact.name))
                                          .arg(contact.aliases.size())
                                          .arg(kAliasSlots)));
            // Filled apart and assigned whole at the end: a text that fails halfway leaves the
            // slot as it was, and no alias of the slot's former name stays behind.
            NameRecord record;
            record.Name = encoded(contact.name, contact.nameOrigin);
            for (int i = 0; i < kDetailCount; ++i)
                record.*NameRecord::kDetails[i] = encoded(contact.details[i], contact.detailOrigins[i]);
            const QList<QPair<int, QString>> aliases = placedAliases(contact);
            for (qsizetype a = 0; a < aliases.size(); ++a)
                record.Aliases[aliases[a].first - 1] = encoded(aliases[a].second, contact.aliasOrigins.value(a));
            list.Names[slot - 1] = record;
        } catch (const CliError &error) {
            m_report.left.append(QStringLiteral("left %1 as it is: %2").arg(where, error.message()));
            return false;
        }
        m_listChanged = true;
        refreshSlot(slot);
        m_report.taken.append(message.arg(quoted(contact.name), where).arg(slot));
        return true;
    }

    // Turns a failure into a line of the report and an empty result, so that one bad file does not
    // stop the sync of the others.
    std::optional<Card> readCard(const QString &fileName, const QByteArray &stamp)
    {
        const QString where = shown(fileName);
        try {
            Card card{fileName, stamp, readCardLines(m_cards->read(fileName), where), {}, {}};
            card.contact = mappedContact(card.lines, where);
            card.fingerprint = fingerprintOf(card.contact);
            return card;
        } catch (const CliError &error) {
            m_report.left.append(QStringLiteral("left %1 as it is: %2").arg(where, error.message()));
        } catch (const StorageError &error) {
            m_report.left.append(QStringLiteral("left %1 as it is: %2").arg(where, error.message()));
        }
        return std::nullopt;
    }

    QString shown(const QString &fileName) const { return m_vdir.filePath(fileName); }

    QDir m_workingDir;
    QString m_list;
    QString m_fileName;
    QDir m_vdir;
    SyncOptions m_options;
    std::optional<CardFolder> m_cards;
    ListFile m_listFile;
    bool m_listChanged = false;
    std::array<std::optional<Contact>, kNameSlots> m_contacts;
    // Index 0 is slot 1, as in m_contacts.
    std::array<QByteArray, kNameSlots> m_fingerprints;
    // Stamps by file name, as listed at the start, with the cards that writeNewCard adds.
    QHash<QString, QByteArray> m_files;
    QList<Pair> m_pairs;
    QList<int> m_added;
    QList<Card> m_newCards;
    // A pair that is still in use has to be entered here, or the next sync takes its name and its
    // card for new ones.
    QList<SyncEntry> m_kept;
    SyncReport m_report;
};

} // namespace

SyncReport syncList(const QDir &workingDir, const QString &list, const QDir &vdir, const SyncOptions &options)
{
    return ListSync(workingDir, list, vdir, options).run();
}
