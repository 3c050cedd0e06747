#pragma once

#include <cstdint>
#include <string_view>

#include "storage/details.h"

// The register's file, and what a list's file name adds to the list's name.
inline constexpr std::string_view kRegisterFile = "Lists.dat";
inline constexpr std::string_view kListExtension = ".lst";

inline constexpr int kRegisterEntries = 100;
// The largest register: a hundred entries, each a list's name, which as a file name holds at most 255
// bytes, every one of them a quote doubled, in its quotes and with its line end. A larger file is
// refused before it is read: it holds no register, however large it claims an entry to be.
inline constexpr std::int64_t kLargestRegister = std::int64_t(kRegisterEntries) * (2 * 255 + 2 + 2);
// The largest file that is read: far above any list a person keeps (a list of long texts is a few
// megabytes) and low enough that a file which is no list is refused before memory runs out.
inline constexpr std::int64_t kLargestReadFile = std::int64_t(1) << 30;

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
