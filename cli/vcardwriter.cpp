#include <QUuid>

#include "cli/vcard.h"
#include "cli/vcardfields.h"

namespace {

// The namespace of this program's card UIDs (a version 5 UUID is a hash of it and a name).
const QUuid kUidNamespace(QStringLiteral("6f1d8c2e-4b7a-4e0f-9c5d-2a8b3e7f1c64"));

// Backslashes, commas and line breaks are escaped in every text; semicolons where they would
// separate components (everywhere in 3.0, where every text may be read as compound).
QString escaped(const QString &text, bool escapeSemicolons)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' || c == u',' || (c == u';' && escapeSemicolons)) {
            out += u'\\';
            out += c;
        } else if (c == u'\r') {
            out += QStringLiteral("\\n");
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else {
            out += c;
        }
    }
    return out;
}

// Lines of more than 75 octets go on in lines that begin with a space, never inside a UTF-8
// sequence.
void appendFolded(QByteArray &out, const QString &line)
{
    constexpr qsizetype kOctets = 75;
    const QByteArray bytes = line.toUtf8();
    qsizetype at = 0;
    qsizetype room = kOctets;
    while (bytes.size() - at > room) {
        qsizetype cut = at + room;
        while ((static_cast<uchar>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        out += QByteArrayView(bytes).sliced(at, cut - at);
        out += "\r\n ";
        at = cut;
        room = kOctets - 1;
    }
    out += QByteArrayView(bytes).sliced(at);
    out += "\r\n";
}

} // namespace

QByteArray writeVCards(const QList<Contact> &contacts, VCardVersion version, const QString &list)
{
    const bool v3 = version == VCardVersion::V3;
    QByteArray out;
    for (const Contact &contact : contacts) {
        const auto line = [&](const QString &text) { appendFolded(out, text); };
        line(QStringLiteral("BEGIN:VCARD"));
        line(v3 ? QStringLiteral("VERSION:3.0") : QStringLiteral("VERSION:4.0"));
        line(QStringLiteral("FN:") + escaped(contact.name, v3));
        // The name is one free text: all of it goes in the given name, so that readers that show
        // N show it whole, rather than a guessed family name.
        line(QStringLiteral("N:;") + escaped(contact.name, true) + QStringLiteral(";;;"));
        const QString key = QStringLiteral("%1\n%2\n%3").arg(list).arg(contact.slot).arg(contact.name);
        line(QStringLiteral("UID:urn:uuid:") + QUuid::createUuidV5(kUidNamespace, key).toString(QUuid::WithoutBraces));
        if (contact.slot > 0)
            line(kSlotProperty + u':' + QString::number(contact.slot));
        for (int i = 0; i < kDetailCount; ++i) {
            const QString &detail = contact.details[i];
            if (detail.isEmpty())
                continue;
            const DetailProperty &property = kDetailProperties[i];
            line(property.name + u':' + property.before + escaped(detail, v3 || !property.before.isEmpty()) +
                 property.after);
        }
        // One property an alias: readers that take NICKNAME as a single text would keep only the
        // first value of a list.
        // An alias says its slot only after a free one; the others follow the alias before them.
        int previous = 0;
        for (qsizetype a = 0; a < contact.aliases.size(); ++a) {
            const int at = contact.aliasSlots.value(a, previous + 1);
            QString property = kAliasProperty;
            if (at != previous + 1)
                property += u';' + kSlotProperty + u'=' + QString::number(at);
            line(property + u':' + escaped(contact.aliases[a], v3));
            previous = at;
        }
        line(QStringLiteral("END:VCARD"));
    }
    return out;
}
