#include "search/quicksearch.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "search/foldcore.h"
#include "search/quickscan.h"
#include "storage/codepage.h"
#include "storage/descriptor.h"
#include "storage/details.h"
#include "storage/escapes.h"
#include "storage/itemscanner.h"
#include "storage/listshape.h"
#include "storage/valuesplit.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitNothing = 1;
constexpr std::size_t kPadding = 64;

// A file's bytes followed by kPadding zeros, as the scanners read them; one buffer serves every file
// in turn. These few lines stand in for storage/regularfile.cpp, which words every refusal with Qt:
// here any refusal, or anything out of the ordinary, is only a reason to hand the command over.
class FileBytes
{
public:
    // Reads name in the folder open as folderFd: a regular file of at most largest bytes, a link
    // followed unless noLinks. False for anything else, or when it cannot be read.
    bool read(int folderFd, const char *name, bool noLinks, std::int64_t largest)
    {
        const Descriptor file(::openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | (noLinks ? O_NOFOLLOW : 0)));
        struct stat status;
        if (file.fd() < 0 || ::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > largest)
            return false;
        std::size_t filled = 0;
        m_bytes.resize(std::size_t(status.st_size) + kPadding);
        for (;;) {
            const ssize_t got = ::read(file.fd(), m_bytes.data() + filled, m_bytes.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            if (got == 0)
                break;
            filled += std::size_t(got);
            // A read that ends short of the room at the measured size has met the end of the file.
            if (std::size_t(got) < m_bytes.size() - (filled - std::size_t(got)) &&
                filled == std::size_t(status.st_size))
                break;
            if (std::int64_t(filled) > largest)
                return false;
            if (filled == m_bytes.size())
                m_bytes.resize(m_bytes.size() * 2);
        }
        m_size = filled;
        m_bytes.resize(filled + kPadding);
        std::memset(m_bytes.data() + filled, 0, kPadding);
        return true;
    }

    char *data() { return m_bytes.data(); }
    std::string_view view() const { return std::string_view(m_bytes.data(), m_size); }

private:
    std::vector<char> m_bytes;
    std::size_t m_size = 0;
};

// Appends stored bytes as oneLine (storage/oneline.h) writes their text, in UTF-8.
void appendOneLine(std::string &out, std::string_view stored)
{
    char room[5];
    for (const char byte : stored) {
        if (static_cast<unsigned char>(byte) < 0x80 && !isControlCharacter(char32_t(byte)) && byte != '\\') {
            out += byte;
            continue;
        }
        const char32_t c = decodedByte(byte);
        const std::string_view escape = oneLineEscape(c, room);
        if (escape.empty())
            appendUtf8(out, c);
        else
            out += escape;
    }
}

// The folder's register, read as ReadRegister reads it, with every entry a plain list name; none
// for anything else.
class QuickFolder
{
public:
    bool open(const char *dir)
    {
        m_fd.reset(::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (m_fd.fd() < 0 || !m_register.read(m_fd.fd(), kRegisterFile.data(), true, kLargestRegister))
            return false;
        try {
            ItemScanner scanner(m_register.data(), std::ptrdiff_t(m_register.view().size()));
            for (std::string_view &entry : m_entries) {
                entry = scanner.readText();
                if (entryFault(entry) != EntryFault::None)
                    return false;
            }
        } catch (const ItemFault &) {
            return false;
        }
        return true;
    }
    // Calls visit(entry, bytes) for each registered list in turn, its bytes read into the same
    // buffer; false when a list cannot be read or visit returns false.
    template <typename Visit>
    bool eachList(Visit visit)
    {
        std::string fileName;
        for (const std::string_view entry : m_entries) {
            if (entry.empty())
                continue;
            fileName.clear();
            for (const char byte : entry)
                appendUtf8(fileName, decodedByte(byte));
            fileName += kListExtension;
            if (!m_list.read(m_fd.fd(), fileName.c_str(), false, kLargestReadFile) || !visit(entry, m_list.view()))
                return false;
        }
        return true;
    }

private:
    Descriptor m_fd;
    FileBytes m_register;
    FileBytes m_list;
    std::string_view m_entries[kRegisterEntries];
};

} // namespace

std::optional<std::string> soughtFromArgument(std::string_view argument)
{
    const std::optional<std::u32string> characters = fromUtf8(argument);
    if (!characters)
        return std::nullopt;
    std::string bytes;
    for (const char32_t c : *characters) {
        const std::optional<char> byte = encodedChar(c);
        if (!byte)
            return std::string();
        bytes += *byte;
    }
    return bytes;
}

