#pragma once

#include <QByteArrayView>
#include <QString>

// The text of a file read for import: UTF-8, without a leading byte order mark. Throws CliError
// naming the first line that is not UTF-8.
QString decodeInput(QByteArrayView bytes, const QString &shownName);

// "people.vcf:12: " and what follows, the way compilers name a place in a file.
QString atLine(const QString &shownName, int line, const QString &what);
