#include "storage/filebuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr qsizetype kPage = 4096;
// The search holds the register and one list at a time, a command one list; a few more let a
// caller keep a list while it reads others.
constexpr std::size_t kCachedBlocks = 4;
// What the cache may hold at most: lists of long texts stay fast to read again. A block kept past
// this would stay taken while its reader's caller turns the texts it read into UTF-16 and writes
// them out, at twice and more its size: an export of a 200 MB list held it through all of that.
constexpr qsizetype kCachedBytes = qsizetype(64) << 20;

struct FreeBlock
{
    char *data;
    qsizetype capacity;
};

// Set once the cache of this thread is gone: a block let go after that, by an object that outlives
// the thread's own (a static list), goes straight back to the system.
thread_local bool t_cacheGone = false;

class BlockCache
{
public:
    ~BlockCache()
    {
        for (const FreeBlock &block : m_free)
            std::free(block.data);
        t_cacheGone = true;
    }

    // The smallest cached block that holds capacity bytes, else a new one.
    FreeBlock take(qsizetype capacity)
    {
        auto best = m_free.end();
        for (auto it = m_free.begin(); it != m_free.end(); ++it) {
            if (it->capacity >= capacity && (best == m_free.end() || it->capacity < best->capacity))
                best = it;
        }
        if (best != m_free.end()) {
            const FreeBlock block = *best;
            m_cached -= block.capacity;
            m_free.erase(best);
            return block;
        }
        const qsizetype rounded = (capacity + kPage - 1) / kPage * kPage;
        char *data = static_cast<char *>(std::aligned_alloc(kPage, std::size_t(rounded)));
        if (!data)
            throw std::bad_alloc();
        return {data, rounded};
    }

    // Keeps the largest blocks, which serve every smaller file too.
    void give(FreeBlock block)
    {
        m_free.push_back(block);
        m_cached += block.capacity;
        while (m_free.size() > kCachedBlocks || m_cached > kCachedBytes) {
            const auto smallest =
                std::min_element(m_free.begin(), m_free.end(),
                                 [](const FreeBlock &a, const FreeBlock &b) { return a.capacity < b.capacity; });
            // Past the byte bound the largest goes instead: one huge file is not kept for ever.
            const auto dropped =
                m_cached > kCachedBytes
                    ? std::max_element(m_free.begin(), m_free.end(),
                                       [](const FreeBlock &a, const FreeBlock &b) { return a.capacity < b.capacity; })
                    : smallest;
            m_cached -= dropped->capacity;
            std::free(dropped->data);
            m_free.erase(dropped);
        }
    }

private:
    std::vector<FreeBlock> m_free;
    qsizetype m_cached = 0;
};

thread_local BlockCache t_cache;

} // namespace

void FileBuffer::Release::operator()(Block *block) const
{
    if (t_cacheGone)
        std::free(block->data);
    else
        t_cache.give({block->data, block->capacity});
    delete block;
}

void FileBuffer::resize(qsizetype size)
{
    const qsizetype needed = size + kPadding;
    if (!m_block || m_block.use_count() > 1 || m_block->capacity < needed) {
        // Grown by half at least, so that a file read on past its measured size is copied few times.
        const qsizetype wanted = m_block ? std::max(needed, m_block->capacity + m_block->capacity / 2) : needed;
        const FreeBlock fresh = t_cache.take(m_block && m_block->capacity >= needed ? needed : wanted);
        std::shared_ptr<Block> block;
        try {
            block = std::shared_ptr<Block>(new Block{fresh.data, fresh.capacity}, Release());
        } catch (...) {
            t_cache.give(fresh);
            throw;
        }
        if (m_block)
            std::memcpy(block->data, m_block->data, std::size_t(std::min(m_size, size)));
        m_block = std::move(block);
    }
    m_size = size;
    std::memset(m_block->data + size, 0, kPadding);
}

FileBuffer FileBuffer::withSize(qsizetype size)
{
    FileBuffer buffer;
    buffer.resize(size);
    return buffer;
}

FileBuffer FileBuffer::copyOf(QByteArrayView bytes)
{
    FileBuffer buffer = withSize(bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(buffer.data(), bytes.data(), std::size_t(bytes.size()));
    return buffer;
}
