/*
 * Turns the record of a list's last sync into bytes and back. syncStatusBytes writes a header
 * line, a vdir line and one tab-separated card line for each entry; parseSyncStatus reads the same
 * layout and must change together with it. encoded and decoded keep free texts from breaking the
 * lines and fields. The parser is strict: a malformed line, a card file outside the folder or a
 * repeated pairing throws a CliError naming the line, and no partial status is returned.
 */
#include "cli/syncstatus.h"

#include <QSet>

#include <algorithm>

#include "cli/clierror.h"
#include "cli/textinput.h"
#include "storage/listfile.h"
#include "storage/storageerror.h"

namespace {

// Compared byte for byte with the first line of a status, so changing this text makes the existing
// status files unreadable.
const QByteArray kHeader = "Quorvane sync status 1";

// UTF-8, with only what would end a field or a line, and the percent sign itself, written as
// %XX: a path or a UID reads as itself, and most are taken as they stand.
QByteArray encoded(const QString &text)
{
    QByteArray out = text.toUtf8();
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            // The hex digits are padded to two, so a tab becomes %09 and a percent sign %25.
            out.replace(i, 1, "%" + QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper());
            // Steps over the two digits just inserted; the loop's own increment passes the percent
            // sign, which would otherwise be encoded again.
            i += 2;
        }
    }
    return out;
}

QString decoded(QByteArrayView text)
{
    // encoded writes a literal percent sign as %25, so a text without one has nothing to decode.
    if (!text.contains('%'))
        return QString::fromUtf8(text);
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toByteArray()));
}

} // namespace

QString syncStatusFileName(const QString &list)
{
    return u'.' + listFileName(ListName(list)).text() + QStringLiteral(".sync");
}

SyncStatus parseSyncStatus(QByteArrayView bytes, const QString &shownName)
{
    SyncStatus status;
    if (bytes.isEmpty())
        return status;
    const QList<QByteArray> lines = bytes.toByteArray().split('\n');
    // Takes a line number counted from 1, while the loop below counts from 0, hence the + 1 in its
    // calls.
    const auto fail = [&](int line) {
        throw CliError(atLine(shownName, line,
                              QStringLiteral("not a sync status as quorvane-cli writes it; remove it to sync anew: "
                                             "names and cards are then matched by their texts")));
    };
    if (lines.first() != kHeader)
        fail(1);
    QSet<QString> uids;
    QSet<QString> cardFiles;
    QSet<int> takenSlots;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The line break that ends the last entry leaves an empty piece after the split, which is
        // not an error.
        if (lines[i].isEmpty())
            continue;
        const QList<QByteArray> fields = lines[i].split('\t');
        // A vdir line with another number of fields falls through to the card check and is refused
        // there.
        if (fields.first() == "vdir" && fields.size() == 2) {
            status.vdir = decoded(fields[1]);
            continue;
        }
        bool number = false;
        // value(3) gives an empty array when the line has too few fields, and toInt then fails, so
        // a short line can be read here before its size is checked.
        const int slot = fields.value(3).toInt(&number);
        if (fields.first() != "card" || fields.size() != 6 || !number || slot < 1 || slot > kNameSlots)
            fail(int(i) + 1);
        // The fingerprint and the stamp are taken as raw bytes, and written that way too, so they
        // must not contain a tab or a line break.
        SyncEntry entry{decoded(fields[1]), decoded(fields[2]), slot, fields[4], fields[5]};
        // A card's file is one of the card folder's own: a status from elsewhere could otherwise
        // name any file for the sync to read, replace or remove.
        const QString &card = entry.fileName;
        // "anna.vcf" passes; "", "..", "sub/anna.vcf" and a name with a control character do not.
        const bool plain = !card.isEmpty() && card != u"." && card != u".." && !card.contains(u'/') &&
                           std::none_of(card.begin(), card.end(), [](QChar c) { return c.unicode() < 0x20; });
        if (!plain)
            throw CliError(atLine(shownName, int(i) + 1,
                                  QStringLiteral("the card file %1 is not a file of the card folder itself; remove "
                                                 "the file to sync anew: names and cards are then matched by their "
                                                 "texts")
                                      .arg(quoted(card))));
        // Two entries of one card, or of one slot, would each see the other's side as deleted.
        const QString twice = uids.contains(entry.uid) ? QStringLiteral("the card %1").arg(entry.uid)
                              : cardFiles.contains(entry.fileName)
                                  ? QStringLiteral("the card file %1").arg(entry.fileName)
                              : takenSlots.contains(slot) ? QStringLiteral("slot %1").arg(slot)
                                                          : QString();
        if (!twice.isEmpty())
            throw CliError(atLine(shownName, int(i) + 1,
                                  QStringLiteral("%1 is paired a second time here, which a sync never writes; remove "
                                                 "the file to sync anew: names and cards are then matched by their "
                                                 "texts")
                                      .arg(twice)));
        // The sets are filled before the entry is moved into the list, because the move may leave
        // its strings empty.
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
    for (const SyncEntry &entry : status.entries) {
        // Six fields, in the order the parser indexes them: card, UID, file, slot, fingerprint,
        // stamp.
        out += "card\t" + encoded(entry.uid) + '\t' + encoded(entry.fileName) + '\t' + QByteArray::number(entry.slot) +
               '\t' + entry.fingerprint + '\t' + entry.stamp + '\n';
    }
    return out;
}
