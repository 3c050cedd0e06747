#pragma once

#include <QByteArrayView>

#include <memory>

// A file's bytes in a page-aligned block followed by at least kPadding zero bytes, so that a scan
// may read whole blocks of 64 bytes past the end. A block goes back to a small cache of its thread
// when its last holder lets go, so that reading one file after another reuses memory that is
// already faulted in instead of asking the system for it and giving it back every time. Copies
// share the block.
class FileBuffer
{
public:
    static constexpr qsizetype kPadding = 64;

    FileBuffer() = default;

    // size bytes of room, their contents undefined, the padding zero.
    static FileBuffer withSize(qsizetype size);
    static FileBuffer copyOf(QByteArrayView bytes);

    // Keeps the first bytes, up to the smaller of both sizes; throws std::bad_alloc.
    void resize(qsizetype size);

    char *data() const { return m_block ? m_block->data : nullptr; }
    qsizetype size() const { return m_size; }
    QByteArrayView view() const { return QByteArrayView(data(), m_size); }

private:
    struct Block
    {
        char *data = nullptr;
        qsizetype capacity = 0;
    };
    struct Release
    {
        void operator()(Block *block) const;
    };

    std::shared_ptr<Block> m_block;
    qsizetype m_size = 0;
};
