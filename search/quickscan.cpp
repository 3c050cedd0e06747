#include "search/quickscan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>
#include <limits>

namespace {

constexpr int kItems = kNameSlots * kSlotItems;

// The bytes equal to byte among the 64 from `from`, one bit a byte, 32 bytes a compare.
__attribute__((target("avx2"))) std::uint64_t equal64Avx2(const char *from, char byte)
{
    const __m256i wanted = _mm256_set1_epi8(byte);
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + 32));
    return std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)))) |
           std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)))) << 32;
}

// The same, 16 bytes a compare.
[[gnu::always_inline]] inline std::uint64_t equal64Sse2(const char *from, char byte)
{
    const __m128i wanted = _mm_set1_epi8(byte);
    std::uint64_t bits = 0;
#pragma GCC unroll 4
    for (int offset = 0; offset < 64; offset += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + offset));
        bits |= std::uint64_t(std::uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)))) << offset;
    }
    return bits;
}

template <ScanWidth Width>
std::uint64_t equal64(const char *from, char byte)
{
    if constexpr (Width == ScanWidth::Avx2)
        return equal64Avx2(from, byte);
    else
        return equal64Sse2(from, byte);
}

// The bytes equal to either of two among the 64 from `from`. The two compares are joined before
// they become bits: taking a mask's bits out costs more than a compare.
__attribute__((target("avx2"))) std::uint64_t either64Avx2(const char *from, char one, char other)
{
    const __m256i first = _mm256_set1_epi8(one);
    const __m256i second = _mm256_set1_epi8(other);
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + 32));
    const __m256i lowEither = _mm256_or_si256(_mm256_cmpeq_epi8(low, first), _mm256_cmpeq_epi8(low, second));
    const __m256i highEither = _mm256_or_si256(_mm256_cmpeq_epi8(high, first), _mm256_cmpeq_epi8(high, second));
    return std::uint64_t(std::uint32_t(_mm256_movemask_epi8(lowEither))) |
           std::uint64_t(std::uint32_t(_mm256_movemask_epi8(highEither))) << 32;
}

[[gnu::always_inline]] inline std::uint64_t either64Sse2(const char *from, char one, char other)
{
    const __m128i first = _mm_set1_epi8(one);
    const __m128i second = _mm_set1_epi8(other);
    std::uint64_t bits = 0;
#pragma GCC unroll 4
    for (int offset = 0; offset < 64; offset += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + offset));
        const __m128i either = _mm_or_si128(_mm_cmpeq_epi8(chunk, first), _mm_cmpeq_epi8(chunk, second));
        bits |= std::uint64_t(std::uint16_t(_mm_movemask_epi8(either))) << offset;
    }
    return bits;
}

template <ScanWidth Width>
std::uint64_t either64(const char *from, char one, char other)
{
    if constexpr (Width == ScanWidth::Avx2)
        return either64Avx2(from, one, other);
    else
        return either64Sse2(from, one, other);
}

// The places i among the 64 from `from` where from[i] is one and from[i + 1] next, or from[i] is
// other and from[i + 1] otherNext: two bytes of a sought text let through far fewer places to
// compare than its first byte alone.
__attribute__((target("avx2"))) std::uint64_t pairs64Avx2(const char *from, char one, char next, char other,
                                                          char otherNext)
{
    std::uint64_t bits = 0;
#pragma GCC unroll 4
    for (int offset = 0; offset < 64; offset += 32) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + offset));
        const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + offset + 1));
        const __m256i first = _mm256_and_si256(_mm256_cmpeq_epi8(here, _mm256_set1_epi8(one)),
                                               _mm256_cmpeq_epi8(after, _mm256_set1_epi8(next)));
        const __m256i second = _mm256_and_si256(_mm256_cmpeq_epi8(here, _mm256_set1_epi8(other)),
                                                _mm256_cmpeq_epi8(after, _mm256_set1_epi8(otherNext)));
        bits |= std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_or_si256(first, second)))) << offset;
    }
    return bits;
}

[[gnu::always_inline]] inline std::uint64_t pairs64Sse2(const char *from, char one, char next, char other,
                                                        char otherNext)
{
    std::uint64_t bits = 0;
#pragma GCC unroll 4
    for (int offset = 0; offset < 64; offset += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + offset));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + offset + 1));
        const __m128i first =
            _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8(one)), _mm_cmpeq_epi8(after, _mm_set1_epi8(next)));
        const __m128i second =
            _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8(other)), _mm_cmpeq_epi8(after, _mm_set1_epi8(otherNext)));
        bits |= std::uint64_t(std::uint16_t(_mm_movemask_epi8(_mm_or_si128(first, second)))) << offset;
    }
    return bits;
}

