#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "storage/valuesplit.h"

// A phone or e-mail detail may hold several numbers or addresses, as address books keep them: one
// text, the values separated by ", ", each followed by its kind in parentheses where the file gave
// one ("+41 79 555 01 02 (cell), +41 44 555 01 03 (work)"). Export writes one property a value,
// so that other programs list each by itself, and import joins them again; a text that this
// reading would not give back whole stays one value.
struct DetailValue
{
    QString value;
    // One of kValueKinds, or empty.
    QString kind;
};

// The kinds that a value keeps (kValueKindNames in storage/valuesplit.h).
inline const QStringList kValueKinds = [] {
    QStringList kinds;
    for (const std::u16string_view kind : kValueKindNames)
        kinds.append(QString::fromUtf16(kind.data(), qsizetype(kind.size())));
    return kinds;
}();

QList<DetailValue> splitDetail(const QString &detail);
// Appends one value to a detail; an empty value adds nothing.
void appendDetailValue(QString &detail, const DetailValue &value);
// The first of kinds (in lower case) that kValueKinds holds, or empty.
QString valueKind(const QStringList &kinds);

// A label that an address book gives a value (Google's "* Mobile", Apple's "_$!<HomeFAX>!$_") as
// one of kValueKinds ("cell", "fax"); empty when none fits.
QString kindOfLabel(const QString &label);
