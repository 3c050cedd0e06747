#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

#include "contacts/textinput.h"
#include "storage/filebuffer.h"

// The most an import reads. A list holds 50 contacts, and an import stops at the first contact
// past the free slots, so a larger input could never be taken whole; the bound keeps memory at a
// small multiple of it whatever comes down a pipe.
inline constexpr qint64 kLargestInput = qint64(32) << 20;

// The lines of an import's input: a named regular file read whole, or standard input (which may
// be a pipe) read a block at a time. A UTF-8 byte order mark at the start is passed over; UTF-16
// input (with a byte order mark, either order, or given as such) is read whole and given as UTF-8
// lines. A line that ends in CR CR LF, as a file passed twice through a conversion of line ends
// does, ends in CR LF. Throws InputError when the input is larger than kLargestInput, as soon as that
// is known, and at the first line when it looks like UTF-16 without a byte order mark.
class ImportInput
{
public:
    // "-" is standard input.
    static ImportInput open(const QString &file, InputEncoding encoding = InputEncoding::Utf8);
    // Bytes already read, such as one card file of a folder; shownName names them in messages.
    static ImportInput fromBytes(QByteArray bytes, QString shownName);

    ImportInput(ImportInput &&) noexcept = default;
    ImportInput &operator=(ImportInput &&) noexcept = default;
    ImportInput(const ImportInput &) = delete;
    ImportInput &operator=(const ImportInput &) = delete;
    ~ImportInput() = default;

    const QString &shownName() const { return m_shownName; }
    InputEncoding encoding() const { return m_encoding; }

    // The next line with its line end (LF or CR LF; the last line may have none), valid until
    // the next call; false at the end of the input.
    bool nextLine(QByteArrayView &line);
    // The number of the line nextLine gave last, counted from 1.
    int lineNumber() const { return m_line; }

private:
    ImportInput() = default;
    bool takeLine(QByteArrayView &line);
    void readMore();
    // UTF-16 input as UTF-8, from its byte order mark or its given encoding.
    static std::optional<QByteArray> utf8OfUtf16(QByteArrayView bytes, InputEncoding encoding,
                                                 const QString &shownName);
    void readUtf16StandardInput();
    void refuseBareUtf16(QByteArrayView line) const;

    QString m_shownName;
    InputEncoding m_encoding = InputEncoding::Utf8;
    // A named file: its bytes, and the part of them not yet taken.
    FileBuffer m_file;
    QByteArray m_held;
    QByteArrayView m_rest;
    // Standard input: what was read of it, from m_at where the next line begins; the m_scanned
    // bytes after m_at hold no line end.
    bool m_fromStandardInput = false;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    qsizetype m_scanned = 0;
    bool m_ended = false;
    qint64 m_read = 0;
    int m_line = 0;
    // A line whose line end was mended.
    QByteArray m_mended;
};
