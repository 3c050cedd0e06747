/*
 * Reads vCard text into Contact values, stopping with a CliError at the first line it cannot
 * accept. readVCards decodes the bytes and gives the text to a CardReader; unfold joins continued
 * lines, parseProperty splits each into name, parameters and raw value, and take files it into the
 * card being built. m_inCard decides what take accepts: only BEGIN outside a card, anything else
 * within one until END, when endCard adds the card to the result. The physical line number travels
 * along at each stage, so that errors and the origins kept in a Contact point into the file.
 */
#include <QRegularExpression>

#include "cli/clierror.h"
#include "cli/textinput.h"
#include "cli/vcard.h"
#include "cli/vcardfields.h"

namespace {

// One property after unfolding: the line it began on, its name in upper case without a group,
// the values of its TYPE parameters in lower case, and its raw value.
struct Property
{
    int line = 0;
    QString name;
    QStringList types;
    // Set by the mere presence of an ENCODING parameter, whatever its value. Only detail
    // properties are refused for it, so an encoded photo is passed over like other properties that
    // are not read.
    bool encoded = false;
    // The X-QUORVANE-SLOT parameter, when there is one.
    QString slot;
    QString value;
};

struct UnfoldedLine
{
    int line = 0;
    QString text;
};

QList<UnfoldedLine> unfold(const QString &text, const QString &shownName)
{
    QList<UnfoldedLine> lines;
    const QStringList physical = text.split(u'\n');
    for (qsizetype i = 0; i < physical.size(); ++i) {
        QString line = physical[i];
        // Files with CRLF and with LF line ends then read alike.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const int number = int(i) + 1;
        if (line.startsWith(u' ') || line.startsWith(u'\t')) {
            // Empty lines are kept in the result, so a continuation right after one is refused
            // instead of being joined to an earlier property.
            if (lines.isEmpty() || lines.last().text.isEmpty())
                throw CliError(atLine(shownName, number, QStringLiteral("a folded line continues no property")));
            lines.last().text += QStringView(line).sliced(1);
        } else {
            lines.append({number, line});
        }
    }
    return lines;
}

// Splits at every separator outside double quotes.
QStringList splitOutsideQuotes(QStringView text, QChar separator)
{
    QStringList parts;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'"')
            quoted = !quoted;
        else if (text[i] == separator && !quoted) {
            parts.append(text.sliced(start, i - start).toString());
            start = i + 1;
        }
    }
    // The rest is added even when it is empty, so the result has at least one part and callers may
    // use first().
    parts.append(text.sliced(start).toString());
    return parts;
}

// Gives nothing when there is no colon outside quotes or the name is malformed; the caller turns
// that into an error with the line number.
std::optional<Property> parseProperty(const UnfoldedLine &line)
{
    qsizetype colon = -1;
    bool quoted = false;
    // A quoted parameter may hold a colon, so X;P="a:b":c has the value c.
    for (qsizetype i = 0; i < line.text.size() && colon < 0; ++i) {
        if (line.text[i] == u'"')
            quoted = !quoted;
        else if (line.text[i] == u':' && !quoted)
            colon = i;
    }
    if (colon < 0)
        return std::nullopt;
    const QStringList parts = splitOutsideQuotes(QStringView(line.text).first(colon), u';');
    // The optional first group takes a prefix such as "item1.", so item1.TEL is read as TEL.
    static const QRegularExpression kName(QStringLiteral("^([A-Za-z0-9-]+\\.)?([A-Za-z0-9-]+)$"));
    const QRegularExpressionMatch name = kName.match(parts.first());
    if (!name.hasMatch())
        return std::nullopt;
    Property property;
    property.line = line.line;
    property.name = name.captured(2).toUpper();
    property.value = line.text.sliced(colon + 1);
    // Part 0 is the property name; the parameters start at 1.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype equals = parts[i].indexOf(u'=');
        // vCard 3.0 also allows a bare type ("TEL;HOME:...").
        const QString key = equals < 0 ? QStringLiteral("TYPE") : parts[i].first(equals).toUpper();
        QString values = equals < 0 ? parts[i] : parts[i].sliced(equals + 1);
        if (key == u"ENCODING")
            property.encoded = true;
        if (key == kSlotProperty)
            property.slot = values;
        if (key != u"TYPE")
            continue;
        // Quotes go before the split, so TYPE="home,cell" gives two types just as TYPE=home,cell
        // does. Lower case lets them be compared with kAliasType.
        values.remove(u'"');
        for (const QString &type : values.split(u','))
            property.types.append(type.toLower());
    }
    return property;
}

