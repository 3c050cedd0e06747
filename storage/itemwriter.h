#pragma once

#include <QByteArray>

#include <initializer_list>
#include <variant>

#include "storage/colorvalue.h"
#include "storage/storedtext.h"

using Item = std::variant<StoredText, ColorValue>;

// Builds a whole file of item lines in memory, to be saved in one step with saveFileAtomically,
// so that a failure never leaves a file half written.
class ItemWriter
{
public:
    explicit ItemWriter(qsizetype expectedSize = 0);

    // Texts go between double quotes, a quote inside doubled; numbers in plain decimal; then CR LF.
    void WriteLine(std::initializer_list<Item> items);

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
