#include "storage/filebuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qsizetype kPage = 4096;
// The search holds the register and one list at a time, a command one list; a few more let a
// test or a benchmark keep a list while it reads others.
constexpr std::size_t kCachedBlocks = 4;

struct FreeBlock
{
    char *data;
    qsizetype capacity;
};

class BlockCache
{
public:
    ~BlockCache()
    {
        for (const FreeBlock &block : m_free)
            std::free(block.data);
    }

    // The smallest cached block that holds capacity bytes, else a new one.
    FreeBlock Take(qsizetype capacity)
    {
        auto best = m_free.end();
        for (auto it = m_free.begin(); it != m_free.end(); ++it) {
            if (it->capacity >= capacity && (best == m_free.end() || it->capacity < best->capacity))
                best = it;
        }
        if (best != m_free.end()) {
            const FreeBlock block = *best;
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
    void Give(FreeBlock block)
    {
        m_free.push_back(block);
        if (m_free.size() <= kCachedBlocks)
            return;
        const auto smallest = std::min_element(m_free.begin(), m_free.end(), [](const FreeBlock &a, const FreeBlock &b) {
            return a.capacity < b.capacity;
        });
        std::free(smallest->data);
        m_free.erase(smallest);
    }

private:
    std::vector<FreeBlock> m_free;
};

thread_local BlockCache t_cache;

} // namespace

void FileBuffer::Release::operator()(Block *block) const
{
    t_cache.Give({block->data, block->capacity});
    delete block;
}

void FileBuffer::Resize(qsizetype size)
{
    const qsizetype needed = size + kPadding;
    if (!m_block || m_block.use_count() > 1 || m_block->capacity < needed) {
        const FreeBlock block = t_cache.Take(needed);
        m_block = std::shared_ptr<Block>(new Block{block.data, block.capacity}, Release());
    }
    m_size = size;
    std::memset(m_block->data + size, 0, kPadding);
}

FileBuffer FileBuffer::WithSize(qsizetype size)
{
    FileBuffer buffer;
    buffer.Resize(size);
    return buffer;
}

FileBuffer FileBuffer::Copy(QByteArrayView bytes)
{
    FileBuffer buffer = WithSize(bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(buffer.data(), bytes.data(), std::size_t(bytes.size()));
    return buffer;
}

bool FileBuffer::ReadWhole(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return false;
    // A file that grows while it is read is read up to the size it had; one that shrinks, to its end.
    Resize(qsizetype(info.st_size));
    qsizetype done = 0;
    while (done < m_size) {
        const ssize_t got = ::read(fd, m_block->data + done, std::size_t(m_size - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += got;
    }
    if (done < m_size) {
        m_size = done;
        std::memset(m_block->data + done, 0, kPadding);
    }
    return true;
}
