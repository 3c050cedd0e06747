/*
 * Gives the text of an import line by line, from a file, from bytes in memory or from standard
 * input. The first two are held whole, and m_rest shrinks from the front as lines are taken;
 * standard input is read in blocks into m_buffer, where m_at marks what was taken. UTF-16 is
 * turned into UTF-8 as a whole before the first line is given, so the line code only sees bytes
 * that end in a newline. Lines are views: one from standard input holds only until the next call.
 */
#include "contacts/importinput.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "contacts/inputerror.h"
#include "contacts/textinput.h"
#include "storage/regularfile.h"
#include "storage/storageerror.h"

namespace {

constexpr qsizetype kBlock = qsizetype(64) * 1024;

[[noreturn]] void refuseSize(const QString &shownName)
{
    // The shift by 20 turns bytes into MiB.
    throw InputError(InputError::Kind::TooLarge,
                     QStringLiteral("%1 is larger than %2 MiB, more than a list's 50 contacts could come from; "
                                    "split it, or leave out what a list has no place for (photos)")
                         .arg(shownName)
                         .arg(kLargestInput >> 20));
}

QByteArrayView withoutByteOrderMark(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
}

bool isUtf16(QByteArrayView bytes, InputEncoding encoding)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || encoding == InputEncoding::Utf16LE ||
           encoding == InputEncoding::Utf16BE;
}

} // namespace

ImportInput ImportInput::open(const QString &file, InputEncoding encoding)
{
    ImportInput input;
    input.m_encoding = encoding;
    if (file == u"-") {
        input.m_shownName = QStringLiteral("standard input");
        input.m_fromStandardInput = true;
        // Redirected from a file, its size is known before anything is read.
        struct stat status;
        // A pipe or a terminal is no regular file and passes here; readMore counts its bytes as
        // they come.
        if (::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > kLargestInput)
            refuseSize(input.m_shownName);
        // Enough to see a byte order mark.
        while (!input.m_ended && input.m_buffer.size() < 2)
            input.readMore();
        if (isUtf16(input.m_buffer, encoding))
            input.readUtf16StandardInput();
        return input;
    }
    input.m_shownName = file;
    const QFileInfo info(file);
    // Tested before reading, so that a huge file is not loaded just to be refused; the size is
    // tested again afterwards because the file may have grown in between.
    if (info.isFile() && info.size() > kLargestInput)
        refuseSize(file);
    input.m_file = readRegularFile(file, file);
    if (input.m_file.size() > kLargestInput)
        refuseSize(file);
    input.m_rest = input.m_file.view();
    if (std::optional<QByteArray> utf8 = utf8OfUtf16(input.m_rest, encoding, file)) {
        input.m_held = std::move(*utf8);
        input.m_rest = input.m_held;
        // m_rest now views the converted bytes in m_held, so the encoding has to say UTF-8 too.
        input.m_encoding = InputEncoding::Utf8;
    }
    return input;
}

