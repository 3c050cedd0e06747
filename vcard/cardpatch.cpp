#include "vcard/cardpatch.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <optional>

#include "contacts/inputerror.h"
#include "contacts/nameslot.h"
#include "vcard/vcard.h"
#include "vcard/vcardfields.h"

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
        if (line.isAlias()) {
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
        // Import joins every property of a detail into it: a detail is all of them.
        for (int i = 0; i < kDetailCount; ++i) {
            if (line.name == kDetailProperties[i].name)
                groups[1 + i].append(at);
        }
    }
    return groups;
}

// own with the value of line, the written one. A value the card gave as a URI (tel:, mailto:)
// stays one: the written value, which holds the number or address alone, gets the card's scheme.
CardLine withValueOf(const CardLine &own, const CardLine &line, const QString &scheme)
{
    const QByteArray &ownValue = own.value;
    QByteArray value = line.value;
    const QByteArray prefix = scheme.toUtf8();
    const auto startsWithScheme = [&](const QByteArray &text) {
        return !prefix.isEmpty() &&
               text.first(std::min(text.size(), prefix.size())).compare(prefix, Qt::CaseInsensitive) == 0;
    };
    if (startsWithScheme(ownValue) && !startsWithScheme(value))
        value.prepend(ownValue.first(prefix.size()));
    return withValue(own, value);
}

// The components of a compound value (ADR, N), split at every semicolon that no backslash escapes,
// each as the card wrote it.
QList<QByteArray> componentsOf(const QByteArray &value)
{
    QList<QByteArray> components(1);
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == ';') {
            components.append(QByteArray());
            continue;
        }
        components.last() += value[i];
        if (value[i] == '\\' && i + 1 < value.size())
            components.last() += value[++i];
    }
    return components;
}

// own, a compound property, with parts in place of its components that hold something, in the
// order given by at (indexes into the components): an address whose text still splits into as many
// parts as the card's address has, or a name whose words still fall to N's parts as before, keeps
// its structure. Nothing when the parts do not fit.
std::optional<CardLine> withComponents(const CardLine &own, const QList<int> &at, const QStringList &parts)
{
    QList<QByteArray> components = componentsOf(own.value);
    if (at.size() != parts.size())
        return std::nullopt;
    for (qsizetype p = 0; p < parts.size(); ++p) {
        const std::optional<QString> part = escapedComponent(parts[p]);
        if (!part || part->isEmpty() || at[p] >= components.size())
            return std::nullopt;
        components[at[p]] = part->toUtf8();
    }
    return withValue(own, components.join(';'));
}

// An address written as components: the parts of its text, one each of the card's components that
// held something, in their order.
std::optional<CardLine> structuredAddress(const CardLine &own, const QString &location)
{
    const QList<QByteArray> components = componentsOf(own.value);
    QList<int> filled;
    for (int c = 0; c < int(components.size()); ++c) {
        if (!components[c].isEmpty())
            filled.append(c);
    }
    return withComponents(own, filled, location.split(QStringLiteral(", ")));
}

// A name whose N read as the old name says (given, additional and family names and the rest, in
// the order they are spoken): the new name's words fall to the same parts, as many to each as
// before, where there are as many.
std::optional<CardLine> structuredName(const CardLine &own, const QString &oldName, const QString &newName)
{
    const QList<QByteArray> components = componentsOf(own.value);
    QStringList oldWords;
    QList<int> wordsAt;
    for (int c : kSpokenNameParts) {
        if (c >= components.size())
            continue;
        // N's parts are plain words: one that is escaped is not split into them here.
        if (components[c].contains('\\') || components[c].contains(','))
            return std::nullopt;
        for (const QString &word : QString::fromUtf8(components[c]).split(u' ', Qt::SkipEmptyParts)) {
            oldWords.append(word);
            wordsAt.append(c);
        }
    }
    const QStringList newWords = newName.split(u' ', Qt::SkipEmptyParts);
    if (oldWords.join(u' ') != oldName || newWords.join(u' ') != newName || newWords.size() != oldWords.size())
        return std::nullopt;
    QList<int> at;
    QStringList parts;
    for (qsizetype w = 0; w < newWords.size(); ++w) {
        if (w > 0 && wordsAt[w] == wordsAt[w - 1]) {
            parts.last() += u' ' + newWords[w];
            continue;
        }
        at.append(wordsAt[w]);
        parts.append(newWords[w]);
    }
    return withComponents(own, at, parts);
}

