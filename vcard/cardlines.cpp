#include "vcard/cardlines.h"

#include <algorithm>

#include "contacts/importinput.h"
#include "contacts/inputerror.h"
#include "contacts/textinput.h"
#include "vcard/vcardfields.h"

namespace {

// Splits at every separator outside double quotes.
QList<QByteArrayView> splitOutsideQuotes(QByteArrayView text, char separator)
{
    QList<QByteArrayView> parts;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == separator && !quoted) {
            parts.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    parts.append(text.sliced(start));
    return parts;
}

bool isWord(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

bool isBareEncoding(QByteArrayView parameter)
{
    return parameter.compare("QUOTED-PRINTABLE", Qt::CaseInsensitive) == 0 ||
           parameter.compare("BASE64", Qt::CaseInsensitive) == 0 ||
           parameter.compare("8BIT", Qt::CaseInsensitive) == 0 || parameter.compare("7BIT", Qt::CaseInsensitive) == 0;
}

// The parts of text, one unfolded line: all but physical and line. A line without a colon outside
// quotes, or whose name is not a word, has no name.
CardLine parsed(const QByteArray &whole)
{
    // Made once: every parameter of every line is held against them.
    static const QByteArray kSlotKey = kSlotProperty.toLatin1();
    static const QByteArray kBreaksKey = kBreaksParameter.toLatin1();
    CardLine property;
    property.text = whole;
    const QByteArrayView text(whole);
    qsizetype colon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size() && colon < 0; ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == ':' && !quoted)
            colon = i;
    }
    if (colon < 0)
        return property;
    const QList<QByteArrayView> parts = splitOutsideQuotes(text.first(colon), ';');
    // GROUP.NAME
    QByteArrayView name = parts.first();
    QByteArrayView group;
    const qsizetype dot = name.indexOf('.');
    if (dot >= 0 && isWord(name.first(dot))) {
        group = name.first(dot);
        name = name.sliced(dot + 1);
    }
    if (!isWord(name))
        return property;
    property.group = QString::fromLatin1(group).toUpper();
    property.name = QString::fromLatin1(name).toUpper();
    property.colon = colon;
    property.value = text.sliced(colon + 1).toByteArray();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArrayView parameter = parts[i];
        const qsizetype equals = parameter.indexOf('=');
        // vCard 2.1 and 3.0 also allow a bare type ("TEL;HOME:..."), and 2.1 a bare encoding.
        if (equals < 0 && isBareEncoding(parameter)) {
            property.encoding = parameter.toByteArray().toUpper();
            continue;
        }
        const QByteArray key = equals < 0 ? QByteArray("TYPE") : parameter.first(equals).toByteArray().toUpper();
        QString values = QString::fromUtf8(equals < 0 ? parameter : parameter.sliced(equals + 1));
        values.remove(u'"');
        if (key == "ENCODING")
            property.encoding = values.toUpper().toLatin1();
        else if (key == "CHARSET")
            property.charset = values.toUpper().toLatin1();
        else if (key == "VALUE")
            property.valueType = values.toLower();
        else if (key == kSlotKey)
            property.slot = values;
        else if (key == kBreaksKey)
            property.breaks = values.toLower();
        else if (key == "TYPE") {
            for (const QString &type : values.split(u','))
                property.types.append(type.toLower());
        }
    }
    return property;
}

bool isBase64Line(QByteArrayView line)
{
    return std::all_of(line.begin(), line.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
               c == '=' || c == ' ' || c == '\t';
    });
}

bool isFold(const QByteArray &physical)
{
    return physical.startsWith(' ') || physical.startsWith('\t');
}

} // namespace

bool CardLine::isAlias() const
{
    return name == kDetailProperties[0].name && types.contains(kAliasType);
}

CardLine cardLine(QByteArrayView text, int line)
{
    CardLine property = parsed(text.toByteArray());
    property.line = line;
    property.physical = {property.text};
    return property;
}

QByteArray unfolded(const CardLine &line)
{
    return line.isProperty() ? line.head().toByteArray() + ':' + line.value : line.text;
}

CardLineReader::CardLineReader(PhysicalLines lines, QString shownName, bool keepPhysical)
    : m_lines(std::move(lines)), m_shownName(std::move(shownName)), m_keepPhysical(keepPhysical)
{
}

