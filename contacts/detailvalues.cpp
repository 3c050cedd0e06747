#include "contacts/detailvalues.h"

namespace {

const QString kSeparator = QStringLiteral(", ");

// A value's kind as it ends a value: " (cell)".
DetailValue withKind(const QString &part)
{
    if (!part.endsWith(u')'))
        return {part, {}};
    const qsizetype open = part.lastIndexOf(QStringLiteral(" ("));
    if (open <= 0)
        return {part, {}};
    const QString kind = part.sliced(open + 2, part.size() - open - 3);
    if (!kValueKinds.contains(kind))
        return {part, {}};
    return {part.first(open), kind};
}

} // namespace

QList<DetailValue> splitDetail(const QString &detail)
{
    if (detail.isEmpty())
        return {};
    const QStringList parts = detail.split(kSeparator);
    QList<DetailValue> values;
    for (const QString &part : parts) {
        // An empty part would be lost on the way back: the text stays one value.
        if (part.isEmpty())
            return {{detail, {}}};
        values.append(withKind(part));
    }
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
    for (const QString &kind : kinds) {
        if (kValueKinds.contains(kind))
            return kind;
    }
    return {};
}

QString kindOfLabel(const QString &label)
{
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
