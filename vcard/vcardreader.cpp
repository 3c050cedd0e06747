#include <QHash>
#include <QSet>

#include <algorithm>

#include "contacts/detailvalues.h"
#include "contacts/importinput.h"
#include "contacts/inputerror.h"
#include "contacts/textinput.h"
#include "storage/oneline.h"
#include "storage/windows1252.h"
#include "vcard/vcard.h"
#include "vcard/vcardfields.h"

namespace {

std::optional<QByteArray> fromQuotedPrintable(QByteArrayView encoded)
{
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '=') {
            bytes += encoded[i];
            continue;
        }
        if (i + 2 >= encoded.size() || !isxdigit(uchar(encoded[i + 1])) || !isxdigit(uchar(encoded[i + 2])))
            return std::nullopt;
        bytes += char(QByteArrayView(encoded).sliced(i + 1, 2).toInt(nullptr, 16));
        i += 2;
    }
    return bytes;
}

// The values of a value list, split at every unescaped separator (none when it is null), each
// unescaped. Each \n stands for the line break that breaks names in turn ("crlf", "cr", "lf"),
// by default a line feed.
QStringList splitValues(QStringView raw, QChar separator, const QStringList &breaks = {})
{
    QStringList values(1);
    qsizetype breakCount = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (!separator.isNull() && c == separator) {
            values.append(QString());
        } else if (c == u'\\' && i + 1 < raw.size()) {
            const QChar next = raw[++i];
            if (next == u'n' || next == u'N') {
                const QString kind = breaks.value(breakCount++);
                values.last() += kind == u"crlf" ? QStringLiteral("\r\n")
                                 : kind == u"cr" ? QStringLiteral("\r")
                                                 : QStringLiteral("\n");
            } else if (next == u'\\' || next == u',' || next == u';') {
                values.last() += next;
            } else {
                values.last() += QStringView(raw).sliced(i - 1, 2);
            }
        } else {
            values.last() += c;
        }
    }
    return values;
}

QString who(const Contact &contact, int ordinal)
{
    if (contact.name.isEmpty())
        return QStringLiteral("contact %1").arg(ordinal);
    return QStringLiteral("contact \"%1\"").arg(oneLine(contact.name));
}

// The properties that say something of the card or the file rather than of the person, which
// nothing is lost without.
bool describesTheCard(const QString &name)
{
    return name == u"PRODID" || name == u"REV" || name == kRevisionProperty;
}

// A value with nothing in it but separators loses nothing when it is left out.
bool holdsNothing(QByteArrayView value)
{
    return std::all_of(value.begin(), value.end(), [](char c) { return c == ';' || c == ',' || c == ' '; });
}

class CardReader
{
public:
    CardReader(QString shownName, InputEncoding encoding, ContactSink sink)
        : m_shownName(std::move(shownName)), m_encoding(encoding), m_sink(std::move(sink))
    {
    }

    void read(const CardLineSource &lines)
    {
        int lastLine = 0;
        while (const CardLine *property = lines()) {
            lastLine = property->line;
            if (!property->isProperty())
                fail(lastLine, QStringLiteral("not a vCard line: a property name and a colon were expected"));
            take(*property);
        }
        if (m_inCard)
            fail(lastLine, QStringLiteral("the card that begins on line %1 has no END:VCARD").arg(m_card.line));
    }

private:
    const QString &shownName() const { return m_shownName; }

    // Inside a card the message names the contact, and the property where one is to blame.
    [[noreturn]] void fail(int line, const QString &what, const QString &field = {}) const
    {
        if (!m_inCard)
            throw InputError(atLine(shownName(), line, what));
        QString where = who(m_card, m_ordinal);
        if (!field.isEmpty())
            where += QStringLiteral(", ") + field;
        throw InputError(atLine(shownName(), line, where + QStringLiteral(": ") + what));
    }

