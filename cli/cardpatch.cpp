#include "cli/cardpatch.h"

#include <algorithm>
#include <array>

#include "cli/vcard.h"
#include "cli/vcardfields.h"

namespace {

// What a list slot takes from a card, in groups that change together: the name (FN and N), each
// detail, the aliases.
constexpr int kNameGroup = 0;
constexpr int kAliasGroup = 1 + kDetailCount;
constexpr int kGroups = kAliasGroup + 1;

// The lines of card that hold each group, in file order.
std::array<QList<qsizetype>, kGroups> mappedLines(const CardLines &card)
{
    std::array<QList<qsizetype>, kGroups> groups;
    for (qsizetype at = 0; at < card.lines.size(); ++at) {
        const CardLine &line = card.lines[at];
        if (line.alias) {
            groups[kAliasGroup].append(at);
            continue;
        }
        if (line.name == u"FN" || line.name == u"N") {
            const bool first = std::none_of(groups[kNameGroup].begin(), groups[kNameGroup].end(),
                                            [&](qsizetype other) { return card.lines[other].name == line.name; });
            if (first)
                groups[kNameGroup].append(at);
            continue;
        }
        for (int i = 0; i < kDetailCount; ++i) {
            if (line.name == kDetailProperties[i].name && groups[1 + i].isEmpty())
                groups[1 + i].append(at);
        }
    }
    return groups;
}

// The property of own (its group, name and parameters) with the value of line, folded at 75 octets
// as the writer folds, never inside a UTF-8 sequence.
CardLine withValueOf(const CardLine &own, const CardLine &line)
{
    const QByteArray ownText = unfolded(own);
    const QByteArray lineText = unfolded(line);
    qsizetype colon = 0;
    for (bool quoted = false; colon < ownText.size() && (ownText[colon] != ':' || quoted); ++colon) {
        if (ownText[colon] == '"')
            quoted = !quoted;
    }
    const QByteArray text = ownText.first(colon) + lineText.sliced(lineText.indexOf(':'));
    CardLine joined = own;
    joined.physical.clear();
    constexpr qsizetype kOctets = 75;
    qsizetype at = 0;
    while (text.size() - at > kOctets - (at > 0 ? 1 : 0)) {
        qsizetype cut = at + kOctets - (at > 0 ? 1 : 0);
        while ((static_cast<uchar>(text[cut]) & 0xC0) == 0x80)
            --cut;
        joined.physical.append((at > 0 ? QByteArray(" ") : QByteArray()) + text.sliced(at, cut - at));
        at = cut;
    }
    joined.physical.append((at > 0 ? QByteArray(" ") : QByteArray()) + text.sliced(at));
    return joined;
}

bool sameGroup(int group, const Contact &a, const Contact &b)
{
    if (group == kNameGroup)
        return a.name == b.name;
    if (group == kAliasGroup)
        return placedAliases(a) == placedAliases(b);
    return a.details[group - 1] == b.details[group - 1];
}

} // namespace

Contact mappedContact(const CardLines &card, const QString &shownName)
{
    // The mapped lines where they stand in the file and the others blanked, so that a message
    // names the line of the file.
    QList<QByteArray> text(card.end);
    text[card.begin - 1] = "BEGIN:VCARD";
    text[card.end - 1] = "END:VCARD";
    const auto place = [&](const CardLine &line) {
        for (qsizetype j = 0; j < line.physical.size(); ++j)
            text[line.line - 1 + j] = line.physical[j];
    };
    for (const QList<qsizetype> &group : mappedLines(card)) {
        for (qsizetype at : group)
            place(card.lines[at]);
    }
    for (const CardLine &line : card.lines) {
        if (line.name == u"VERSION") {
            place(line);
            break;
        }
    }
    return readVCards(text.join('\n'), shownName).first();
}

QList<QPair<int, QString>> placedAliases(const Contact &contact)
{
    bool recorded = contact.aliasSlots.size() == contact.aliases.size();
    for (qsizetype a = 0; recorded && a < contact.aliasSlots.size(); ++a) {
        const int at = contact.aliasSlots[a];
        recorded = at >= 1 && at <= kAliasSlots && (a == 0 || at > contact.aliasSlots[a - 1]);
    }
    QList<QPair<int, QString>> placed;
    for (qsizetype a = 0; a < contact.aliases.size(); ++a)
        placed.append({recorded ? contact.aliasSlots[a] : int(a) + 1, contact.aliases[a]});
    return placed;
}

QByteArray patchCard(const CardLines &card, const Contact &before, const Contact &after, const QString &list)
{
    Contact written = after;
    written.slot = 0;
    const QList<QPair<int, QString>> aliases = placedAliases(after);
    written.aliasSlots.clear();
    for (const auto &alias : aliases)
        written.aliasSlots.append(alias.first);
    const CardLines fresh =
        readCardLines(writeVCards({written}, card.version == u"3.0" ? VCardVersion::V3 : VCardVersion::V4, list), list);
    const std::array<QList<qsizetype>, kGroups> old = mappedLines(card);
    const std::array<QList<qsizetype>, kGroups> replacement = mappedLines(fresh);

    CardLines patched = card;
    patched.lines.clear();
    std::array<bool, kGroups> replaced{};
    const auto emitGroup = [&](int group) {
        for (qsizetype at : replacement[group]) {
            const CardLine &line = fresh.lines[at];
            // A property the card had keeps its group and its parameters (TYPE=CELL, the item1.
            // that a label belongs to): only its value is the list's. Aliases are replaced whole.
            const auto own = std::find_if(old[group].begin(), old[group].end(),
                                          [&](qsizetype o) { return card.lines[o].name == line.name; });
            if (group != kAliasGroup && own != old[group].end())
                patched.lines.append(withValueOf(card.lines[*own], line));
            else
                patched.lines.append(line);
        }
        replaced[group] = true;
    };
    for (qsizetype at = 0; at < card.lines.size(); ++at) {
        int group = -1;
        for (int g = 0; g < kGroups && group < 0; ++g) {
            if (old[g].contains(at) && !sameGroup(g, before, after))
                group = g;
        }
        if (group < 0)
            patched.lines.append(card.lines[at]);
        else if (!replaced[group])
            emitGroup(group);
    }
    // What the card did not have yet goes at its end.
    for (int g = 0; g < kGroups; ++g) {
        if (!replaced[g] && !sameGroup(g, before, after))
            emitGroup(g);
    }
    return patched.bytes();
}

QByteArray withUid(const CardLines &card, const QString &uid)
{
    CardLines changed = card;
    for (CardLine &line : changed.lines) {
        if (line.name == u"UID")
            line.physical = {QStringLiteral("UID:%1").arg(uid).toUtf8()};
    }
    changed.uid = uid;
    return changed.bytes();
}
