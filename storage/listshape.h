#pragma once

#include <string_view>

#include "storage/details.h"

inline constexpr int kNameSlots = 50;
inline constexpr int kAliasSlots = 50;
// The colour line, then for every name slot its record line (the name and the details) and its
// aliases, one a line. walkListFile in storage/listlayout.h is the one place that reads it.
inline constexpr int kRecordLineItems = 1 + kDetailCount;
inline constexpr int kSlotItems = kRecordLineItems + kAliasSlots;
inline constexpr int kListFileItems = 2 + kNameSlots * kSlotItems;

// Why a register entry is no plain list name, a file of the folder itself (whyNotAListName in
// storage/listregister.h words it): "." or "..", a control character or NUL (the first one is
// put in control), or a folder separator.
enum class EntryFault
{
    None,
    WayUp,
    ControlCharacter,
    FolderSeparator
};

constexpr EntryFault entryFault(std::string_view entry, unsigned char *control = nullptr)
{
    if (entry == "." || entry == "..")
        return EntryFault::WayUp;
    // A NUL or another control character first: cut at a NUL, a name may lead anywhere.
    for (const char c : entry) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x20 || code == 0x7F) {
            if (control)
                *control = code;
            return EntryFault::ControlCharacter;
        }
    }
    if (entry.find('/') != std::string_view::npos)
        return EntryFault::FolderSeparator;
    return EntryFault::None;
}
