#include "sync/listsync.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <array>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "contacts/closeletters.h"
#include "contacts/inputerror.h"
#include "contacts/nameslot.h"
#include "contacts/textinput.h"
#include "organizer/freeslots.h"
#include "storage/folderlock.h"
#include "storage/listfile.h"
#include "storage/regularfile.h"
#include "storage/safesave.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"
#include "sync/fingerprint.h"
#include "sync/syncmerge.h"
#include "sync/syncstatus.h"
#include "sync/syncstep.h"
#include "sync/vdir.h"
#include "vcard/cardlines.h"
#include "vcard/cardpatch.h"
#include "vcard/vcard.h"
#include "vcard/vcardfields.h"

namespace {

// How many removed cards the status holds for their names to come back, the newest, and how many
// bytes of them at most: the status is read on every sync.
constexpr qsizetype kGoneCardsHeld = 200;
constexpr qsizetype kGoneBytesHeld = qsizetype(4) << 20;
// How often a sync looks, a millisecond apart, for the clock's tick after its writes to pass
// (syncstep.h): a tick is 1 to 10 ms.
constexpr int kSettleLooks = 20;

// A card file of the vdir, read.
struct Card
{
    QString fileName;
    QByteArray stamp;
    CardLines lines;
    Contact contact;
    QByteArray fingerprint;
    SyncTexts texts;
};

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
    SyncEntry entry;
    bool listCompared = false;
    Side list = Side::Same;
    // The slot the name is in now.
    int slot = 0;
    Side card = Side::Same;
    QString fileName;
    QByteArray stamp;
    std::optional<Card> read;
};

// card with a line that says when this sync wrote it, in place of the one it had; the line's value
// into revision when given.
QByteArray withRevision(CardLines card, QByteArray *revision = nullptr)
{
    card.lines.removeIf([](const CardLine &line) { return line.name == kRevisionProperty; });
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmss.zzzZ")).toUtf8();
    card.lines.append(cardLine(kRevisionProperty.toUtf8() + ':' + now));
    if (revision)
        *revision = now;
    return card.bytes();
}

// The value of the card's X-QUORVANE-REV, empty where it has none.
QByteArray revisionOf(const CardLines &card)
{
    for (const CardLine &line : card.lines) {
        if (line.name == kRevisionProperty)
            return line.value.trimmed();
    }
    return {};
}

class ListSync
{
public:
    ListSync(const QDir &workingDir, const ListName &list, const QDir &vdir, const SyncOptions &options)
        : m_workingDir(workingDir), m_list(list), m_fileName(listFileName(list).text()), m_vdir(vdir),
          m_options(options)
    {
    }

