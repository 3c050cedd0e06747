#pragma once

#include <QByteArray>

#include <initializer_list>
#include <span>
#include <variant>

#include "storage/colorvalue.h"
#include "storage/filebuffer.h"
#include "storage/storedtext.h"

using Item = std::variant<StoredText, ColorValue>;

// Builds a whole file of item lines in memory, to be saved in one step with saveFileAtomically,
// so that a failure never leaves a file half written.
class ItemWriter
{
public:
    explicit ItemWriter(qsizetype expectedSize = 0);

    // Texts go between double quotes, a quote inside doubled; numbers in plain decimal; then CR LF.
    void WriteLine(std::initializer_list<Item> items) { WriteLine(std::span<const Item>(items.begin(), items.size())); }
    void WriteLine(std::span<const Item> items);
    // One line for each text, as WriteLine would write them one by one.
    void writeLinePerText(std::span<const StoredText> texts);

    // The lines written so far; the view is valid until the next line is written.
    QByteArray bytes() const { return view().toByteArray(); }
    QByteArrayView view() const { return QByteArrayView(m_bytes.data(), m_used); }

private:
    char *lineRoom(qsizetype room);

    // Sized beyond the lines written, m_used bytes, to the room the next lines take; a reused block
    // (see FileBuffer), so that saving one list after another asks the system for no memory.
    FileBuffer m_bytes;
    qsizetype m_used = 0;
};