template <ScanWidth Width>
std::uint64_t pairs64(const char *from, char one, char next, char other, char otherNext)
{
    if constexpr (Width == ScanWidth::Avx2)
        return pairs64Avx2(from, one, next, other, otherNext);
    else
        return pairs64Sse2(from, one, next, other, otherNext);
}

// Bit i is the parity of the bits 0 to i: set inside a quoted text and on its opening quote.
[[gnu::always_inline]] inline std::uint64_t prefixParity(std::uint64_t bits)
{
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    bits ^= bits << 16;
    bits ^= bits << 32;
    return bits;
}

// The same in one carry-less multiply by all ones.
__attribute__((target("pclmul"))) std::uint64_t prefixParityClmul(std::uint64_t bits)
{
    const __m128i product = _mm_clmulepi64_si128(_mm_set_epi64x(0, std::int64_t(bits)), _mm_set1_epi8(-1), 0);
    return std::uint64_t(_mm_cvtsi128_si64(product));
}

template <ScanWidth Width>
std::uint64_t parityOf(std::uint64_t bits)
{
    if constexpr (Width == ScanWidth::Avx2)
        return prefixParityClmul(bits);
    else
        return prefixParity(bits);
}

// The place of the set bit of bits that has index set bits below it.
[[gnu::always_inline]] inline int nthBit(std::uint64_t bits, int index)
{
    for (int i = 0; i < index; ++i)
        bits &= bits - 1;
    return std::countr_zero(bits);
}

// The colour line: two numbers within the range of a colour value (as ItemReader::ReadNumber
// takes them), each followed by a comma or CR LF. Returns where the texts begin, or -1 for
// anything else, which the walk then words.
std::ptrdiff_t afterColors(const char *data, std::ptrdiff_t size)
{
    constexpr std::int64_t kLimit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    std::ptrdiff_t at = 0;
    for (int number = 0; number < 2; ++number) {
        const bool negative = data[at] == '-';
        if (negative)
            ++at;
        const std::ptrdiff_t first = at;
        std::int64_t value = 0;
        while (at < size && data[at] >= '0' && data[at] <= '9') {
            value = value * 10 + (data[at] - '0');
            if (value > kLimit)
                return -1;
            ++at;
        }
        if (at == first || (!negative && value == kLimit))
            return -1;
        if (data[at] == ',')
            at += 1;
        else if (data[at] == '\r' && data[at + 1] == '\n')
            at += 2;
        else
            return -1;
    }
    return at;
}

bool matchesAt(const char *data, std::ptrdiff_t size, std::ptrdiff_t open, std::string_view sought)
{
    const auto length = std::ptrdiff_t(sought.size());
    return !sought.empty() && open + 1 + length < size &&
           std::memcmp(data + open + 1, sought.data(), sought.size()) == 0 && data[open + 1 + length] == '"';
}

// What a block's bytes give alone, before what the blocks before it left is known.
struct BlockMasks
{
    std::uint64_t quotes;
    // The parity of the quotes as if the block began outside every text.
    std::uint64_t parity;
    // Commas and CRs (what follows a closing quote), commas and LFs (what a text follows).
    std::uint64_t ends;
    std::uint64_t delimiters;
    // Where a quote would be followed by the start of a sought text.
    std::uint64_t candidates;
};

// The sought texts' first two bytes, as the masks look for them.
struct SoughtBytes
{
    bool seeking;
    char nameFirst;
    char nameSecond;
    char aliasFirst;
    char aliasSecond;
};

// valid says which of the 64 bytes are the file's; in a shorter block only the sought texts' first
// bytes are compared, as the compares of the second bytes would reach past the padding.
template <ScanWidth Width>
[[gnu::always_inline]] inline BlockMasks masksOf(const char *block, std::uint64_t valid, const SoughtBytes &sought)
{
    BlockMasks masks;
    masks.quotes = equal64<Width>(block, '"') & valid;
    masks.parity = parityOf<Width>(masks.quotes);
    masks.ends = either64<Width>(block, ',', '\r');
    masks.delimiters = either64<Width>(block, ',', '\n');
    masks.candidates = 0;
    if (sought.seeking && valid == ~std::uint64_t(0))
        masks.candidates =
            pairs64<Width>(block + 1, sought.nameFirst, sought.nameSecond, sought.aliasFirst, sought.aliasSecond);
    else if (sought.seeking)
        masks.candidates = either64<Width>(block + 1, sought.nameFirst, sought.aliasFirst);
    return masks;
}