    SyncReport run()
    {
        const FolderLock lock = FolderLock::exclusive(m_workingDir);
        const QString listPath = m_workingDir.filePath(m_fileName);
        const QString statusName = syncStatusFileName(listFileName(m_list));
        const QString statusPath = m_workingDir.filePath(statusName);
        const QString pendingName = syncPendingFileName(listFileName(m_list));
        const QString pendingPath = m_workingDir.filePath(pendingName);
        const QString vdirPath = QDir::cleanPath(m_vdir.absolutePath());
        // The status is read first, for the pass-over; one that cannot be read is read again after
        // the list, so that a sync that fails says what it always said.
        QByteArray statusBytes;
        FileIdentity statusRead;
        bool statusTaken = false;
        try {
            if (!isAbsent(statusPath, statusName))
                statusBytes = readStateFile(m_workingDir, statusName, &statusRead).view().toByteArray();
            statusTaken = true;
        } catch (const InputError &) {
        } catch (const StorageError &) {
        }
        if (statusTaken && passesOver(statusBytes, listPath, pendingPath, vdirPath)) {
            m_report.passedOver = true;
            return m_report;
        }
        m_listFile = ReadListFile(m_workingDir, listFileName(m_list));
        if (!statusTaken && !isAbsent(statusPath, statusName))
            statusBytes = readStateFile(m_workingDir, statusName, &statusRead).view().toByteArray();
        SyncStatus status = parseSyncStatus(statusBytes, statusName);
        // A sync ended after it saved the list but before the status: the status it meant to save
        // is the one that fits the list.
        const bool pending = !isAbsent(pendingPath, pendingName);
        if (pending) {
            const SyncStatus meant =
                parseSyncStatus(readStateFile(m_workingDir, pendingName).view().toByteArray(), pendingName);
            if (meant.list == fingerprintOf(m_listFile)) {
                status = meant;
                status.list.clear();
                statusBytes.clear();
            }
        }
        // Another folder's cards would all look deleted, and so would every name.
        if (!status.vdir.isEmpty() && status.vdir != vdirPath)
            throw InputError(QStringLiteral("%1 was last synced with the folder %2, not %3: sync it with that folder, "
                                            "or remove %4 to sync it with this one anew")
                                 .arg(m_fileName, status.vdir, vdirPath, statusName));
        if (!status.entries.isEmpty() && !QFileInfo(vdirPath).isDir())
            refuseEmptied(status);
        if (!m_options.dryRun && !QDir().mkpath(vdirPath))
            throw InputError(QStringLiteral("Cannot make the folder %1").arg(m_vdir.path()));
        m_gone = status.gone;
        // A dry run makes no folder: one that is missing holds no cards.
        if (QFileInfo(vdirPath).isDir()) {
            m_cards.emplace(m_vdir);
            for (const CardFile &file : m_cards->cards())
                m_files.insert(file.fileName, file.stamp);
        }
        if (std::none_of(status.entries.begin(), status.entries.end(),
                         [&](const SyncEntry &entry) { return m_files.contains(entry.fileName); }))
            refuseEmptied(status);
        for (int slot = 1; slot <= kNameSlots; ++slot)
            refreshSlot(slot);
        for (const SyncEntry &entry : status.entries) {
            Pair pair;
            pair.entry = entry;
            m_pairs.append(pair);
        }

        compareList();
        compareCards();
        for (Pair &pair : m_pairs)
            settle(pair);
        pairAddedNames();
        takeNewCards();

        std::sort(m_seen.begin(), m_seen.end(), [](const SyncEntry &a, const SyncEntry &b) {
            return a.slot != b.slot ? a.slot < b.slot : a.uid < b.uid;
        });
        qsizetype goneBytes = 0;
        for (const GoneCard &card : std::as_const(m_gone))
            goneBytes += card.bytes.size();
        while (m_gone.size() > kGoneCardsHeld || goneBytes > kGoneBytesHeld) {
            goneBytes -= m_gone.first().bytes.size();
            m_gone.removeFirst();
        }
        SyncStatus next{vdirPath, m_seen, m_gone, {}};
        // A status that says what it said is kept in its bytes, and made anew only when it changed.
        const QByteArray statusBody = statusWithoutStep(statusBytes);
        const QByteArray bytes = next == status && !statusBody.isEmpty() ? statusBody : syncStatusBytes(next);
        if (m_options.dryRun) {
            inTheFuture();
            return m_report;
        }
        if (m_listChanged) {
            // The status that fits the new list first, then the list, then the status in place:
            // a sync ended in between leaves the next one the status that fits the list it finds.
            next.list = fingerprintOf(m_listFile);
            saveFileAtomically(pendingPath, pendingName, syncStatusBytes(next),
                               {{}, Replacing::kKeepNothing, Replacing::kRefuseLinks});
            WriteListFile(m_workingDir, listFileName(m_list), m_listFile);
            m_report.listSaved = true;
        }
        // The step line is this sync's note for the next one, written with a status that changed,
        // and once into a status that has none (one of an earlier version); never a change reported.
        if (bytes != statusBody || statusBody.size() == statusBytes.size()) {
            const QByteArray file = withStepLine(bytes, listPath, vdirPath);
            if (file != statusBytes) {
                saveFileAtomically(statusPath, statusName, file,
                                   {statusRead, Replacing::kKeepNothing, Replacing::kRefuseLinks});
                m_report.statusSaved = bytes != statusBody;
            }
        }
        if (m_listChanged || pending)
            QFile::remove(pendingPath);
        return m_report;
    }

private:
    // The status's bytes with a step line (syncstep.h) when the list and the vdir are as this sync
    // leaves them and as the status says, every stamp settled; else as they are.
    QByteArray withStepLine(const QByteArray &status, const QString &listPath, const QString &vdirPath) const
    {
        if (!m_report.left.isEmpty() || !m_cards ||
            std::any_of(m_seen.begin(), m_seen.end(), [](const SyncEntry &entry) { return !entry.base; }))
            return status;
        struct stat file;
        std::optional<FileStamp> list;
        std::optional<QList<StampedCard>> cards;
        // Files this sync has just written are settled at the clock's next tick, a few milliseconds.
        for (int look = 0;; ++look) {
            struct timespec now;
            ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
            if (::stat(QFile::encodeName(listPath).constData(), &file) != 0)
                return status;
            list = FileStamp::of(file);
            cards = stampedCards(m_cards->descriptor());
            if (!cards)
                return status;
            const bool allSettled =
                settled(*list, now) &&
                std::all_of(cards->begin(), cards->end(), [&](const auto &card) { return settled(card.stamp, now); });
            if (allSettled)
                break;
            if (look == kSettleLooks)
                return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (cards->size() != m_seen.size())
            return status;
        QHash<QByteArray, FileStamp> stamps;
        for (const StampedCard &card : std::as_const(*cards))
            stamps.insert(card.name, card.stamp);
        // Each card is the file the next sync compares with its entry: the one this sync saw or wrote.
        for (const SyncEntry &entry : m_seen) {
            const auto card = stamps.constFind(QFile::encodeName(entry.fileName));
            if (card == stamps.cend() || cardStamp(*card) != entry.stamp)
                return status;
        }
        // And the list holds what this sync read or wrote, read back between two looks at its stamp.
        try {
            const ListFile stored = ReadListFile(m_workingDir, listFileName(m_list));
            if (::stat(QFile::encodeName(listPath).constData(), &file) != 0 || !(FileStamp::of(file) == *list) ||
                fingerprintOf(stored) != fingerprintOf(m_listFile))
                return status;
        } catch (const InputError &) {
            return status;
        } catch (const StorageError &) {
            return status;
        }
        return statusWithStep(status, *list, vdirPath, *cards);
    }

    // An unmounted disk or a moved link shows an empty folder, or none, where every card would look
    // deleted on the phone, and so every name would be deleted; vdirsyncer refuses the same.
    void refuseEmptied(const SyncStatus &status) const
    {
        if (status.entries.isEmpty() || m_options.forceDelete)
            return;
        throw InputError(QStringLiteral("Every card that the last sync of %1 saw in %2 is gone (%3 of them): is a disk "
                                        "not mounted, or a link moved? Nothing was changed. If the cards were deleted "
                                        "on purpose, sync with --force-delete to delete their names from the list too")
                             .arg(m_fileName, m_vdir.path())
                             .arg(status.entries.size()));
    }

    bool used(int slot) const { return slot >= 1 && slot <= kNameSlots && !m_fingerprints[slot - 1].isEmpty(); }

    void refreshSlot(int slot)
    {
        const NameRecord &record = m_listFile.Names[slot - 1];
        m_contacts[slot - 1].reset();
        m_fingerprints[slot - 1] = record.Name.isEmpty() ? QByteArray() : fingerprintOf(record);
    }

    // Decoded only for the slots that change, as most do not.
    const Contact &contactAt(int slot)
    {
        std::optional<Contact> &contact = m_contacts[slot - 1];
        if (!contact)
            contact = contactOf(m_listFile.Names[slot - 1], slot);
        return *contact;
    }

    // What the list holds of a name's card: its texts, with the card's own name where the list
    // names it otherwise only because it holds another of that name.
    SyncTexts listTexts(const Pair &pair)
    {
        SyncTexts texts = syncTextsOf(contactAt(pair.slot));
        if (!pair.entry.base)
            return texts;
        const SyncTexts &base = *pair.entry.base;
        if (!pair.entry.nameInList.isEmpty() && texts.name == pair.entry.nameInList)
            texts.name = base.name;
        // A text stored with close letters (--replace) is the card's as the list can hold it.
        const auto held = [](QString &text, const QString &was) {
            if (text != was && text == closeWindows1252Text(was))
                text = was;
        };
        held(texts.name, base.name);
        for (int d = 0; d < kDetailCount; ++d)
            held(texts.details[std::size_t(d)], base.details[std::size_t(d)]);
        if (texts.aliases.size() == base.aliases.size()) {
            for (qsizetype a = 0; a < texts.aliases.size(); ++a) {
                if (texts.aliases[a].first == base.aliases[a].first)
                    held(texts.aliases[a].second, base.aliases[a].second);
            }
        }
        return texts;
    }

    void noteDistinct(const QString &nameInList, const QString &cardName)
    {
        if (nameInList != cardName)
            m_report.taken.last() += QStringLiteral("; the list holds another %1, so it names this one %2 and the "
                                                    "card keeps its name")
                                         .arg(quoted(cardName), quoted(nameInList));
    }

    // A name is where the last sync left it, or in another slot with the same texts (moved), or
    // its slot holds other texts (changed in place), or it is gone.
    void compareList()
    {
        std::array<bool, kNameSlots> claimed{};
        const auto claim = [&](Pair &pair, Side side, int slot) {
            pair.listCompared = true;
            pair.list = side;
            pair.slot = slot;
            claimed[slot - 1] = true;
        };
        for (Pair &pair : m_pairs) {
            const int slot = pair.entry.slot;
            if (used(slot) && !claimed[slot - 1] && m_fingerprints[slot - 1] == pair.entry.fingerprint)
                claim(pair, Side::Same, slot);
        }
        for (Pair &pair : m_pairs) {
            for (int slot = 1; slot <= kNameSlots && !pair.listCompared; ++slot) {
                if (used(slot) && !claimed[slot - 1] && m_fingerprints[slot - 1] == pair.entry.fingerprint)
                    claim(pair, Side::Same, slot);
            }
        }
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

    // Whether a card holds the texts it held at the last sync.
    static Side cardSide(const Pair &pair, const Card &card)
    {
        if (pair.entry.base)
            return card.texts == *pair.entry.base ? Side::Same : Side::Changed;
        return card.fingerprint == pair.entry.fingerprint ? Side::Same : Side::Changed;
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
            if (pair.stamp == pair.entry.stamp)
                continue;
            pair.read = readCard(pair.fileName, pair.stamp);
            if (!pair.read) {
                pair.card = Side::Unreadable;
            } else if (pair.read->lines.uid != pair.entry.uid) {
                // The file holds another card now: this one is gone, that one is new.
                known.remove(pair.fileName);
                pair.read.reset();
                pair.card = Side::Deleted;
            } else {
                pair.card = cardSide(pair, *pair.read);
            }
        }
        for (auto file = m_files.constBegin(); file != m_files.constEnd(); ++file) {
            if (known.contains(file.key()))
                continue;
            std::optional<Card> card = readCard(file.key(), file.value());
            if (!card)
                continue;
            const auto moved = std::find_if(m_pairs.begin(), m_pairs.end(), [&](const Pair &pair) {
                return pair.card == Side::Deleted && !pair.entry.uid.isEmpty() && pair.entry.uid == card->lines.uid;
            });
            if (moved == m_pairs.end()) {
                m_newCards.append(*card);
                continue;
            }
            moved->fileName = card->fileName;
            moved->stamp = card->stamp;
            moved->card = cardSide(*moved, *card);
            moved->read = std::move(card);
        }
        std::sort(m_newCards.begin(), m_newCards.end(),
                  [](const Card &a, const Card &b) { return a.fileName < b.fileName; });
    }

    void settle(Pair &pair)
    {
        const SyncEntry &entry = pair.entry;
        if (pair.card == Side::Unreadable) {
            m_seen.append(entry);
            return;
        }
        if (pair.list != Side::Deleted && pair.card != Side::Deleted) {
            if (pair.list == Side::Same && pair.card == Side::Same) {
                // The stamp may be new: vdirsyncer wrote the same card again, or a property we
                // do not hold changed.
                SyncEntry restamped = entry;
                restamped.fileName = pair.fileName;
                restamped.slot = pair.slot;
                restamped.stamp = pair.stamp;
                if (!restamped.base)
                    restamped.base = listTexts(pair);
                m_seen.append(restamped);
            } else {
                merge(pair);
            }
            return;
        }
        // A card that a phone changed in any property, even one the list does not hold, is kept.
        const bool cardTouched = pair.card == Side::Changed || (pair.card == Side::Same && pair.stamp != entry.stamp);
        if (pair.list == Side::Deleted && pair.card == Side::Same && !cardTouched) {
            removeCard(pair);
        } else if (pair.list == Side::Deleted && cardTouched) {
            m_report.conflicts.append(QStringLiteral("kept %1 (%2): deleted from %3 but changed in its card, so "
                                                     "it comes back")
                                          .arg(quoted(pair.read->contact.name), shown(pair.fileName), m_fileName));
            m_newCards.append(*pair.read);
        } else if (pair.card == Side::Deleted && pair.list == Side::Same) {
            const QString name = contactAt(pair.slot).name;
            m_listFile.Names[pair.slot - 1] = NameRecord();
            m_listChanged = true;
            refreshSlot(pair.slot);
            m_report.taken.append(QStringLiteral("deleted %1 from slot %2 of %3, as its card was deleted")
                                      .arg(quoted(name))
                                      .arg(pair.slot)
                                      .arg(m_fileName));
        } else if (pair.card == Side::Deleted && pair.list == Side::Changed) {
            m_report.conflicts.append(
                QStringLiteral("kept %1 (slot %2): its card was deleted but the name changed, so the card comes back")
                    .arg(quoted(contactAt(pair.slot).name))
                    .arg(pair.slot));
            writeNewCard(pair.slot, entry.uid);
        }
    }

    // The name's card removed, held in the status so that it comes back whole with the name.
    void removeCard(const Pair &pair)
    {
        QByteArray bytes;
        QString name = pair.entry.base ? pair.entry.base->name : QString();
        try {
            bytes = m_cards->read(pair.fileName);
            if (name.isEmpty())
                name = mappedContact(readCardLines(bytes, shown(pair.fileName)), shown(pair.fileName)).name;
        } catch (const InputError &) {
            // A card that cannot be read is removed all the same, as its name left the list; it
            // cannot come back whole.
            bytes.clear();
        } catch (const StorageError &) {
            bytes.clear();
        }
        if (!m_options.dryRun && m_cards->remove(pair.fileName, pair.stamp) == CardWrite::ChangedMeanwhile)
            return leaveChanged(pair);
        ++m_report.cardsRemoved;
        if (!bytes.isEmpty())
            m_gone.append({pair.entry.uid, pair.fileName, pair.entry.fingerprint, bytes});
        m_report.sent.append(QStringLiteral("deleted the card %1 of %2 from the folder, as the name left %3")
                                 .arg(shown(pair.fileName), quoted(name), m_fileName));
    }

    // Both sides' texts merged one by one (syncmerge.h) into the list's slot and the card.
    void merge(Pair &pair)
    {
        if (!pair.read)
            pair.read = readCard(pair.fileName, pair.stamp);
        if (!pair.read) {
            m_seen.append(pair.entry);
            return;
        }
        const SyncEntry &entry = pair.entry;
        const SyncTexts inList = listTexts(pair);
        const SyncTexts &inCard = pair.read->texts;
        // A status of the first form held no texts: the side that did not change holds them.
        std::optional<SyncTexts> base = entry.base;
        // A changed card that does not bear the revision the last sync wrote was not made from that
        // card but from the one before, which the server kept while the write did not reach it:
        // what the card held then is what both sides last agreed on.
        const bool ours = revisionOf(pair.read->lines) == entry.revision;
        if (pair.card == Side::Changed && !ours && entry.read)
            base = entry.read;
        if (!base && pair.card == Side::Same)
            base = inCard;
        else if (!base && pair.list == Side::Same)
            base = inList;
        const MergedTexts merged = mergeTexts(base, inList, inCard);
        const int slot = pair.slot;
        // vdirsyncer takes no lock: a card it wrote since it was read is not written over, and
        // nothing of it goes into the list before the next sync reads it again.
        if (merged.texts != inCard && m_cards->stamp(pair.fileName) != pair.stamp)
            return leaveChanged(pair);
        // The list keeps its own name for the card while the name is not changed on either side.
        const QString storedName =
            merged.texts.name == inList.name ? contactAt(slot).name : nameApart(m_listFile, slot, merged.texts.name);
        if (merged.texts != inList) {
            SyncTexts stored = merged.texts;
            stored.name = storedName;
            if (!store(contactOfTexts(stored, slot), slot, shown(pair.fileName),
                       QStringLiteral("took %1 (%2) into slot %3: its card changed"))) {
                m_seen.append(entry);
                return;
            }
            noteDistinct(storedName, merged.texts.name);
        }
        const QString nameInList = storedName == merged.texts.name ? QString() : storedName;
        if (!merged.conflicts.isEmpty())
            m_report.conflicts.append(conflict(merged, slot, pair.fileName));
        QByteArray stamp = pair.stamp;
        // While the card is the one the last sync wrote, the server may hold the one before it.
        QByteArray revision = ours ? entry.revision : QByteArray();
        std::optional<SyncTexts> read = ours ? entry.read : std::nullopt;
        if (merged.texts != inCard) {
            if (!ours || pair.card != Side::Same || !read)
                read = inCard;
            const QByteArray bytes = withRevision(
                patchCard(pair.read->lines, pair.read->contact, contactOfTexts(merged.texts, 0), m_list), &revision);
            // What changed in the short while since the look above is left for the next sync too.
            if (writeCard(pair.fileName, bytes, pair.stamp, &stamp) == CardWrite::ChangedMeanwhile)
                return leaveChanged(pair);
            m_report.sent.append(QStringLiteral("wrote %1 (slot %2) to the folder: card %3 changed")
                                     .arg(quoted(contactAt(slot).name))
                                     .arg(slot)
                                     .arg(shown(pair.fileName)));
        }
        m_seen.append({entry.uid, pair.fileName, slot, m_fingerprints[slot - 1], stamp, merged.texts, nameInList,
                       revision, read});
    }

    // A card changed by another program between this sync's look at it and its write stays as that
    // program left it, and so does what the last sync saw: the next sync finds it changed on both
    // sides.
    void leaveChanged(const Pair &pair)
    {
        m_report.left.append(QStringLiteral("left %1: it changed while this sync ran; the next sync takes it")
                                 .arg(shown(pair.fileName)));
        m_seen.append(pair.entry);
    }

    QString conflict(const MergedTexts &merged, int slot, const QString &fileName)
    {
        QStringList differences;
        for (const FieldConflict &field : merged.conflicts) {
            differences.append(QStringLiteral("%1 %2 (the card had %3)")
                                   .arg(syncFieldLabel(field.field), quoted(field.listText), quoted(field.cardText)));
        }
        return QStringLiteral("conflict %1 (slot %2, %3): changed in both; the list's texts are kept: %4")
            .arg(quoted(contactAt(slot).name))
            .arg(slot)
            .arg(shown(fileName), differences.join(QStringLiteral("; ")));
    }

    // A name new in the list is a card the vdir has with the same texts (a sync ended before it
    // saved its status, or an export), or a card the sync removed when the name left the list
    // (a restore, an undo), or else a new card.
    void pairAddedNames()
    {
        for (int slot : std::as_const(m_added)) {
            const auto same = std::find_if(m_newCards.begin(), m_newCards.end(), [&](const Card &card) {
                return card.fingerprint == m_fingerprints[slot - 1];
            });
            if (same != m_newCards.end()) {
                m_seen.append({same->lines.uid,
                               same->fileName,
                               slot,
                               m_fingerprints[slot - 1],
                               same->stamp,
                               same->texts,
                               {},
                               {},
                               {}});
                m_newCards.erase(same);
                continue;
            }
            if (!bringBack(slot))
                writeNewCard(slot, QString());
        }
    }

    // The newest removed card that held the slot's texts, whole, under its UID and file name.
    bool bringBack(int slot)
    {
        for (qsizetype g = m_gone.size() - 1; g >= 0; --g) {
            const GoneCard gone = m_gone[g];
            if (gone.fingerprint != m_fingerprints[slot - 1] || m_files.contains(gone.fileName) || uidTaken(gone.uid))
                continue;
            QByteArray bytes;
            Contact contact;
            try {
                bytes = withRevision(readCardLines(gone.bytes, shown(gone.fileName)));
                contact = mappedContact(readCardLines(bytes, shown(gone.fileName)), shown(gone.fileName));
            } catch (const InputError &) {
                continue;
            }
            QByteArray stamp;
            if (writeCard(gone.fileName, bytes, {}, &stamp) == CardWrite::ChangedMeanwhile)
                continue;
            m_gone.remove(g);
            m_files.insert(gone.fileName, stamp);
            m_report.sent.append(QStringLiteral("wrote %1 (slot %2) back to the folder as it was: card %3")
                                     .arg(quoted(contactAt(slot).name))
                                     .arg(slot)
                                     .arg(shown(gone.fileName)));
            const SyncTexts texts = syncTextsOf(contact);
            const QString nameInList = contactAt(slot).name == texts.name ? QString() : contactAt(slot).name;
            m_seen.append({gone.uid,
                           gone.fileName,
                           slot,
                           m_fingerprints[slot - 1],
                           m_files.value(gone.fileName),
                           texts,
                           nameInList,
                           {},
                           {}});
            return true;
        }
        return false;
    }

    void writeNewCard(int slot, QString uid)
    {
        const Contact &contact = contactAt(slot);
        CardLines lines = readCardLines(writeVCards({contact}, VCardVersion::V4, m_list), m_fileName);
        if (uid.isEmpty()) {
            uid = lines.uid;
            // The UID export makes follows the list, the slot and the name, which a name deleted
            // and added again repeats.
            while (uidTaken(uid) || m_files.contains(cardFileName(uid)))
                uid = QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        }
        if (uid != lines.uid)
            lines = withUid(lines, uid);
        const QByteArray bytes = withRevision(lines);
        QString fileName = cardFileName(uid);
        QByteArray stamp;
        // A card that comes back keeps its UID, but never takes another card's file, nor the name of
        // anything else in the folder (a link, a pipe, a folder).
        while (m_files.contains(fileName) || writeCard(fileName, bytes, {}, &stamp) == CardWrite::ChangedMeanwhile)
            fileName = QUuid::createUuid().toString(QUuid::WithoutBraces) + kCardFileExtension;
        m_files.insert(fileName, stamp);
        m_report.sent.append(QStringLiteral("wrote %1 (slot %2) to the folder as a new card %3")
                                 .arg(quoted(contact.name))
                                 .arg(slot)
                                 .arg(shown(fileName)));
        m_seen.append({uid, fileName, slot, m_fingerprints[slot - 1], stamp, syncTextsOf(contact), {}, {}, {}});
    }

    bool uidTaken(const QString &uid) const
    {
        const auto same = [&](const auto &item) { return item.uid == uid; };
        return std::any_of(m_seen.begin(), m_seen.end(), same) ||
               std::any_of(m_pairs.begin(), m_pairs.end(), [&](const Pair &pair) { return pair.entry.uid == uid; }) ||
               std::any_of(m_newCards.begin(), m_newCards.end(),
                           [&](const Card &card) { return card.lines.uid == uid; });
    }

    // New cards go into the free slots, lowest first, in the order of their files' names.
    void takeNewCards()
    {
        for (const Card &card : std::as_const(m_newCards)) {
            const int slot = firstFreeSlot(m_listFile);
            if (slot == 0) {
                m_report.left.append(QStringLiteral("left %1 (%2): no free name slot is left in %3")
                                         .arg(quoted(card.contact.name), shown(card.fileName), m_fileName));
                continue;
            }
            Contact contact = card.contact;
            contact.name = nameApart(m_listFile, slot, card.contact.name);
            if (store(contact, slot, shown(card.fileName), QStringLiteral("took %1 (%2) into slot %3 as a new name"))) {
                noteDistinct(contact.name, card.contact.name);
                m_seen.append({card.lines.uid,
                               card.fileName,
                               slot,
                               m_fingerprints[slot - 1],
                               card.stamp,
                               card.texts,
                               contact.name == card.contact.name ? QString() : contact.name,
                               {},
                               {}});
            }
        }
    }

    // The contact's texts into the slot, or nothing when one of them cannot be stored. A text that
    // list files cannot hold is refused, or stored with close letters: with --replace, or where the
    // slot holds it so already from an earlier sync.
    bool store(const Contact &contact, int slot, const QString &where, const QString &message)
    {
        PlacingOptions placing;
        placing.replace = m_options.replace;
        placing.keepHeldClose = true;
        const Placement placement = placeContact(m_listFile, slot, contact, placing);
        const auto field = [](const FieldOrigin &origin) {
            return origin.field.isEmpty() ? QString() : QStringLiteral(", ") + origin.field;
        };
        const auto line = [&](const FieldOrigin &origin) { return origin.line > 0 ? origin.line : contact.line; };
        if (const std::optional<PlacingRefusal> &refusal = placement.refusal) {
            // The aliases are named by the line of the first that finds no slot, without the field.
            // (The sync replaces a slot's aliases, so all fifty alias slots are its room.)
            const bool aliases = refusal->kind == PlacingRefusal::Kind::TooManyAliases;
            const QString why =
                atLine(where, aliases ? refusal->origin.line : line(refusal->origin),
                       QStringLiteral("contact %1%2: %3")
                           .arg(quoted(contact.name), aliases ? QString() : field(refusal->origin), refusal->message));
            m_report.left.append(QStringLiteral("left %1 as it is: %2").arg(where, why));
            return false;
        }
        m_listChanged = true;
        refreshSlot(slot);
        m_report.taken.append(message.arg(quoted(contactAt(slot).name), where).arg(slot));
        for (const CloseText &close : placement.replaced) {
            m_report.replaced.append(atLine(where, line(close.origin),
                                            QStringLiteral("contact %1%2: stored as %3")
                                                .arg(quoted(contact.name), field(close.origin), quoted(close.text))));
        }
        return true;
    }

    std::optional<Card> readCard(const QString &fileName, const QByteArray &stamp)
    {
        const QString where = shown(fileName);
        if (!m_cards)
            return std::nullopt;
        try {
            Card card{fileName, stamp, readCardLines(m_cards->read(fileName), where), {}, {}, {}};
            card.contact = mappedContact(card.lines, where);
            card.fingerprint = fingerprintOf(card.contact);
            card.texts = syncTextsOf(card.contact);
            return card;
        } catch (const InputError &error) {
            m_report.left.append(QStringLiteral("left %1 as it is: %2").arg(where, error.message()));
        } catch (const StorageError &error) {
            m_report.left.append(QStringLiteral("left %1 as it is: %2").arg(where, error.message()));
        }
        return std::nullopt;
    }

    QString shown(const QString &fileName) const { return m_vdir.filePath(fileName); }

    // The card written in place of the file of readStamp, or as a new file where readStamp is empty,
    // with its new stamp in stamp; in a dry run neither.
    CardWrite writeCard(const QString &fileName, QByteArrayView bytes, const QByteArray &readStamp, QByteArray *stamp)
    {
        CardWrite written = CardWrite::Done;
        if (m_options.dryRun)
            stamp->clear();
        else
            written = readStamp.isEmpty() ? m_cards->create(fileName, bytes, stamp)
                                          : m_cards->replace(fileName, bytes, readStamp, stamp);
        if (written == CardWrite::Done)
            ++m_report.cardsWritten;
        return written;
    }

    // A dry run's lines say what the sync would do: each begins with what it did.
    void inTheFuture()
    {
        static const std::array<std::pair<QString, QString>, 5> verbs{{
            {QStringLiteral("wrote "), QStringLiteral("would write ")},
            {QStringLiteral("took "), QStringLiteral("would take ")},
            {QStringLiteral("deleted "), QStringLiteral("would delete ")},
            {QStringLiteral("kept "), QStringLiteral("would keep ")},
            {QStringLiteral("left "), QStringLiteral("would leave ")},
        }};
        for (QStringList *lines : {&m_report.sent, &m_report.taken, &m_report.conflicts, &m_report.left}) {
            for (QString &line : *lines) {
                for (const auto &verb : verbs) {
                    if (line.startsWith(verb.first)) {
                        line.replace(0, verb.first.size(), verb.second);
                        break;
                    }
                }
            }
        }
    }

    QDir m_workingDir;
    ListName m_list;
    // The list's file as messages name it.
    QString m_fileName;
    QDir m_vdir;
    SyncOptions m_options;
    // Empty in a dry run of a folder that is not there yet.
    std::optional<CardFolder> m_cards;
    ListFile m_listFile;
    bool m_listChanged = false;
    std::array<std::optional<Contact>, kNameSlots> m_contacts;
    std::array<QByteArray, kNameSlots> m_fingerprints;
    QHash<QString, QByteArray> m_files;
    QList<Pair> m_pairs;
    QList<int> m_added;
    QList<Card> m_newCards;
    // The status entries of what this sync saw, for the next one.
    QList<SyncEntry> m_seen;
    QList<GoneCard> m_gone;
    SyncReport m_report;
};

} // namespace

SyncReport syncList(const QDir &workingDir, const ListName &list, const QDir &vdir, const SyncOptions &options)
{
    return ListSync(workingDir, list, vdir, options).run();
}
