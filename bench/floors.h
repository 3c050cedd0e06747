#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>

// The cheapest ways this machine allows to do what the measured operations do, written by hand
// with the system calls alone: the floors the benchmarks are compared with.

// Reads whole files into one page-aligned buffer that is sized by fstat and kept from file to
// file, so that no read allocates or faults pages in once the largest file has been read.
class FloorReader
{
public:
    FloorReader() = default;
    ~FloorReader();
    FloorReader(const FloorReader &) = delete;
    FloorReader &operator=(const FloorReader &) = delete;

    // The file's bytes, valid until the next read; empty when the file cannot be read.
    QByteArrayView read(const QByteArray &path);

private:
    char *m_buffer = nullptr;
    std::size_t m_capacity = 0;
};

// How often either quoted text ("text", quotes included) stands in bytes, found in one pass that
// looks only where a double quote is followed by the first byte of either text: 32 bytes a step
// with AVX2 where the processor has it, else as countQuotedSse2. The bytes must be followed by
// 64 zeros, as FloorReader leaves them.
qsizetype countQuoted(QByteArrayView bytes, QByteArrayView quotedName, QByteArrayView quotedAlias);
// The same pass 16 bytes a step, which every x86-64 processor can take.
qsizetype countQuotedSse2(QByteArrayView bytes, QByteArrayView quotedName, QByteArrayView quotedAlias);
bool hasAvx2();

// A text as it stands in a file: in double quotes, a quote inside doubled.
QByteArray quoted(QByteArrayView text);

// Replaces the file with bytes as the save does, step for step, with no checks around it: an
// unnamed file in the folder, write, fdatasync, a name, rename over the file, fsync of the folder.
// Returns false when a step fails.
bool saveByHand(const QByteArray &folder, const QByteArray &path, QByteArrayView bytes);