std::optional<QuickAnswer> quickSearch(const char *dir, std::string_view name, std::string_view alias)
{
    QuickFolder folder;
    if (!folder.open(dir))
        return std::nullopt;
    QuickAnswer answer;
    QuickScan scan;
    const ScanWidth width = widestScan();
    const bool read = folder.eachList([&](std::string_view entry, std::string_view bytes) {
        if (!quickScanList(bytes, name, alias, width, scan))
            return false;
        for (const int item : scan.hits) {
            appendOneLine(answer.out, entry);
            answer.out += '\t';
            appendOneLine(answer.out, quickScanName(bytes, scan, item / kSlotItems));
            answer.out += '\t';
            if (item % kSlotItems == 0)
                answer.out += "--";
            else
                appendOneLine(answer.out, alias);
            answer.out += '\n';
        }
        return true;
    });
    if (!read)
        return std::nullopt;
    answer.status = answer.out.empty() ? kExitNothing : kExitDone;
    return answer;
}

namespace {

// One slot's texts as walkListFile (storage/listlayout.h) gives them: its name, its details and its
// aliases.
using SlotItems = std::array<std::string_view, kSlotItems>;

// The lines query writes for one slot: every address where the name or an alias holds the text,
// else each address that holds it. Returns how many.
int answerSlot(const SlotItems &slot, const ByteFoldFinder &finder, std::string_view list, std::string &out)
{
    bool named = finder.isIn(slot[0]);
    for (int alias = kRecordLineItems; alias < kSlotItems && !named; ++alias)
        named = finder.isIn(slot[std::size_t(alias)]);
    const std::string_view email = slot[std::size_t(kEmailDetail) + 1];
    if (!named && !finder.isIn(email))
        return 0;
    // Stored bytes are one character each, so the values stand at the same places in both.
    std::u16string decoded;
    for (const char byte : email)
        decoded += decodedByte(byte);
    int answers = 0;
    for (const ValueParts &value : splitDetailValues(decoded)) {
        const std::string_view address =
            email.substr(std::size_t(value.value.data() - decoded.data()), value.value.size());
        if (!named && !finder.isIn(address))
            continue;
        appendOneLine(out, address);
        out += '\t';
        appendOneLine(out, slot[0]);
        out += '\t';
        appendOneLine(out, list);
        out += '\n';
        ++answers;
    }
    return answers;
}

} // namespace

std::optional<QuickAnswer> quickQuery(const char *dir, std::string_view text, bool firstLine)
{
    const std::optional<std::u32string> characters = fromUtf8(text);
    if (!characters)
        return std::nullopt;
    std::string stored;
    std::u16string folded;
    std::u16string written;
    for (const char32_t c : *characters) {
        const std::optional<char> byte = encodedChar(c);
        if (!byte || c == U'"')
            return std::nullopt;
        stored += *byte;
        folded += byteFold(*byte);
        written += char16_t(c);
    }
    const ByteFoldFinder finder(folded);
    // A number is looked for in every list, its digits spread over the marks it is written with.
    const bool everyList = !phoneNumberOf(written).digits.empty();
    QuickFolder folder;
    if (!folder.open(dir))
        return std::nullopt;
    std::string lines;
    int answers = 0;
    SlotItems slot;
    const bool read = folder.eachList([&](std::string_view entry, std::string_view bytes) {
        if (!everyList && !finder.isIn(bytes))
            return true;
        try {
            // The bytes are the folder's buffer, which the scanner may unescape in.
            ItemScanner scanner(const_cast<char *>(bytes.data()), std::ptrdiff_t(bytes.size()));
            scanner.readNumber();
            scanner.readNumber();
            for (int index = 0; index < kNameSlots; ++index) {
                int done = 0;
                scanner.readTextBatch(slot.data(), kSlotItems, done);
                answers += answerSlot(slot, finder, entry, lines);
            }
        } catch (const ItemFault &) {
            return false;
        }
        return true;
    });
    if (!read)
        return std::nullopt;
    QuickAnswer answer;
    if (answers > 0 && firstLine) {
        answer.out = "quorvane-cli: " + std::to_string(answers) + (answers == 1 ? " address for " : " addresses for ");
        appendOneLine(answer.out, stored);
        answer.out += '\n';
    }
    answer.out += lines;
    answer.status = answers > 0 ? kExitDone : kExitNothing;
    return answer;
}
