#pragma once

#include <QByteArrayView>
#include <QString>

// The UTF-8 text of bytes read for import on line of shownName. Throws CliError naming the line
// when they are not UTF-8.
QString utf8Text(QByteArrayView bytes, const QString &shownName, int line);

// "people.vcf:12: " and what follows, the way compilers name a place in a file.
QString atLine(const QString &shownName, int line, const QString &what);