// In the bytes from start, which are outside every text, each text must open with a quote right
// at the start or after a delimiter, close at the next quote and be followed by a comma or CR LF;
// outside the texts nothing else may stand. Each block of 64 bytes is checked as masks: where a
// text closes, a comma or CR stands after it; each CR is followed by LF; a quote opens right after
// each comma and LF. The items after the last one the walk reads are not looked at.
template <ScanWidth Width>
bool scan(std::string_view bytes, std::string_view name, std::string_view alias, QuickScan &out)
{
    const char *data = bytes.data();
    const auto size = std::ptrdiff_t(bytes.size());
    const std::ptrdiff_t start = size > 0 ? afterColors(data, size) : -1;
    if (start < 0 || start >= size)
        return false;
    // What the byte before each block left: inside a text, after a closing quote, after a CR,
    // after a delimiter (as the start is).
    std::uint64_t inside = 0;
    std::uint64_t afterClose = 0;
    std::uint64_t afterCr = 0;
    std::uint64_t afterDelimiter = 1;
    // An empty text is not looked for: the other one's bytes stand in for it. What follows a first
    // byte is the second, or the closing quote of a text of one byte.
    const auto second = [](std::string_view text) { return text.size() > 1 ? text[1] : '"'; };
    SoughtBytes sought;
    sought.seeking = !name.empty() || !alias.empty();
    sought.nameFirst = name.empty() ? (alias.empty() ? '\0' : alias.front()) : name.front();
    sought.nameSecond = name.empty() ? (alias.empty() ? '\0' : second(alias)) : second(name);
    sought.aliasFirst = alias.empty() ? sought.nameFirst : alias.front();
    sought.aliasSecond = alias.empty() ? sought.nameSecond : second(alias);
    int count = 0;
    out.hits.clear();
    // Grown as the files need, and not shrunk for each smaller one, which would clear the
    // elements again when it grows back; a file of more than 4 MiB does not keep its 12 bytes a
    // block past the next file that needs less.
    constexpr std::size_t kKeptBlocks = std::size_t(1) << 16;
    const auto blocks = std::size_t(size - start + 63) / 64;
    if (out.openings.size() < blocks || (out.openings.size() > kKeptBlocks && blocks <= kKeptBlocks)) {
        out.openings.resize(blocks);
        out.openedBefore.resize(blocks);
        out.openings.shrink_to_fit();
        out.openedBefore.shrink_to_fit();
    }
    std::uint64_t *const openings = out.openings.data();
    int *const openedBefore = out.openedBefore.data();
    out.start = start;
    // One block's masks against what the blocks before it left: 0 to go on, 1 if the file is
    // accepted, -1 if not. mayEnd is false for a whole block that cannot hold the end of the last
    // item read, which is compiled without the mask of bytes past it.
    const auto step = [&](std::ptrdiff_t base, const BlockMasks &masks, std::uint64_t valid, bool mayEnd)
        __attribute__((always_inline))
    {
        const std::uint64_t quotes = masks.quotes;
        const std::uint64_t parity = masks.parity ^ (0 - inside);
        std::uint64_t opening = quotes & parity;
        int opened = std::popcount(opening);
        // The end of the last item read: the next text's opening quote, or the end of the bytes.
        int end = 64;
        if (mayEnd) {
            if (count + opened > kItems) {
                end = nthBit(opening, kItems - count);
                valid &= end == 0 ? 0 : ~std::uint64_t(0) >> (64 - end);
                opening &= valid;
                opened = kItems - count;
            } else if (valid != ~std::uint64_t(0)) {
                end = int(size - base);
            }
        }
        const std::uint64_t closing = quotes & ~parity & valid;
        const std::uint64_t outside = ~parity & ~quotes & valid;
        const std::uint64_t ends = masks.ends & outside;
        const std::uint64_t delimiters = masks.delimiters & outside;
        // The CRs and the LFs are where the two differ.
        const std::uint64_t crs = ends & ~delimiters;
        const std::uint64_t lfs = delimiters & ~ends;
        // One test of what differs, where each check its own would make three branches.
        if (((((closing << 1) | afterClose) & valid) ^ ends) | ((((crs << 1) | afterCr) & valid) ^ lfs) |
            ((((delimiters << 1) | afterDelimiter) & valid) ^ opening))
            return -1;
        // The sought texts: a quote that opens a text followed by the start of either.
        std::uint64_t candidates = masks.candidates & opening;
        while (candidates) {
            const int bit = std::countr_zero(candidates);
            candidates &= candidates - 1;
            const int item = count + std::popcount(opening & ((std::uint64_t(1) << bit) - 1));
            const bool isName = item % kSlotItems == 0;
            const bool isAlias = item % kSlotItems >= kRecordLineItems;
            if ((isName && matchesAt(data, size, base + bit, name)) ||
                (isAlias && matchesAt(data, size, base + bit, alias)))
                out.hits.push_back(item);
        }
        const auto block = std::size_t(base - start) / 64;
        openings[block] = opening;
        openedBefore[block] = count;
        count += opened;
        if (end < 64) {
            // The last item read must have ended with its delimiter.
            const bool delimited = end == 0 ? afterDelimiter != 0 : (delimiters >> (end - 1) & 1) != 0;
            out.blocks = block + 1;
            return count == kItems && delimited ? 1 : -1;
        }
        inside = parity >> 63;
        afterClose = closing >> 63;
        afterCr = crs >> 63;
        afterDelimiter = delimiters >> 63;
        return 0;
    };
    constexpr std::uint64_t kWhole = ~std::uint64_t(0);
    // A block opens at most 22 texts (each takes a quote, a quote and a delimiter), so while this
    // many items are still to come none of them is the last one read. The masks of each block are
    // taken while the block before it is checked: the carry-less multiply that gives the parity
    // waits several cycles for the quotes, and every check of the block waits for it.
    constexpr int kMostInBlock = 22;
    std::ptrdiff_t base = start;
    if (size - base >= 128 && count < kItems - kMostInBlock) {
        BlockMasks next = masksOf<Width>(data + base, kWhole, sought);
        do {
            const BlockMasks masks = next;
            next = masksOf<Width>(data + base + 64, kWhole, sought);
            if (step(base, masks, kWhole, false) < 0)
                return false;
            base += 64;
        } while (size - base >= 128 && count < kItems - kMostInBlock);
    }
    for (; size - base >= 64; base += 64) {
        if (const int result = step(base, masksOf<Width>(data + base, kWhole, sought), kWhole, true))
            return result > 0;
    }
    if (base < size) {
        const std::uint64_t valid = (std::uint64_t(1) << (size - base)) - 1;
        if (const int result = step(base, masksOf<Width>(data + base, valid, sought), valid, true))
            return result > 0;
    }
    out.blocks = blocks;
    return count == kItems && afterDelimiter != 0;
}

