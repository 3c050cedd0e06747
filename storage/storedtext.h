#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <string_view>
#include <vector>

#include "storage/filebuffer.h"

// A text as the files hold it: Windows-1252 bytes, without quotes or escapes. It is a view; the
// ListFile or ListRegister that holds it owns the bytes, so a text lives as long as its holder.
using StoredText = QByteArrayView;

// The same bytes for the parts that do without Qt (storage/itemscanner.h, search/quickscan.h).
inline std::string_view viewOf(QByteArrayView bytes)
{
    return std::string_view(bytes.data(), std::size_t(bytes.size()));
}
inline StoredText storedOf(std::string_view bytes)
{
    return StoredText(bytes.data(), qsizetype(bytes.size()));
}

// Owns the bytes that the StoredTexts of one list or register point into. Copies share the bytes,
// which are never changed once held, so every copy's views stay valid.
class TextStore
{
public:
    StoredText holdBytes(QByteArray bytes)
    {
        m_buffers.push_back(std::move(bytes));
        return QByteArrayView(m_buffers.back());
    }
    void holdBytes(FileBuffer bytes) { m_files.push_back(std::move(bytes)); }

private:
    std::vector<QByteArray> m_buffers;
    std::vector<FileBuffer> m_files;
};