std::optional<QByteArray> ImportInput::utf8OfUtf16(QByteArrayView bytes, InputEncoding encoding,
                                                   const QString &shownName)
{
    if (!isUtf16(bytes, encoding))
        return std::nullopt;
    // The mark says the order, whatever was given; without one, the given order.
    const bool littleEndian =
        bytes.startsWith("\xFF\xFE") || (!bytes.startsWith("\xFE\xFF") && encoding == InputEncoding::Utf16LE);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        bytes = bytes.sliced(2);
    QStringDecoder decoder(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    // An odd number of bytes leaves half a code unit at the end, so it is tested beside the
    // decoder's own errors.
    if (decoder.hasError() || bytes.size() % 2 != 0)
        throw InputError(
            InputError::Kind::NotText,
            QStringLiteral("%1 is not whole UTF-16 text (%2): a character is cut or damaged; save it "
                           "again, as UTF-8 or UTF-16")
                .arg(shownName, littleEndian ? QStringLiteral("little-endian") : QStringLiteral("big-endian")));
    return text.toUtf8();
}

void ImportInput::readUtf16StandardInput()
{
    // No line has been taken yet, so m_at is 0 and readMore drops nothing: the buffer grows to the
    // whole input, which the conversion needs. As m_ended is then set, takeLine reads no more
    // after it.
    while (!m_ended)
        readMore();
    if (std::optional<QByteArray> utf8 = utf8OfUtf16(m_buffer, m_encoding, m_shownName)) {
        m_buffer = std::move(*utf8);
        m_encoding = InputEncoding::Utf8;
    }
}

// UTF-16 without a mark has a NUL byte beside every ASCII letter, which no line of text has.
void ImportInput::refuseBareUtf16(QByteArrayView line) const
{
    if (!line.contains('\0'))
        return;
    // An ASCII "A" is 41 00 in little-endian order and 00 41 in big-endian, so a NUL as the second
    // byte tells the first.
    const bool littleEndian = line.size() > 1 && line[1] == '\0';
    throw InputError(InputError::Kind::NotText,
                     atLine(m_shownName, 1,
                            QStringLiteral("holds NUL bytes, as UTF-16 text without a byte order mark does: give "
                                           "--encoding %1, or save it as UTF-8")
                                .arg(littleEndian ? QStringLiteral("utf-16le") : QStringLiteral("utf-16be"))));
}

ImportInput ImportInput::fromBytes(QByteArray bytes, QString shownName)
{
    ImportInput input;
    input.m_shownName = std::move(shownName);
    if (bytes.size() > kLargestInput)
        refuseSize(input.m_shownName);
    input.m_held = std::move(bytes);
    input.m_rest = input.m_held;
    return input;
}

void ImportInput::readMore()
{
    // What was taken goes before more is read, so the buffer holds one line and a block at most.
    if (m_at > 0) {
        m_buffer.remove(0, m_at);
        m_at = 0;
    }
    const qsizetype kept = m_buffer.size();
    // Makes room for a full block behind the kept bytes; once the read returns, the buffer is cut
    // back to what really came, which may be less.
    m_buffer.resize(kept + kBlock);
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, m_buffer.data() + kept, std::size_t(kBlock));
        // A signal broke off the read before any byte came, so it is simply tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw InputError(InputError::Kind::ReadFailed,
                             QStringLiteral("Cannot read standard input: %1").arg(systemErrorText(errno)));
        m_buffer.resize(kept + got);
        m_ended = got == 0;
        m_read += got;
        break;
    }
    // Counted over all reads, since the buffer sheds the lines already taken and its size says
    // nothing of the total.
    if (m_read > kLargestInput)
        refuseSize(m_shownName);
}

bool ImportInput::nextLine(QByteArrayView &line)
{
    if (!takeLine(line))
        return false;
    // Only the first line can carry a byte order mark, which would otherwise become part of its
    // first field. The mark is cut before the test for NUL bytes.
    if (++m_line == 1) {
        line = withoutByteOrderMark(line);
        refuseBareUtf16(line);
    }
    // Several carriage returns before the newline become one: "a\r\r\n" is cut back to "a" and
    // given as "a\r\n". The mended copy lives in m_mended, as line is only a view and needs bytes
    // that outlast this call.
    if (line.endsWith("\r\r\n")) {
        qsizetype end = line.size() - 1;
        while (end > 0 && line[end - 1] == '\r')
            --end;
        m_mended = line.first(end).toByteArray() + "\r\n";
        line = m_mended;
    }
    return true;
}

bool ImportInput::takeLine(QByteArrayView &line)
{
    if (!m_fromStandardInput) {
        if (m_rest.isEmpty())
            return false;
        const qsizetype end = m_rest.indexOf('\n');
        // A last line without a newline is given as it stands.
        line = end < 0 ? m_rest : m_rest.first(end + 1);
        m_rest = m_rest.sliced(line.size());
        return true;
    }
    for (;;) {
        // Starts behind the bytes already searched, so a line that spans many blocks is not
        // searched from its beginning after each read.
        const qsizetype end = QByteArrayView(m_buffer).indexOf('\n', m_at + m_scanned);
        if (end >= 0 || (m_ended && m_at < m_buffer.size())) {
            const qsizetype size = end < 0 ? m_buffer.size() - m_at : end + 1 - m_at;
            line = QByteArrayView(m_buffer).sliced(m_at, size);
            m_at += size;
            m_scanned = 0;
            return true;
        }
        if (m_ended)
            return false;
        // Counted from m_at, so it stays right when readMore moves the rest to the front: with
        // m_at 100 and 300 bytes held it is 200, and the next search begins at byte 200, the first
        // new one.
        m_scanned = m_buffer.size() - m_at;
        readMore();
    }
}