// Flattened, so that every step of the pass is compiled for the processor the function is for.
__attribute__((target("avx2,bmi,bmi2,popcnt,pclmul"), flatten)) bool
scanAvx2(std::string_view bytes, std::string_view name, std::string_view alias, QuickScan &out)
{
    return scan<ScanWidth::Avx2>(bytes, name, alias, out);
}

__attribute__((flatten)) bool scanSse2(std::string_view bytes, std::string_view name, std::string_view alias,
                                       QuickScan &out)
{
    return scan<ScanWidth::Sse2>(bytes, name, alias, out);
}

} // namespace

ScanWidth widestScan()
{
    static const ScanWidth widest = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                                            __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") &&
                                            __builtin_cpu_supports("pclmul")
                                        ? ScanWidth::Avx2
                                        : ScanWidth::Sse2;
    return widest;
}

bool quickScanList(std::string_view bytes, std::string_view name, std::string_view alias, ScanWidth width,
                   QuickScan &out)
{
    if (name.find('"') != std::string_view::npos || alias.find('"') != std::string_view::npos)
        return false;
    return width == ScanWidth::Avx2 ? scanAvx2(bytes, name, alias, out) : scanSse2(bytes, name, alias, out);
}

std::string_view quickScanName(std::string_view bytes, const QuickScan &scan, int slot)
{
    // The last block in which no more texts than the name's place opened before it holds the name.
    const int item = slot * kSlotItems;
    const auto before = scan.openedBefore.begin();
    const auto block = std::size_t(std::upper_bound(before, before + std::ptrdiff_t(scan.blocks), item) - before) - 1;
    const std::ptrdiff_t open =
        scan.start + std::ptrdiff_t(block) * 64 + nthBit(scan.openings[block], item - scan.openedBefore[block]);
    const char *text = bytes.data() + open + 1;
    const void *close = std::memchr(text, '"', bytes.size() - std::size_t(open) - 1);
    return std::string_view(text, std::size_t(static_cast<const char *>(close) - text));
}
