#include "vcard/cardlines.h"

#include "contacts/inputerror.h"
#include "contacts/textinput.h"
#include "vcard/vcardfields.h"

namespace {

// The name before the parameters, and whether a TYPE parameter (or a bare type, as 3.0 allows)
// says x-alias.
void nameLine(CardLine &line, const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && text[end] != u';' && text[end] != u':')
        ++end;
    QString name = text.first(end);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) {
        line.group = name.first(dot).toUpper();
        name = name.sliced(dot + 1);
    }
    line.name = name.toUpper();
    if (line.name != kDetailProperties[0].name)
        return;
    const qsizetype colon = text.indexOf(u':', end);
    const QStringView parameters = QStringView(text).sliced(end, (colon < 0 ? text.size() : colon) - end);
    for (QStringView parameter : parameters.split(u';')) {
        const qsizetype equals = parameter.indexOf(u'=');
        if (equals >= 0 && parameter.first(equals).compare(u"TYPE", Qt::CaseInsensitive) != 0)
            continue;
        for (QStringView type : parameter.sliced(equals + 1).split(u','))
            line.alias =
                line.alias || type.trimmed().toString().remove(u'"').compare(kAliasType, Qt::CaseInsensitive) == 0;
    }
}

QString unfoldedText(const CardLine &line)
{
    return QString::fromUtf8(unfolded(line));
}

QString valueOf(const CardLine &line)
{
    const QString text = unfoldedText(line);
    return text.sliced(text.indexOf(u':') + 1);
}

} // namespace

QByteArray unfolded(const CardLine &line)
{
    // Joined as bytes, as a fold may fall inside a character of another program's card.
    QByteArray text = line.physical.value(0);
    for (qsizetype i = 1; i < line.physical.size(); ++i)
        text += QByteArrayView(line.physical[i]).sliced(1);
    return text;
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
    CardLines card;
    enum
    {
        Before,
        Inside,
        After
    } at = Before;
    int number = 0;
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView physical = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        ++number;
        if (physical.endsWith('\r'))
            physical.chop(1);
        if (physical.isEmpty())
            continue;
        const auto fail = [&](const QString &what) { throw InputError(atLine(shownName, number, what)); };
        // Checked as import checks a line, so that a card it cannot read is named the same way.
        inputText(physical, InputEncoding::Utf8, shownName, number);
        if (physical.startsWith(' ') || physical.startsWith('\t')) {
            if (at != Inside || card.lines.isEmpty())
                fail(QStringLiteral("a folded line continues no property"));
            card.lines.last().physical.append(physical.toByteArray());
            continue;
        }
        const QString text = QString::fromUtf8(physical);
        if (at == After)
            fail(QStringLiteral("a second card: a file of a vdir holds one"));
        if (at == Before) {
            if (text.compare(u"BEGIN:VCARD", Qt::CaseInsensitive) != 0)
                fail(QStringLiteral("BEGIN:VCARD was expected"));
            at = Inside;
            card.begin = number;
            continue;
        }
        if (text.compare(u"END:VCARD", Qt::CaseInsensitive) == 0) {
            at = After;
            card.end = number;
            continue;
        }
        CardLine line;
        line.line = number;
        line.physical.append(physical.toByteArray());
        card.lines.append(line);
    }
    if (at != After)
        throw InputError(atLine(shownName, number, QStringLiteral("the card has no END:VCARD")));
    // A fold may fall anywhere, even in the name or before the colon.
    for (CardLine &line : card.lines) {
        const QString text = unfoldedText(line);
        if (!text.contains(u':'))
            throw InputError(atLine(shownName, line.line,
                                    QStringLiteral("not a vCard line: a property name and a colon were expected")));
        nameLine(line, text);
    }
    for (const CardLine &line : std::as_const(card.lines)) {
        if (line.name == u"VERSION" && card.version.isEmpty())
            card.version = valueOf(line).trimmed();
        else if (line.name == u"UID" && card.uid.isEmpty())
            card.uid = valueOf(line).trimmed();
    }
    return card;
}