// The X-ABLABEL lines of card by the group they label, found once a card: a card of many labelled
// properties is then read in time linear in its size.
QHash<QString, QList<const CardLine *>> labelsByGroup(const CardLines &card)
{
    QHash<QString, QList<const CardLine *>> labels;
    for (const CardLine &line : card.lines) {
        if (line.name == u"X-ABLABEL" && !line.group.isEmpty())
            labels[line.group].append(&line);
    }
    return labels;
}

// The contact that lines, a card from BEGIN:VCARD to END:VCARD, read as.
QList<Contact> contactsOf(const QList<const CardLine *> &lines, const QString &shownName)
{
    QList<Contact> contacts;
    qsizetype at = 0;
    readVCards([&]() { return at < lines.size() ? lines[at++] : nullptr; }, shownName, InputEncoding::Utf8,
               [&contacts](Contact &&contact) { contacts.append(std::move(contact)); });
    return contacts;
}

const CardLine kBegin = cardLine("BEGIN:VCARD");
const CardLine kEnd = cardLine("END:VCARD");
const CardLine kSomeName = cardLine("FN:-");

// What a property reads as by itself, with the label of its group (of labelsByGroup) that may give
// it a kind, in a card of card's version; nothing when it cannot be read alone.
std::optional<Contact> readAlone(const CardLine &version, const QHash<QString, QList<const CardLine *>> &labels,
                                 const CardLine &line)
{
    QList<const CardLine *> lines = {&kBegin};
    if (version.isProperty())
        lines.append(&version);
    if (!line.group.isEmpty())
        lines += labels.value(line.group);
    if (line.name != u"FN" && line.name != u"N")
        lines.append(&kSomeName);
    lines += {&line, &kEnd};
    try {
        const QList<Contact> read = contactsOf(lines, QStringLiteral("-"));
        if (read.size() == 1)
            return read.first();
    } catch (const InputError &) {
    }
    return std::nullopt;
}

// A value that the card encodes (quoted-printable, base64, as vCard 2.1 writes them) cannot take a
// written one, which is plain text and folded as 3.0 and 4.0 fold.
bool encodesItsValue(const CardLine &line)
{
    return !line.encoding.isEmpty() && line.encoding != "8BIT" && line.encoding != "7BIT";
}

bool readsAlike(const std::optional<Contact> &a, const std::optional<Contact> &b)
{
    return a && b && a->name == b->name && a->details == b->details;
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
    // The card's own lines, each with its place in the file, so that a message names the line.
    CardLine begin = kBegin;
    begin.line = card.begin;
    CardLine end = kEnd;
    end.line = card.end;
    QList<const CardLine *> lines = {&begin};
    for (const CardLine &line : card.lines)
        lines.append(&line);
    lines.append(&end);
    return contactsOf(lines, shownName).first();
}

