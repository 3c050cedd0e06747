#include "storage/oneline.h"

#include <algorithm>

#include "storage/escapes.h"

namespace {

bool isControl(QChar c)
{
    return isControlCharacter(c.unicode());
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
    char room[5];
    for (QChar c : line) {
        // Only control characters are escaped here: a backslash stays.
        const bool kept = c == u'\\' || (keepTabs && c == u'\t');
        const std::string_view escape = kept ? std::string_view() : oneLineEscape(c.unicode(), room);
        if (escape.empty())
            out += c;
        else
            out += QLatin1StringView(escape.data(), qsizetype(escape.size()));
    }
    return out;
}

QString oneLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    char room[5];
    for (QChar c : text) {
        const std::string_view escape = oneLineEscape(c.unicode(), room);
        if (escape.empty())
            out += c;
        else
            out += QLatin1StringView(escape.data(), qsizetype(escape.size()));
    }
    return out;
}
