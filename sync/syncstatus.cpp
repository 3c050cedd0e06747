#include "sync/syncstatus.h"

#include <QSet>

#include <algorithm>
#include <cstdio>

#include "contacts/inputerror.h"
#include "contacts/textinput.h"
#include "storage/listfile.h"
#include "storage/storageerror.h"

namespace {

// A status is named after its list's file, with this after it.
const QString kStatusExtension = QStringLiteral(".sync");

// The first form held one fingerprint for both sides; the second holds the texts too.
const QByteArray kHeaderFirst = "Quorvane sync status 1";
const QByteArray kHeader = "Quorvane sync status 2";
// A card line of the first form: card, UID, file, slot, fingerprint, stamp; the second adds the
// list's name, the name, the details and the aliases.
constexpr qsizetype kFirstCardFields = 6;
constexpr qsizetype kCardFields = kFirstCardFields + 2 + kDetailCount;

QByteArray encoded(const QString &text)
{
    return escapedField(text.toUtf8());
}

QString decoded(QByteArrayView text)
{
    if (!text.contains('%'))
        return QString::fromUtf8(text);
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toByteArray()));
}

// A card's file is one of the card folder's own: a status from elsewhere could otherwise name any
// file for the sync to read, replace or remove.
void refuseForeignCardFile(const QString &shownName, int line, const QString &card)
{
    // Other control characters may stand in a file's name, which a sync only prints escaped; a NUL
    // would cut the name short.
    const bool plain =
        !card.isEmpty() && card != u"." && card != u".." && !card.contains(u'/') && !card.contains(QChar(0));
    if (!plain)
        throw InputError(atLine(shownName, line,
                                QStringLiteral("the card file %1 is not a file of the card folder itself; remove the "
                                               "file to sync anew: names and cards are then matched by their texts")
                                    .arg(quoted(card))));
}

// The parts of bytes between each sep, as QByteArray::split cuts them.
QList<QByteArrayView> splitView(QByteArrayView bytes, char sep)
{
    QList<QByteArrayView> parts;
    qsizetype from = 0;
    for (qsizetype at = bytes.indexOf(sep); at >= 0; at = bytes.indexOf(sep, from)) {
        parts.append(bytes.sliced(from, at - from));
        from = at + 1;
    }
    parts.append(bytes.sliced(from));
    return parts;
}

} // namespace

QByteArray escapedField(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", unsigned(uchar(c)));
            out.append(code, 3);
        } else {
            out.append(c);
        }
    }
    return out;
}

QString syncStatusFileName(const ListFileName &list)
{
    return u'.' + list.text() + kStatusExtension;
}

QList<ListName> listsWithSyncStatus(const QDir &workingDir)
{
    const QString ending = kListFileExtension + kStatusExtension;
    const QStringList statuses =
        workingDir.entryList({QStringLiteral(".*") + ending}, QDir::Files | QDir::Hidden, QDir::Name);
    QList<ListName> lists;
    for (const QString &statusName : statuses)
        lists.append(ListName(statusName.mid(1).chopped(ending.size())));
    return lists;
}

QString syncPendingFileName(const ListFileName &list)
{
    return syncStatusFileName(list) + QStringLiteral(".new");
}

