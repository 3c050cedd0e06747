#include "storage/oneline.h"

#include <algorithm>

namespace {

bool isControl(QChar c)
{
    // C1 ones too: a terminal takes them as ESC sequences.
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0);
}

QString hexEscape(QChar c)
{
    return QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
}

} // namespace

QString withoutControls(const QString &line, bool keepTabs)
{
    // The usual line, with nothing to escape, is handed back as it is, without a copy.
    if (std::none_of(line.begin(), line.end(),
                     [keepTabs](QChar c) { return isControl(c) && !(keepTabs && c == u'\t'); }))
        return line;
    QString out;
    out.reserve(line.size());
    for (QChar c : line) {
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += keepTabs ? QString(c) : QStringLiteral("\\t");
        else if (isControl(c))
            out += hexEscape(c);
        else
            out += c;
    }
    return out;
}

QString oneLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        default:
            // Other control characters, C1 ones too, would drive a terminal.
            if (isControl(c))
                out += hexEscape(c);
            else
                out += c;
        }
    }
    return out;
}
