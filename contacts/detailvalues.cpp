/*
 * Takes a detail text apart into values with their kinds, builds one up value by value, and brings
 * the labels of other address books down to the kinds kept here. The splitting rule itself is
 * splitDetailValues'; what appendDetailValue writes is meant to be read back by it.
 */
#include "contacts/detailvalues.h"

#include "storage/valuesplit.h"

namespace {

const QString kSeparator = QStringLiteral(", ");

// QString::fromUtf16 would take a U+FEFF that begins the part for a byte order mark and drop it.
QString textOf(std::u16string_view part)
{
    return QStringView(part.data(), qsizetype(part.size())).toString();
}

} // namespace

QList<DetailValue> splitDetail(const QString &detail)
{
    QList<DetailValue> values;
    for (const ValueParts &part :
         splitDetailValues(std::u16string_view(QStringView(detail).utf16(), std::size_t(detail.size()))))
        values.append({textOf(part.value), textOf(part.kind)});
    return values;
}

void appendDetailValue(QString &detail, const DetailValue &value)
{
    if (value.value.isEmpty())
        return;
    if (!detail.isEmpty())
        detail += kSeparator;
    detail += value.value;
    if (!value.kind.isEmpty())
        detail += QStringLiteral(" (%1)").arg(value.kind);
}

QString valueKind(const QStringList &kinds)
{
    // The order of kinds decides, not that of kValueKinds.
    for (const QString &kind : kinds) {
        if (kValueKinds.contains(kind))
            return kind;
    }
    return {};
}

QString kindOfLabel(const QString &label)
{
    // Lower case comes first, as all comparisons below are in lower case: "_$!<HomeFAX>!$_" is
    // unwrapped from 15 characters to the 7 of "homefax", which ends in "fax".
    QString kind = label.trimmed().toLower();
    // Apple wraps its own labels: "_$!<Mobile>!$_".
    if (kind.startsWith(QStringLiteral("_$!<")) && kind.endsWith(QStringLiteral(">!$_")))
        kind = kind.sliced(4, kind.size() - 8);
    // Google marks the first value: "* Mobile".
    if (kind.startsWith(u'*'))
        kind = kind.sliced(1).trimmed();
    if (kind == u"mobile" || kind == u"iphone")
        return QStringLiteral("cell");
    if (kind.endsWith(QStringLiteral("fax")))
        return QStringLiteral("fax");
    return valueKind({kind});
}