CardLines patchCard(const CardLines &card, const Contact &before, const Contact &after, const ListName &list)
{
    Contact written = after;
    written.slot = 0;
    const QList<QPair<int, QString>> aliases = placedAliases(after);
    written.aliasSlots.clear();
    for (const auto &alias : aliases)
        written.aliasSlots.append(alias.first);
    const CardLines fresh = readCardLines(
        writeVCards({written}, card.version == u"3.0" ? VCardVersion::V3 : VCardVersion::V4, list), list.text());
    const std::array<QList<qsizetype>, kGroups> old = mappedLines(card);
    const std::array<QList<qsizetype>, kGroups> replacement = mappedLines(fresh);
    const QHash<QString, QList<const CardLine *>> labels = labelsByGroup(card);
    // The VERSION line that a property read alone is read with.
    const CardLine version =
        card.version.isEmpty() ? CardLine() : cardLine(QByteArrayLiteral("VERSION:") + card.version.toUtf8());
    // Each of the card's own properties is read alone once, however many written ones it is
    // compared with.
    QHash<qsizetype, std::optional<Contact>> ownAlone;
    const auto readOwn = [&](qsizetype at) -> const std::optional<Contact> & {
        auto read = ownAlone.find(at);
        if (read == ownAlone.end())
            read = ownAlone.insert(at, readAlone(version, labels, card.lines[at]));
        return *read;
    };

    CardLines patched = card;
    patched.lines.clear();
    std::array<std::optional<QList<CardLine>>, kGroups> made;
    const auto linesOf = [&](int group) -> const QList<CardLine> & {
        if (made[group])
            return *made[group];
        // Aliases are replaced whole. Of the others, a property of the card that reads as a
        // written one stays as it is; else one left of the same name keeps its group and its
        // parameters (TYPE=CELL, the item1. that a label belongs to) with the written value, where
        // it reads the same so; else the property is written as export writes it.
        QList<CardLine> lines;
        QList<std::optional<Contact>> wanted;
        for (qsizetype at : replacement[group]) {
            lines.append(fresh.lines[at]);
            wanted.append(group == kAliasGroup ? std::nullopt : readAlone(version, labels, fresh.lines[at]));
        }
        QList<qsizetype> unused = group == kAliasGroup ? QList<qsizetype>() : old[group];
        QList<bool> settled(lines.size(), false);
        for (qsizetype w = 0; w < lines.size(); ++w) {
            const auto same = std::find_if(unused.begin(), unused.end(), [&](qsizetype o) {
                return card.lines[o].name == lines[w].name && readsAlike(readOwn(o), wanted[w]);
            });
            if (same != unused.end()) {
                lines[w] = card.lines[*same];
                settled[w] = true;
                unused.erase(same);
            }
        }
        const QString scheme =
            group == kNameGroup || group == kAliasGroup ? QString() : kDetailProperties[group - 1].scheme;
        for (qsizetype w = 0; w < lines.size(); ++w) {
            for (auto own = unused.begin(); !settled[w] && own != unused.end(); ++own) {
                const CardLine &ownLine = card.lines[*own];
                if (ownLine.name != lines[w].name || encodesItsValue(ownLine))
                    continue;
                // A compound value keeps its components where the new text still falls to them.
                std::optional<CardLine> structured;
                if (group == kNameGroup && ownLine.name == u"N")
                    structured = structuredName(ownLine, before.name, after.name);
                else if (group == 1 + kLocationDetail)
                    structured = structuredAddress(ownLine, after.details[kLocationDetail]);
                for (const CardLine &kept : {structured.value_or(CardLine()), withValueOf(ownLine, lines[w], scheme)}) {
                    if (!kept.physical.isEmpty() && readsAlike(readAlone(version, labels, kept), wanted[w])) {
                        lines[w] = kept;
                        settled[w] = true;
                        break;
                    }
                }
                if (settled[w]) {
                    unused.erase(own);
                    break;
                }
            }
        }
        made[group] = lines;
        return *made[group];
    };
    // The group's lines take the places of the card's, in order, so that a property kept stays
    // where it was; those past them follow the card's last, or end the card when it had none.
    for (qsizetype at = 0; at < card.lines.size(); ++at) {
        int group = -1;
        for (int g = 0; g < kGroups && group < 0; ++g) {
            if (old[g].contains(at) && !sameGroup(g, before, after))
                group = g;
        }
        if (group < 0) {
            patched.lines.append(card.lines[at]);
            continue;
        }
        const QList<CardLine> &lines = linesOf(group);
        const qsizetype place = old[group].indexOf(at);
        if (place == old[group].size() - 1)
            patched.lines.append(lines.mid(place));
        else if (place < lines.size())
            patched.lines.append(lines[place]);
    }
    for (int g = 0; g < kGroups; ++g) {
        if (old[g].isEmpty() && !sameGroup(g, before, after))
            patched.lines.append(linesOf(g));
    }
    return patched;
}

CardLines withUid(const CardLines &card, const QString &uid)
{
    CardLines changed = card;
    for (CardLine &line : changed.lines) {
        if (line.name == u"UID")
            line = cardLine(QStringLiteral("UID:%1").arg(uid).toUtf8(), line.line);
    }
    changed.uid = uid;
    return changed;
}