CardLineReader::CardLineReader(ImportInput &input)
    : CardLineReader(
          [&input](QByteArrayView &line, int &number) {
              if (!input.nextLine(line))
                  return false;
              number = input.lineNumber();
              return true;
          },
          input.shownName(), false)
{
}

bool CardLineReader::next(CardLine &line)
{
    Physical first;
    do {
        if (!take(first))
            return false;
    } while (first.stored.isEmpty());
    if (isFold(first.stored))
        throw InputError(atLine(m_shownName, first.number, QStringLiteral("a folded line continues no property")));
    QByteArray text = std::move(first.text);
    line = parsed(text);
    line.line = first.number;
    if (m_keepPhysical)
        line.physical = {std::move(first.stored)};
    Physical more;
    // A quoted-printable value goes on after a line that ends in "=", whatever the next line
    // begins with; any other line goes on in the lines that begin with a space or a tab.
    if (line.encoding == "QUOTED-PRINTABLE") {
        while (line.value.endsWith('=') && take(more)) {
            line.value.chop(1);
            line.value += more.text;
            if (m_keepPhysical)
                line.physical.append(std::move(more.stored));
        }
        shrinkText(line);
        return true;
    }
    QList<QByteArray> folds;
    bool folded = false;
    while (take(more)) {
        if (!isFold(more.stored)) {
            putBack(std::move(more));
            break;
        }
        text += QByteArrayView(more.text).sliced(1);
        if (m_keepPhysical)
            folds.append(std::move(more.stored));
        folded = true;
    }
    if (folded) {
        QList<QByteArray> physical = std::move(line.physical) + folds;
        line = parsed(text);
        line.line = first.number;
        line.physical = std::move(physical);
    }
    if (!line.isProperty())
        return true;
    shrinkText(line);
    if (line.encoding == "BASE64" || line.encoding == "B") {
        // Base64 holds its 64 letters and "=" alone, so a line with anything else is the next
        // property: one with a colon, and one folded before its colon ("ADR;TYPE=HOME").
        while (take(more)) {
            if (more.text.isEmpty() || !isBase64Line(more.text)) {
                putBack(std::move(more));
                break;
            }
            line.value += more.text.trimmed();
            if (m_keepPhysical)
                line.physical.append(std::move(more.stored));
        }
    }
    return true;
}

// A card kept for the sync holds its text once in its physical lines and once in the value: a long
// value (a photo) is not held a third time.
void CardLineReader::shrinkText(CardLine &line) const
{
    if (m_keepPhysical && line.isProperty() && line.text.size() > line.colon && line.physical.size() > 1)
        line.text.truncate(line.colon);
}

bool CardLineReader::take(Physical &physical)
{
    if (m_held) {
        m_held = false;
        physical = std::move(m_heldLine);
        return true;
    }
    QByteArrayView read;
    if (!m_lines(read, physical.number))
        return false;
    const bool lineFeed = read.endsWith('\n');
    if (lineFeed)
        read.chop(1);
    if (read.endsWith('\r'))
        read.chop(1);
    physical.stored = read.toByteArray();
    // CR CR LF, as a file passed twice through a conversion of line ends has, is one line end.
    while (lineFeed && read.endsWith('\r'))
        read.chop(1);
    physical.text = read.size() == physical.stored.size() ? physical.stored : read.toByteArray();
    return true;
}

void CardLineReader::putBack(Physical &&physical)
{
    m_held = true;
    m_heldLine = std::move(physical);
}

void LineFolder::add(QByteArrayView bytes)
{
    m_pending += bytes;
    qsizetype at = 0;
    while (m_pending.size() - at > m_room) {
        qsizetype cut = at + m_room;
        while ((static_cast<uchar>(m_pending[cut]) & 0xC0) == 0x80)
            --cut;
        m_out += QByteArrayView(m_pending).sliced(at, cut - at);
        m_out += "\r\n ";
        at = cut;
        m_room = kOctets - 1;
    }
    m_pending.remove(0, at);
}

void LineFolder::end()
{
    m_out += m_pending;
    m_out += "\r\n";
    m_pending.clear();
}

