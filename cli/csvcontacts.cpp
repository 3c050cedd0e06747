#include "cli/csvcontacts.h"

#include "cli/clierror.h"
#include "cli/textinput.h"

#include <QHash>

namespace {

const QString kNameColumn = QStringLiteral("Name");
const QString kAliasColumn = QStringLiteral("Alias %1");

void appendField(QString &out, const QString &field)
{
    const bool quoted = field.contains(u',') || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n');
    if (!quoted) {
        out += field;
        return;
    }
    out += u'"';
    out += QString(field).replace(u'"', QStringLiteral("\"\""));
    out += u'"';
}

void appendRow(QString &out, const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += u',';
        appendField(out, fields[i]);
    }
    out += QStringLiteral("\r\n");
}

struct Row
{
    int line = 0;
    QStringList fields;
};

// Splits text into rows; a line break inside double quotes belongs to its field. Both CR LF and a
// bare LF end a row.
QList<Row> parseRows(const QString &text, const QString &shownName)
{
    QList<Row> rows;
    int line = 1;
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size) {
        Row row{line, {}};
        for (;;) {
            QString field;
            if (i < size && text[i] == u'"') {
                const int opened = line;
                for (++i;; ++i) {
                    if (i >= size)
                        throw CliError(
                            atLine(shownName, opened, QStringLiteral("a quoted field has no closing quote")));
                    if (text[i] == u'"') {
                        if (i + 1 < size && text[i + 1] == u'"') {
                            field += u'"';
                            ++i;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == u'\n')
                        ++line;
                    field += text[i];
                }
                if (i < size && text[i] != u',' && text[i] != u'\n' &&
                    !(text[i] == u'\r' && i + 1 < size && text[i + 1] == u'\n'))
                    throw CliError(atLine(shownName, line, QStringLiteral("a closing quote must end its field")));
            } else {
                while (i < size && text[i] != u',' && text[i] != u'\n' &&
                       !(text[i] == u'\r' && i + 1 < size && text[i + 1] == u'\n')) {
                    if (text[i] == u'"')
                        throw CliError(
                            atLine(shownName, line,
                                   QStringLiteral("a double quote inside a field that does not begin with one")));
                    field += text[i++];
                }
            }
            row.fields.append(field);
            if (i < size && text[i] == u',') {
                ++i;
                continue;
            }
            break;
        }
        if (i < size && text[i] == u'\r')
            ++i;
        if (i < size && text[i] == u'\n') {
            ++i;
            ++line;
        }
        // A blank line holds no contact.
        if (row.fields.size() == 1 && row.fields.first().isEmpty())
            continue;
        rows.append(row);
    }
    return rows;
}

// Where each column of the header goes: -1 the name, 0 to 6 a detail, 100 + k alias k.
constexpr int kNameIndex = -1;
constexpr int kAliasBase = 100;

QList<int> columnsOf(const Row &header, const QString &shownName)
{
    QList<int> columns;
    QHash<int, QString> seen;
    for (const QString &title : header.fields) {
        int column = kNameIndex - 1;
        if (title.compare(kNameColumn, Qt::CaseInsensitive) == 0)
            column = kNameIndex;
        for (int i = 0; i < kDetailCount; ++i) {
            if (title.compare(kDetailLabels[i], Qt::CaseInsensitive) == 0)
                column = i;
        }
        if (title.startsWith(QStringLiteral("Alias "), Qt::CaseInsensitive)) {
            bool number = false;
            const int k = title.sliced(6).toInt(&number);
            if (number && k >= 1)
                column = kAliasBase + k;
        }
        if (column < kNameIndex)
            throw CliError(
                atLine(shownName, header.line,
                       QStringLiteral("unknown column \"%1\"; the columns are Name, %2 and Alias 1, Alias 2, ...")
                           .arg(title, QStringList(kDetailLabels.begin(), kDetailLabels.end()).join(u", "))));
        if (seen.contains(column))
            throw CliError(atLine(shownName, header.line, QStringLiteral("column \"%1\" stands twice").arg(title)));
        seen.insert(column, title);
        columns.append(column);
    }
    if (!seen.contains(kNameIndex))
        throw CliError(atLine(shownName, header.line, QStringLiteral("the header has no column \"Name\"")));
    return columns;
}

} // namespace

QByteArray writeCsv(const QList<Contact> &contacts)
{
    qsizetype aliasColumns = 0;
    for (const Contact &contact : contacts)
        aliasColumns = std::max(aliasColumns, contact.aliases.size());
    QStringList header{kNameColumn};
    header += QStringList(kDetailLabels.begin(), kDetailLabels.end());
    for (qsizetype k = 1; k <= aliasColumns; ++k)
        header.append(kAliasColumn.arg(k));
    QString out;
    appendRow(out, header);
    for (const Contact &contact : contacts) {
        QStringList row{contact.name};
        row += QStringList(contact.details.begin(), contact.details.end());
        row += contact.aliases;
        while (row.size() < header.size())
            row.append(QString());
        appendRow(out, row);
    }
    return out.toUtf8();
}

QList<Contact> readCsv(const QByteArray &bytes, const QString &shownName)
{
    const QList<Row> rows = parseRows(decodeInput(bytes, shownName), shownName);
    if (rows.isEmpty())
        throw CliError(
            atLine(shownName, 1, QStringLiteral("the file is empty: a header row naming the columns was expected")));
    const Row &header = rows.first();
    const QList<int> columns = columnsOf(header, shownName);
    QList<Contact> contacts;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const Row &row = rows[r];
        if (row.fields.size() != columns.size())
            throw CliError(
                atLine(shownName, row.line,
                       QStringLiteral("%1 fields where the header has %2").arg(row.fields.size()).arg(columns.size())));
        Contact contact;
        contact.line = row.line;
        // Aliases in the order of their column numbers, whatever the order of the columns.
        QMap<int, qsizetype> aliasFields;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const int column = columns[c];
            const FieldOrigin origin{row.line, header.fields[c]};
            if (column == kNameIndex) {
                contact.name = row.fields[c];
                contact.nameOrigin = origin;
            } else if (column < kAliasBase) {
                contact.details[column] = row.fields[c];
                contact.detailOrigins[column] = origin;
            } else if (!row.fields[c].isEmpty()) {
                aliasFields.insert(column, c);
            }
        }
        for (qsizetype c : std::as_const(aliasFields)) {
            contact.aliases.append(row.fields[c]);
            contact.aliasOrigins.append({row.line, header.fields[c]});
        }
        if (contact.name.isEmpty())
            throw CliError(atLine(
                shownName, row.line,
                QStringLiteral("contact %1, Name: the name is empty, and an empty name would be a free slot").arg(r)));
        contacts.append(contact);
    }
    return contacts;
}
