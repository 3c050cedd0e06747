#pragma once

#include <optional>
#include <string>
#include <string_view>

// The companion's plain search over a folder's registered lists, without Qt, so that a mail program
// or a script that runs it on every key does not wait for Qt to load. It answers only where every
// file is as the program writes it: the register there and whole, each entry a plain list name, each
// list whole and taken by the quick scan (search/quickscan.h). Anything else gives no answer, and
// the caller hands the command to the commands on Qt, which read the same files with the same
// scanner and word what they find; their answer is the one that counts, byte for byte.

// What a command writes on standard output, and its exit status.
struct QuickAnswer
{
    std::string out;
    int status = 0;
};

// quorvane-cli search NAME [ALIAS] in dir: the Windows-1252 bytes of NAME and ALIAS, or empty ones
// for a text Windows-1252 cannot hold, as SearchLists looks for them.
std::optional<QuickAnswer> quickSearch(const char *dir, std::string_view name, std::string_view alias);

// quorvane-cli query [--no-first-line] TEXT in dir: every list read as the commands read it, and
// the lines they write. None also when TEXT holds a character Windows-1252 cannot hold (its fold
// is Qt's to make) or a double quote, or is no well-formed UTF-8.
std::optional<QuickAnswer> quickQuery(const char *dir, std::string_view text, bool firstLine);

// A text of the command line, UTF-8, as the Windows-1252 bytes SearchLists looks for: empty when
// Windows-1252 cannot hold it, none when it is no well-formed UTF-8 (Qt would read it otherwise).
std::optional<std::string> soughtFromArgument(std::string_view argument);