SyncStatus parseSyncStatus(QByteArrayView bytes, const QString &shownName)
{
    SyncStatus status;
    if (bytes.isEmpty())
        return status;
    // Split into views, as every sync reads the status: only what is kept is copied.
    const QList<QByteArrayView> lines = splitView(bytes, '\n');
    const auto fail = [&](qsizetype line) {
        throw InputError(atLine(shownName, int(line),
                                QStringLiteral("not a sync status as quorvane-cli writes it; remove it to sync anew: "
                                               "names and cards are then matched by their texts")));
    };
    const bool first = lines.first() == kHeaderFirst;
    if (!first && lines.first() != kHeader)
        fail(1);
    QSet<QString> uids;
    QSet<QString> cardFiles;
    QSet<int> takenSlots;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QList<QByteArrayView> fields = splitView(lines[i], '\t');
        // The vdir's line, with the step after the path where a sync noted one (syncstep.h).
        if (fields.first() == "vdir" && (fields.size() == 2 || (fields.size() > 2 && fields[2] == "step"))) {
            status.vdir = decoded(fields[1]);
            continue;
        }
        if (!first && fields.first() == "list" && fields.size() == 2) {
            status.list = fields[1].toByteArray();
            continue;
        }
        if (!first && fields.first() == "gone" && fields.size() == 5) {
            status.gone.append({decoded(fields[1]), decoded(fields[2]), fields[3].toByteArray(),
                                QByteArray::fromBase64(fields[4].toByteArray())});
            refuseForeignCardFile(shownName, int(i) + 1, status.gone.last().fileName);
            continue;
        }
        bool number = false;
        const int slot = fields.size() > 3 ? fields[3].toInt(&number) : 0;
        if (fields.first() != "card" || !number || slot < 1 || slot > kNameSlots ||
            (fields.size() != kFirstCardFields && (first || fields.size() < kCardFields)))
            fail(int(i) + 1);
        SyncEntry entry{decoded(fields[1]),
                        decoded(fields[2]),
                        slot,
                        fields[4].toByteArray(),
                        fields[5].toByteArray(),
                        std::nullopt,
                        {},
                        {},
                        {}};
        // The name, the details and the aliases, each alias with its alias slot, from parts[from]
        // up to parts[to].
        const auto textsOf = [&](const QList<QByteArrayView> &parts, qsizetype from, qsizetype to) {
            if (to < from + 1 + kDetailCount)
                fail(int(i) + 1);
            SyncTexts texts;
            texts.name = decoded(parts[from]);
            for (int d = 0; d < kDetailCount; ++d)
                texts.details[std::size_t(d)] = decoded(parts[from + 1 + d]);
            for (qsizetype a = from + 1 + kDetailCount; a < to; ++a) {
                const qsizetype equals = parts[a].indexOf('=');
                const int at = parts[a].first(std::max<qsizetype>(equals, 0)).toInt(&number);
                if (!number || at < 1 || at > kAliasSlots)
                    fail(int(i) + 1);
                texts.aliases.append({at, decoded(parts[a].sliced(equals + 1))});
            }
            return texts;
        };
        if (fields.size() > kFirstCardFields) {
            entry.nameInList = decoded(fields[6]);
            qsizetype texts = fields.size();
            // After the aliases, what the last write of the card was (a status of this form written
            // before the sync noted it has none).
            while (texts > kCardFields &&
                   (fields[texts - 1].startsWith("wrote=") || fields[texts - 1].startsWith("read="))) {
                const QByteArrayView field = fields[--texts];
                if (field.startsWith("wrote=")) {
                    entry.revision = decoded(field.sliced(6)).toUtf8();
                } else {
                    const QByteArray read = QByteArray::fromBase64(field.sliced(5).toByteArray());
                    const QList<QByteArrayView> parts = splitView(read, '\t');
                    entry.read = textsOf(parts, 0, parts.size());
                }
            }
            entry.base = textsOf(fields, 7, texts);
        }
        refuseForeignCardFile(shownName, int(i) + 1, entry.fileName);
        // Two entries of one card, or of one slot, would each see the other's side as deleted.
        const QString twice = uids.contains(entry.uid) ? QStringLiteral("the card %1").arg(entry.uid)
                              : cardFiles.contains(entry.fileName)
                                  ? QStringLiteral("the card file %1").arg(entry.fileName)
                              : takenSlots.contains(slot) ? QStringLiteral("slot %1").arg(slot)
                                                          : QString();
        if (!twice.isEmpty())
            throw InputError(atLine(shownName, int(i) + 1,
                                    QStringLiteral("%1 is paired a second time here, which a sync never writes; remove "
                                                   "the file to sync anew: names and cards are then matched by their "
                                                   "texts")
                                        .arg(twice)));
        uids.insert(entry.uid);
        cardFiles.insert(entry.fileName);
        takenSlots.insert(slot);
        status.entries.append(std::move(entry));
    }
    return status;
}

QByteArray syncStatusBytes(const SyncStatus &status)
{
    QByteArray out = kHeader + "\nvdir\t" + encoded(status.vdir) + '\n';
    if (!status.list.isEmpty())
        out += "list\t" + status.list + '\n';
    for (const SyncEntry &entry : status.entries) {
        out += "card\t" + encoded(entry.uid) + '\t' + encoded(entry.fileName) + '\t' + QByteArray::number(entry.slot) +
               '\t' + entry.fingerprint + '\t' + entry.stamp;
        // An entry read from the first form, not yet seen in step, still has no texts.
        if (entry.base) {
            out += '\t' + encoded(entry.nameInList) + '\t' + encoded(entry.base->name);
            for (const QString &detail : entry.base->details)
                out += '\t' + encoded(detail);
            for (const auto &alias : entry.base->aliases)
                out += '\t' + QByteArray::number(alias.first) + '=' + encoded(alias.second);
            if (!entry.revision.isEmpty())
                out += "\twrote=" + encoded(QString::fromUtf8(entry.revision));
            if (entry.read) {
                QByteArrayList read{encoded(entry.read->name)};
                for (const QString &detail : entry.read->details)
                    read.append(encoded(detail));
                for (const auto &alias : entry.read->aliases)
                    read.append(QByteArray::number(alias.first) + '=' + encoded(alias.second));
                out += "\tread=" + read.join('\t').toBase64();
            }
        }
        out += '\n';
    }
    for (const GoneCard &card : status.gone) {
        out += "gone\t" + encoded(card.uid) + '\t' + encoded(card.fileName) + '\t' + card.fingerprint + '\t' +
               card.bytes.toBase64() + '\n';
    }
    return out;
}
