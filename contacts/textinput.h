#pragma once

#include <QByteArrayView>
#include <QString>

// What the bytes of an import's input stand for, where the file does not say (a vCard's CHARSET):
// UTF-8 unless --encoding names one of the Western code pages that older programs write, or UTF-16
// without a byte order mark. An input that begins with a UTF-16 byte order mark is UTF-16 whatever
// is given; ImportInput gives UTF-16 input as UTF-8 lines.
enum class InputEncoding
{
    Utf8,
    Windows1252,
    Latin1,
    Utf16LE,
    Utf16BE
};

// The text of bytes read for import on line of shownName. Throws InputError naming the line when
// they are not UTF-8 where they should be.
QString inputText(QByteArrayView bytes, InputEncoding encoding, const QString &shownName, int line);

// "people.vcf:12: " and what follows, the way compilers name a place in a file.
QString atLine(const QString &shownName, int line, const QString &what);