// The values of a value list, split at every unescaped separator (none when it is null), each
// unescaped.
QStringList splitValues(QStringView raw, QChar separator)
{
    // Starts with one empty value, so last() is valid at once and an empty text gives one empty
    // value, not an empty list.
    QStringList values(1);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        // An escaped separator does not get here, because the branch below consumes it together
        // with its backslash: a\,b,c split at commas gives "a,b" and "c".
        if (!separator.isNull() && c == separator) {
            values.append(QString());
        } else if (c == u'\\' && i + 1 < raw.size()) {
            const QChar next = raw[++i];
            if (next == u'n' || next == u'N')
                values.last() += u'\n';
            else if (next == u'\\' || next == u',' || next == u';')
                values.last() += next;
            else
                values.last() += QStringView(raw).sliced(i - 1, 2);
        } else {
            values.last() += c;
        }
    }
    return values;
}

QString unescaped(QStringView raw)
{
    // A null separator splits nowhere, so there is exactly one value to join.
    return splitValues(raw, QChar()).join(QString());
}

// Before FN has been read the contact has no name to show, so its position in the file stands in,
// counting from 1.
QString who(const Contact &contact, int ordinal)
{
    if (contact.name.isEmpty())
        return QStringLiteral("contact %1").arg(ordinal);
    return QStringLiteral("contact \"%1\"").arg(contact.name);
}

// Holds the state of one pass over one file. read adds to m_contacts without clearing it, so each
// file needs a reader of its own.
class CardReader
{
public:
    explicit CardReader(QString shownName) : m_shownName(std::move(shownName)) {}

    QList<Contact> read(const QString &text)
    {
        // Remembers the last line with content, which is where a missing END:VCARD is reported.
        int lastLine = 0;
        for (const UnfoldedLine &line : unfold(text, m_shownName)) {
            if (line.text.isEmpty())
                continue;
            lastLine = line.line;
            const std::optional<Property> property = parseProperty(line);
            if (!property)
                fail(line.line, QStringLiteral("not a vCard line: a property name and a colon were expected"));
            take(*property);
        }
        if (m_inCard)
            fail(lastLine, QStringLiteral("the card that begins on line %1 has no END:VCARD").arg(m_card.line));
        return m_contacts;
    }

private:
    // Inside a card the message names the contact, and the property where one is to blame.
    [[noreturn]] void fail(int line, const QString &what, const QString &field = {}) const
    {
        if (!m_inCard)
            throw CliError(atLine(m_shownName, line, what));
        QString where = who(m_card, m_ordinal);
        if (!field.isEmpty())
            where += QStringLiteral(", ") + field;
        throw CliError(atLine(m_shownName, line, where + QStringLiteral(": ") + what));
    }

    // Handles one property according to whether a card is open. Properties that match none of the
    // cases fall out of the loop at the end and are ignored.
    void take(const Property &property)
    {
        if (!m_inCard) {
            if (property.name != u"BEGIN" || property.value.compare(u"VCARD", Qt::CaseInsensitive) != 0)
                fail(property.line, QStringLiteral("BEGIN:VCARD was expected"));
            m_inCard = true;
            // A fresh Contact keeps the slot, details and aliases of the card before from leaking
            // into this one.
            m_card = Contact();
            m_card.line = property.line;
            ++m_ordinal;
            return;
        }
        if (property.name == u"BEGIN")
            fail(property.line, QStringLiteral("BEGIN inside a card: END:VCARD is missing before it"));
        if (property.name == u"END")
            return endCard(property);
        if (property.name == u"VERSION") {
            if (property.value != u"3.0" && property.value != u"4.0")
                fail(property.line, QStringLiteral("%1 is not read; vCard 3.0 and 4.0 are").arg(property.value),
                     property.name);
            return;
        }
        if (property.name == kSlotProperty) {
            m_card.slot = slotNumber(property, property.value, kNameSlots);
            return;
        }
        if (property.name == u"FN") {
            // The first FN that is not empty wins; later ones are ignored.
            if (m_card.name.isEmpty()) {
                m_card.name = unescaped(property.value);
                m_card.nameOrigin = {property.line, property.name};
            }
            return;
        }
        for (int i = 0; i < kDetailCount; ++i) {
            if (property.name != kDetailProperties[i].name)
                continue;
            if (property.encoded)
                fail(property.line, QStringLiteral("encoded values are not read"), property.name);
            // NICKNAME serves both the first detail and the aliases, and only the x-alias type
            // tells them apart.
            if (i == 0 && property.types.contains(kAliasType))
                return takeAliases(property);
            return takeDetail(i, property);
        }
    }