CardLine withValue(const CardLine &line, QByteArrayView value)
{
    QByteArray folded;
    LineFolder folder(folded);
    folder.add(line.head());
    folder.add(":");
    folder.add(value);
    folder.end();
    CardLine changed = line;
    changed.text = line.head().toByteArray() + ":" + value.toByteArray();
    changed.value = changed.text.sliced(line.colon + 1);
    // Back to its physical lines: a card's line holds no line feed, so each one ends a line.
    changed.physical = folded.chopped(1).split('\n');
    for (QByteArray &physical : changed.physical)
        physical.chop(1);
    return changed;
}

QByteArray CardLines::bytes() const
{
    QByteArray out = "BEGIN:VCARD\r\n";
    for (const CardLine &line : lines) {
        for (const QByteArray &part : line.physical)
            out += part + "\r\n";
    }
    out += "END:VCARD\r\n";
    return out;
}

CardLines readCardLines(QByteArrayView bytes, const QString &shownName)
{
    QByteArrayView rest = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
    int number = 0;
    QByteArrayView last;
    CardLineReader reader(
        [&](QByteArrayView &physical, int &at) {
            if (rest.isEmpty())
                return false;
            const qsizetype end = rest.indexOf('\n');
            physical = end < 0 ? rest : rest.first(end + 1);
            rest = rest.sliced(physical.size());
            last = physical;
            at = ++number;
            return true;
        },
        shownName);
    // Each physical line is checked as import checks a line, so that a card it cannot read is named
    // the same way, and before what follows from it.
    const auto checkText = [&](QByteArrayView physical, int where) {
        inputText(physical, InputEncoding::Utf8, shownName, where);
    };
    const auto nextLine = [&](CardLine &line) {
        try {
            return reader.next(line);
        } catch (const InputError &) {
            // A line that continues nothing, the last one read.
            checkText(last, number);
            throw;
        }
    };
    CardLines card;
    enum
    {
        Before,
        Inside,
        After
    } at = Before;
    CardLine line;
    while (nextLine(line)) {
        const auto fail = [&](int where, const QString &what) { throw InputError(atLine(shownName, where, what)); };
        // BEGIN:VCARD and END:VCARD are whole physical lines, which nothing continues.
        const auto refuseFolds = [&] {
            if (line.physical.size() > 1) {
                checkText(line.physical[1], line.line + 1);
                fail(line.line + 1, QStringLiteral("a folded line continues no property"));
            }
        };
        // The lines that go on: a fold, or a value of vCard 2.1 that goes on in the next line.
        const auto checkTheRest = [&] {
            for (qsizetype more = 1; more < line.physical.size(); ++more)
                checkText(line.physical[more], line.line + int(more));
        };
        checkText(line.physical.first(), line.line);
        const QString first = QString::fromUtf8(line.physical.first());
        if (at == After)
            fail(line.line, QStringLiteral("a second card: a file of a vdir holds one"));
        if (at == Before) {
            if (first.compare(u"BEGIN:VCARD", Qt::CaseInsensitive) != 0)
                fail(line.line, QStringLiteral("BEGIN:VCARD was expected"));
            at = Inside;
            card.begin = line.line;
            refuseFolds();
            continue;
        }
        if (first.compare(u"END:VCARD", Qt::CaseInsensitive) == 0) {
            at = After;
            card.end = line.line;
            refuseFolds();
            continue;
        }
        checkTheRest();
        card.lines.append(std::move(line));
    }
    if (at != After)
        throw InputError(atLine(shownName, number, QStringLiteral("the card has no END:VCARD")));
    // A fold may fall anywhere, even in the name or before the colon; import names a line with a
    // colon that is still no property.
    for (const CardLine &property : std::as_const(card.lines)) {
        if (!property.isProperty() && !property.text.contains(':'))
            throw InputError(atLine(shownName, property.line,
                                    QStringLiteral("not a vCard line: a property name and a colon were expected")));
    }
    for (const CardLine &property : std::as_const(card.lines)) {
        if (property.name == u"VERSION" && card.version.isEmpty())
            card.version = QString::fromUtf8(property.value).trimmed();
        else if (property.name == u"UID" && card.uid.isEmpty())
            card.uid = QString::fromUtf8(property.value).trimmed();
    }
    return card;
}
