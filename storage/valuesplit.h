#pragma once

#include <array>
#include <string_view>
#include <vector>

// The values of a phone or e-mail detail, as splitDetail (contacts/detailvalues.h) reads them, on
// standard strings: the companion's query reads the addresses in a process that does not load Qt.

// The kinds that a value keeps: those of vCard's TEL and EMAIL that tell one value from another.
// "pref", "voice" and "internet" say nothing of the sort and are not kept.
inline constexpr std::array<std::u16string_view, 10> kValueKindNames = {
    u"cell", u"home", u"work", u"fax", u"pager", u"text", u"video", u"textphone", u"main", u"other"};

struct ValueParts
{
    std::u16string_view value;
    // One of kValueKindNames, or empty.
    std::u16string_view kind;
};

// The values of detail, separated by ", ", each with the kind in parentheses that ends it; a
// detail with an empty value in it stays one value, which would otherwise be lost on the way back.
inline std::vector<ValueParts> splitDetailValues(std::u16string_view detail)
{
    constexpr std::u16string_view kSeparator = u", ";
    std::vector<ValueParts> values;
    if (detail.empty())
        return values;
    for (std::size_t start = 0;;) {
        const std::size_t end = detail.find(kSeparator, start);
        const std::u16string_view part = detail.substr(start, end == std::u16string_view::npos ? end : end - start);
        if (part.empty())
            return {{detail, {}}};
        ValueParts value{part, {}};
        // A value's kind as it ends a value: " (cell)".
        if (part.ends_with(u')')) {
            const std::size_t open = part.rfind(u" (");
            if (open != std::u16string_view::npos && open > 0) {
                const std::u16string_view kind = part.substr(open + 2, part.size() - open - 3);
                for (const std::u16string_view known : kValueKindNames) {
                    if (kind == known)
                        value = {part.substr(0, open), kind};
                }
            }
        }
        values.push_back(value);
        if (end == std::u16string_view::npos)
            return values;
        start = end + kSeparator.size();
    }
}