    // The value's text: its encoding undone, then its charset, or the input's where it names none.
    QString decoded(const CardLine &property) const
    {
        QByteArray bytes = property.value;
        const QByteArray &encoding = property.encoding;
        if (encoding == "QUOTED-PRINTABLE") {
            const std::optional<QByteArray> plain = fromQuotedPrintable(bytes);
            if (!plain)
                fail(property.line,
                     QStringLiteral("a damaged quoted-printable value: \"=\" must be followed by two "
                                    "hexadecimal digits"),
                     property.name);
            bytes = *plain;
        } else if (encoding == "BASE64" || encoding == "B") {
            auto plain = QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
            if (!plain)
                fail(property.line, QStringLiteral("a damaged base64 value"), property.name);
            bytes = *plain;
        } else if (!encoding.isEmpty() && encoding != "8BIT" && encoding != "7BIT") {
            fail(property.line,
                 QStringLiteral("ENCODING=%1 is not read; QUOTED-PRINTABLE, BASE64 and 8BIT are")
                     .arg(QString::fromLatin1(encoding)),
                 property.name);
        }
        const QByteArray &charset = property.charset;
        if (charset.isEmpty())
            return inputText(bytes, m_encoding, shownName(), property.line);
        if (charset == "UTF-8")
            return inputText(bytes, InputEncoding::Utf8, shownName(), property.line);
        if (charset == "ISO-8859-1" || charset == "LATIN1")
            return QString::fromLatin1(bytes);
        if (charset == "WINDOWS-1252" || charset == "CP1252")
            return decodeText(bytes);
        if (charset == "US-ASCII" &&
            std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uchar>(c) < 0x80; }))
            return QString::fromLatin1(bytes);
        fail(property.line,
             QStringLiteral("CHARSET=%1 is not read; UTF-8, ISO-8859-1, WINDOWS-1252 and US-ASCII are")
                 .arg(QString::fromLatin1(charset)),
             property.name);
    }

    QStringList values(const CardLine &property, QChar separator) const
    {
        return splitValues(decoded(property), separator, property.breaks.split(u',', Qt::SkipEmptyParts));
    }

    void take(const CardLine &property)
    {
        if (!m_inCard) {
            if (property.name != u"BEGIN" || property.value.compare("VCARD", Qt::CaseInsensitive) != 0)
                fail(property.line, QStringLiteral("BEGIN:VCARD was expected"));
            m_inCard = true;
            m_card = Contact();
            m_card.line = property.line;
            m_structuredName.reset();
            m_organization.reset();
            m_values.clear();
            m_labels.clear();
            ++m_ordinal;
            return;
        }
        const QString &name = property.name;
        if (name == u"BEGIN")
            fail(property.line, QStringLiteral("BEGIN inside a card: END:VCARD is missing before it"));
        if (name == u"END")
            return endCard(property);
        if (name == u"VERSION") {
            if (property.value != "2.1" && property.value != "3.0" && property.value != "4.0")
                fail(
                    property.line,
                    QStringLiteral("%1 is not read; vCard 2.1, 3.0 and 4.0 are").arg(QString::fromUtf8(property.value)),
                    name);
            return;
        }
        if (name == kSlotProperty) {
            m_card.slot = slotNumber(property, QString::fromUtf8(property.value), kNameSlots);
            return;
        }
        if (name == u"UID") {
            m_card.uid = decoded(property);
            return;
        }
        if (name == u"FN" && m_card.nameOrigin.field != u"FN") {
            m_card.name = values(property, QChar()).join(QString());
            m_card.nameOrigin = {property.line, name};
            return;
        }
        // Used for the name only when the card has no FN: they are left aside till its end.
        if (name == u"N" && !m_structuredName) {
            m_structuredName = property;
            return;
        }
        if (name == u"ORG" && !m_organization) {
            m_organization = property;
            return;
        }
        if (name == u"X-ABLABEL" && !property.group.isEmpty()) {
            m_labels.insert(property.group, property);
            return;
        }
        for (int i = 0; i < kDetailCount; ++i) {
            if (name != kDetailProperties[i].name)
                continue;
            if (property.isAlias())
                return takeAliases(property);
            return takeDetail(i, property);
        }
        if (!describesTheCard(name) && !holdsNothing(property.value))
            ++m_card.leftOut[name];
    }

    // A slot number as export writes it: a whole number from 1 to most.
    int slotNumber(const CardLine &property, const QString &text, int most) const
    {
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

    void takeAliases(const CardLine &property)
    {
        // An alias without a slot follows the one before; those that end up past the last slot
        // are placed as if no slot were given.
        int at = property.slot.isNull() ? m_card.aliasSlots.value(m_card.aliasSlots.size() - 1) + 1
                                        : slotNumber(property, property.slot, kAliasSlots);
        for (const QString &alias : values(property, u',')) {
            if (alias.isEmpty())
                continue;
            // A card is read no further than a name can hold.
            if (m_card.aliases.size() == kAliasSlots)
                fail(property.line, QStringLiteral("more than the %1 aliases a name holds").arg(kAliasSlots),
                     property.name);
            m_card.aliases.append(alias);
            m_card.aliasSlots.append(at++);
            m_card.aliasOrigins.append({property.line, property.name});
        }
    }

    // Several phones or e-mails are kept as the values of one detail; several values of any other
    // detail, or several properties for it, are joined into one text.
    void takeDetail(int index, const CardLine &property)
    {
        const DetailProperty &detailProperty = kDetailProperties[index];
        QStringList parts = values(property, detailProperty.separator);
        parts.removeAll(QString());
        if (parts.isEmpty())
            return;
        QString &detail = m_card.details[index];
        if (detail.isEmpty())
            m_card.detailOrigins[index] = {property.line, property.name};
        if (!detailProperty.scheme.isEmpty()) {
            // A URI value (tel:, mailto:) is kept without its scheme, unless the card says it is text.
            QString value = parts.join(QString());
            if (property.valueType != u"text" && value.startsWith(detailProperty.scheme, Qt::CaseInsensitive))
                value.remove(0, detailProperty.scheme.size());
            m_values.append({index, property.group, {value, valueKind(property.types)}});
            return;
        }
        if (!detail.isEmpty())
            detail += QStringLiteral(", ");
        detail += parts.join(QStringLiteral(", "));
    }

    // The phones and e-mails in their order, each of the kind its TYPE says or else its label;
    // a label that gives no value a kind has no place.
    void takeValues()
    {
        QSet<QString> labelled;
        for (PendingValue &pending : m_values) {
            const auto label = m_labels.constFind(pending.group);
            if (pending.value.kind.isEmpty() && label != m_labels.cend()) {
                pending.value.kind = kindOfLabel(decoded(*label));
                if (!pending.value.kind.isEmpty())
                    labelled.insert(pending.group);
            }
            appendDetailValue(m_card.details[pending.detail], pending.value);
        }
        for (auto label = m_labels.cbegin(); label != m_labels.cend(); ++label) {
            if (!labelled.contains(label.key()) && !holdsNothing(label->value))
                ++m_card.leftOut[label->name];
        }
    }

    // An address book's name without FN: the parts of N in the order they are spoken, or else the
    // organisation.
    QString nameFromParts(const CardLine &property, const QList<int> &order, const QString &glue) const
    {
        const QStringList components = values(property, u';');
        QStringList spoken;
        for (int at : order) {
            const QString part = components.value(at).trimmed();
            if (!part.isEmpty())
                spoken.append(part);
        }
        return spoken.join(glue);
    }

    // Whether every part of N stands in the name, so that leaving N out loses nothing.
    bool nameHolds(const CardLine &structured) const
    {
        QStringList parts;
        try {
            for (const QString &component : values(structured, u';'))
                parts += component.split(u',', Qt::SkipEmptyParts);
        } catch (const InputError &) {
            return false;
        }
        return std::all_of(parts.begin(), parts.end(),
                           [&](const QString &part) { return m_card.name.contains(part.trimmed()); });
    }

    void endCard(const CardLine &property)
    {
        if (property.value.compare("VCARD", Qt::CaseInsensitive) != 0)
            fail(property.line, QStringLiteral("END:VCARD was expected"));
        bool usedStructuredName = false;
        bool usedOrganization = false;
        if (m_card.name.isEmpty() && m_structuredName) {
            m_card.name = nameFromParts(*m_structuredName, {kSpokenNameParts.begin(), kSpokenNameParts.end()},
                                        QStringLiteral(" "));
            m_card.nameOrigin = {m_structuredName->line, m_structuredName->name};
            usedStructuredName = true;
        }
        if (m_card.name.isEmpty() && m_organization) {
            m_card.name = nameFromParts(*m_organization, {0, 1, 2, 3, 4, 5, 6, 7}, QStringLiteral(", "));
            m_card.nameOrigin = {m_organization->line, m_organization->name};
            usedOrganization = true;
        }
        if (m_card.name.isEmpty())
            fail(property.line,
                 QStringLiteral("the card has no name (FN, N or ORG), and an empty name would be a free slot"));
        if (m_structuredName && !usedStructuredName && !holdsNothing(m_structuredName->value) &&
            !nameHolds(*m_structuredName))
            ++m_card.leftOut[m_structuredName->name];
        if (m_organization && !usedOrganization && !holdsNothing(m_organization->value))
            ++m_card.leftOut[m_organization->name];
        takeValues();
        m_inCard = false;
        m_sink(std::move(m_card));
    }

    QString m_shownName;
    InputEncoding m_encoding;
    ContactSink m_sink;
    Contact m_card;
    std::optional<CardLine> m_structuredName;
    std::optional<CardLine> m_organization;
    // Taken at the end of the card, when every label is known.
    struct PendingValue
    {
        int detail = 0;
        QString group;
        DetailValue value;
    };
    QList<PendingValue> m_values;
    QHash<QString, CardLine> m_labels;
    bool m_inCard = false;
    int m_ordinal = 0;
};

} // namespace

void readVCards(ImportInput &input, const ContactSink &sink)
{
    CardLineReader lines(input);
    CardLine line;
    readVCards([&]() { return lines.next(line) ? &line : nullptr; }, input.shownName(), input.encoding(), sink);
}

void readVCards(const CardLineSource &lines, const QString &shownName, InputEncoding encoding, const ContactSink &sink)
{
    CardReader(shownName, encoding, sink).read(lines);
}

QList<Contact> readVCards(QByteArray bytes, const QString &shownName)
{
    ImportInput input = ImportInput::fromBytes(std::move(bytes), shownName);
    QList<Contact> contacts;
    readVCards(input, [&contacts](Contact &&contact) { contacts.append(std::move(contact)); });
    return contacts;
}