    // A slot number as export writes it: a whole number from 1 to most.
    int slotNumber(const Property &property, const QString &text, int most) const
    {
        // toInt fails on surrounding letters and on numbers too large for an int, so "3a" is
        // refused rather than read as 3.
        bool number = false;
        const int slot = text.toInt(&number);
        // The field named is the property; for an alias, the message names the parameter too.
        if (!number || slot < 1 || slot > most)
            fail(property.line,
                 (property.name == kSlotProperty ? QString() : kSlotProperty + u' ') +
                     QStringLiteral("\"%1\" is not a slot number from 1 to %2").arg(text).arg(most),
                 property.name);
        return slot;
    }

    void takeAliases(const Property &property)
    {
        // An alias without a slot follows the one before; those that end up past the last slot
        // are placed as if no slot were given.
        int at = property.slot.isNull() ? m_card.aliasSlots.value(m_card.aliasSlots.size() - 1) + 1
                                        : slotNumber(property, property.slot, kAliasSlots);
        // The three alias lists grow together and must stay the same length. With slot 3 and the
        // value a,,b the aliases a and b take slots 3 and 4, as an empty value uses no slot; a
        // next alias without a slot takes 5.
        for (const QString &alias : splitValues(property.value, u',')) {
            if (alias.isEmpty())
                continue;
            m_card.aliases.append(alias);
            m_card.aliasSlots.append(at++);
            m_card.aliasOrigins.append({property.line, property.name});
        }
    }

    // Several properties for one detail, or several values in one, are joined into one text.
    void takeDetail(int index, const Property &property)
    {
        // An export of this program fills one component of an address; other programs' other
        // components are kept, joined.
        QStringList parts = splitValues(property.value, kDetailProperties[index].separator);
        // Empty parts go first, so the ADR value ";;Main Street 5;;;;" gives "Main Street 5"
        // without stray commas.
        parts.removeAll(QString());
        if (parts.isEmpty())
            return;
        // The origin is that of the first property with content. Two TEL lines with 111 and 222
        // give "111, 222" and keep the line of the first.
        QString &detail = m_card.details[index];
        if (detail.isEmpty())
            m_card.detailOrigins[index] = {property.line, property.name};
        else
            detail += QStringLiteral(", ");
        detail += parts.join(QStringLiteral(", "));
    }

    void endCard(const Property &property)
    {
        if (property.value.compare(u"VCARD", Qt::CaseInsensitive) != 0)
            fail(property.line, QStringLiteral("END:VCARD was expected"));
        if (m_card.name.isEmpty())
            fail(property.line, QStringLiteral("the card has no name (FN), and an empty name would be a free slot"));
        m_contacts.append(m_card);
        // Cleared only after the checks above, because fail names the contact only while a card is
        // open.
        m_inCard = false;
    }

    QString m_shownName;
    QList<Contact> m_contacts;
    Contact m_card;
    bool m_inCard = false;
    int m_ordinal = 0;
};

} // namespace

// Builds a new reader for each call, so the cards and the numbering of one file do not run into
// the next.
QList<Contact> readVCards(QByteArrayView bytes, const QString &shownName)
{
    return CardReader(shownName).read(decodeInput(bytes, shownName));
}
