#include <algorithm>
#include <initializer_list>

#include "contacts/detailvalues.h"
#include "vcard/cardlines.h"
#include "vcard/vcard.h"
#include "vcard/vcardfields.h"

namespace {

// A value as a property holds it. Backslashes, commas and line breaks are escaped in every text;
// semicolons where they would separate components (everywhere in 3.0, where every text may be read
// as compound). Each line break is \n; unless all are line feeds, breaks names them in turn.
struct EscapedText
{
    QString text;
    QStringList breaks;
};

EscapedText escaped(const QString &text, bool escapeSemicolons)
{
    EscapedText out;
    out.text.reserve(text.size() + 8);
    bool onlyLineFeeds = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' || c == u',' || (c == u';' && escapeSemicolons)) {
            out.text += u'\\';
            out.text += c;
        } else if (c == u'\r' || c == u'\n') {
            out.text += QStringLiteral("\\n");
            if (c == u'\n') {
                out.breaks.append(QStringLiteral("lf"));
                continue;
            }
            onlyLineFeeds = false;
            const bool crlf = i + 1 < text.size() && text[i + 1] == u'\n';
            out.breaks.append(crlf ? QStringLiteral("crlf") : QStringLiteral("cr"));
            i += crlf ? 1 : 0;
        } else {
            out.text += c;
        }
    }
    if (onlyLineFeeds)
        out.breaks.clear();
    return out;
}

// "NAME;PARAMETERS:" of NAME;PARAMETERS:value, the breaks' parameter among the parameters where the
// value needs it.
QString propertyHead(QString head, const EscapedText &value)
{
    if (!value.breaks.isEmpty())
        head += u';' + kBreaksParameter + u'=' + value.breaks.join(u',');
    return head + u':';
}

// The line is folded as it is turned into UTF-8 a slice at a time: whole, a long text would take
// three bytes a character for the moment of its conversion.
void appendFolded(QByteArray &out, std::initializer_list<QStringView> pieces)
{
    constexpr qsizetype kSlice = 16384;
    LineFolder folder(out);
    for (const QStringView piece : pieces) {
        for (qsizetype from = 0; from < piece.size();) {
            qsizetype to = std::min(piece.size(), from + kSlice);
            if (to < piece.size() && piece[to - 1].isHighSurrogate())
                --to;
            folder.add(piece.sliced(from, to - from).toUtf8());
            from = to;
        }
    }
    folder.end();
}

} // namespace

std::optional<QString> escapedComponent(const QString &text)
{
    const EscapedText value = escaped(text, true);
    if (text.contains(u'\r') || text.contains(u'\n'))
        return std::nullopt;
    return value.text;
}

QByteArray writeVCards(const QList<Contact> &contacts, VCardVersion version, const ListName &list)
{
    const bool v3 = version == VCardVersion::V3;
    QByteArray out;
    for (const Contact &contact : contacts) {
        const auto line = [&](const QString &text) { appendFolded(out, {text}); };
        // The head and the value are folded as one line without being put together first: a value
        // may be long.
        const auto property = [&](const QString &head, const EscapedText &value) {
            appendFolded(out, {propertyHead(head, value), value.text});
        };
        line(QStringLiteral("BEGIN:VCARD"));
        line(v3 ? QStringLiteral("VERSION:3.0") : QStringLiteral("VERSION:4.0"));
        property(QStringLiteral("FN"), escaped(contact.name, v3));
        // The name is one free text: all of it goes in the given name, so that readers that show
        // N show it whole, rather than a guessed family name.
        const EscapedText given = escaped(contact.name, true);
        property(QStringLiteral("N"), {u';' + given.text + QStringLiteral(";;;"), given.breaks});
        line(QStringLiteral("UID:") + cardUid(list, contact.slot, contact.name));
        if (contact.slot > 0)
            line(kSlotProperty + u':' + QString::number(contact.slot));
        for (int i = 0; i < kDetailCount; ++i) {
            const QString &detail = contact.details[i];
            if (detail.isEmpty())
                continue;
            const DetailProperty &detailProperty = kDetailProperties[i];
            if (detailProperty.scheme.isEmpty()) {
                EscapedText value = escaped(detail, v3 || !detailProperty.before.isEmpty());
                value.text = detailProperty.before + value.text + detailProperty.after;
                property(detailProperty.name, value);
                continue;
            }
            // One property a value; one that begins like a URI says it is text, so that reading
            // it back keeps the scheme that the text holds.
            for (const DetailValue &value : splitDetail(detail)) {
                QString head = detailProperty.name;
                if (!value.kind.isEmpty())
                    head += QStringLiteral(";TYPE=") + value.kind;
                if (value.value.startsWith(detailProperty.scheme, Qt::CaseInsensitive))
                    head += QStringLiteral(";VALUE=text");
                property(head, escaped(value.value, v3));
            }
        }
        // One property an alias: readers that take NICKNAME as a single text would keep only the
        // first value of a list.
        // An alias says its slot only after a free one; the others follow the alias before them.
        int previous = 0;
        for (qsizetype a = 0; a < contact.aliases.size(); ++a) {
            const int at = contact.aliasSlots.value(a, previous + 1);
            QString head = kAliasProperty;
            if (at != previous + 1)
                head += u';' + kSlotProperty + u'=' + QString::number(at);
            property(head, escaped(contact.aliases[a], v3));
            previous = at;
        }
        line(QStringLiteral("END:VCARD"));
    }
    return out;
}
