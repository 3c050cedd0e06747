/*
 * Writes contacts as comma-separated rows and reads such rows back. Writing first finds the
 * highest alias slot in use, which fixes the width of the table, then sends the header and the
 * contacts through the same quoting helper. Reading splits the decoded text into rows, turns the
 * header into a list of column codes, and sorts the fields of the later rows by those codes.
 * Damage is reported by throwing CliError, so a caller gets the complete list or none of it.
 */
#include "cli/csvcontacts.h"

#include <QSet>

#include "cli/clierror.h"
#include "cli/textinput.h"

namespace {

const QString kSlotColumn = QStringLiteral("Slot");
const QString kNameColumn = QStringLiteral("Name");
const QString kAliasColumn = QStringLiteral("Alias %1");

// Quotes a field only where a comma, a quote or a line break would be misread, and doubles the
// quotes inside it: a "b" is written as "a ""b""".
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
    // Where the row begins, counted from 1. A quoted line break puts later rows further down than
    // their index suggests, so messages need this number.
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
    // A line break at the very end of the text gives no extra row, because the loop stops there. A
    // comma at the end does give one more field: "a," is two fields, the second empty.
    while (i < size) {
        Row row{line, {}};
        for (;;) {
            QString field;
            if (i < size && text[i] == u'"') {
                // Kept so that an unclosed quote is reported where it opens; the scan notices it
                // at the end of the text, perhaps many lines later.
                const int opened = line;
                for (++i;; ++i) {
                    if (i >= size)
                        throw CliError(
                            atLine(shownName, opened, QStringLiteral("a quoted field has no closing quote")));
                    if (text[i] == u'"') {
                        // A doubled quote stands for one: "a""b" reads as a"b. This steps onto the
                        // second quote and the loop's own increment steps past it.
                        if (i + 1 < size && text[i + 1] == u'"') {
                            field += u'"';
                            ++i;
                            continue;
                        }
                        // Leaving by break skips the loop's increment, so the closing quote is
                        // passed here.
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
        // Both kinds of field stop at a CR only when an LF follows it, so this CR is half of a
        // line end and no text is lost. A lone CR in an unquoted field stays in the field.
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

// Where each column of the header goes: kSlotIndex the name slot, kNameIndex the name, 0 to 6 a
// detail, kAliasBase + k alias slot k.
constexpr int kUnknown = -3;
constexpr int kSlotIndex = -2;
constexpr int kNameIndex = -1;
// Lies well above the detail indexes, so one int tells the kinds apart: Alias 3 is 103, and
// readCsv subtracts the base to get 3 back.
constexpr int kAliasBase = 100;
// Far more alias columns than a name has alias slots, for files made by hand; they are placed
// without their numbers.
constexpr int kMostAliasColumn = 100000;

// Titles match whatever their case. Their codes, not their spellings, are compared for repeats, so
// "Alias 1" and "alias 01" count as the same column.
QList<int> columnsOf(const Row &header, const QString &shownName)
{
    QList<int> columns;
    QSet<int> seen;
    for (const QString &title : header.fields) {
        int column = kUnknown;
        if (title.compare(kSlotColumn, Qt::CaseInsensitive) == 0)
            column = kSlotIndex;
        if (title.compare(kNameColumn, Qt::CaseInsensitive) == 0)
            column = kNameIndex;
        for (int i = 0; i < kDetailCount; ++i) {
            if (title.compare(kDetailLabels[i], Qt::CaseInsensitive) == 0)
                column = i;
        }
        if (title.startsWith(QStringLiteral("Alias "), Qt::CaseInsensitive)) {
            bool number = false;
            // A number that does not parse or is out of range leaves the column unknown, and the
            // error below then names the title.
            const int k = title.sliced(6).toInt(&number);
            if (number && k >= 1 && k <= kMostAliasColumn)
                column = kAliasBase + k;
        }
        if (column == kUnknown)
            throw CliError(
                atLine(shownName, header.line,
                       QStringLiteral("unknown column \"%1\"; the columns are %2, %3, %4 and Alias 1, Alias 2, ...")
                           .arg(title, kSlotColumn, kNameColumn,
                                QStringList(kDetailLabels.begin(), kDetailLabels.end()).join(u", "))));
        if (seen.contains(column))
            throw CliError(atLine(shownName, header.line, QStringLiteral("column \"%1\" stands twice").arg(title)));
        seen.insert(column);
        columns.append(column);
    }
    // Name is the one column that must be there. Without a Slot column a contact's slot stays 0.
    if (!seen.contains(kNameIndex))
        throw CliError(atLine(shownName, header.line, QStringLiteral("the header has no column \"Name\"")));
    return columns;
}

} // namespace

QByteArray writeCsv(const QList<Contact> &contacts)
{
    int aliasColumns = 0;
    for (const Contact &contact : contacts) {
        // Takes the last slot as the highest, so aliasSlots must be in ascending order.
        if (!contact.aliasSlots.isEmpty())
            aliasColumns = std::max(aliasColumns, contact.aliasSlots.last());
    }
    QStringList header{kSlotColumn, kNameColumn};
    header += QStringList(kDetailLabels.begin(), kDetailLabels.end());
    // Index of the Alias 1 column: two columns and seven details come before it, so it is 9, and
    // an alias of slot 4 goes to index 12.
    const qsizetype firstAlias = header.size();
    for (int k = 1; k <= aliasColumns; ++k)
        header.append(kAliasColumn.arg(k));
    QString out;
    appendRow(out, header);
    for (const Contact &contact : contacts) {
        QStringList row{QString::number(contact.slot), contact.name};
        row += QStringList(contact.details.begin(), contact.details.end());
        // Widens the row to the header's length, which keeps the alias indexes below in range and
        // gives the equal field count that readCsv insists on.
        row.resize(header.size());
        // Each alias in the column of its slot, so that the free alias slots stay where they are.
        for (qsizetype a = 0; a < contact.aliases.size(); ++a)
            row[firstAlias + contact.aliasSlots[a] - 1] = contact.aliases[a];
        appendRow(out, row);
    }
    return out.toUtf8();
}

QList<Contact> readCsv(QByteArrayView bytes, const QString &shownName)
{
    const QList<Row> rows = parseRows(decodeInput(bytes, shownName), shownName);
    if (rows.isEmpty())
        throw CliError(
            atLine(shownName, 1, QStringLiteral("the file is empty: a header row naming the columns was expected")));
    const Row &header = rows.first();
    const QList<int> columns = columnsOf(header, shownName);
    QList<Contact> contacts;
    // Row 0 is the header, so r is also the contact's number in messages.
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const Row &row = rows[r];
        if (row.fields.size() != columns.size())
            throw CliError(
                atLine(shownName, row.line,
                       QStringLiteral("%1 fields where the header has %2").arg(row.fields.size()).arg(columns.size())));
        Contact contact;
        contact.line = row.line;
        const auto refuse = [&](const QString &field, const QString &what) {
            throw CliError(atLine(shownName, row.line, QStringLiteral("contact %1, %2: %3").arg(r).arg(field, what)));
        };
        // Aliases in the order of their column numbers, whatever the order of the columns.
        QMap<int, qsizetype> aliasFields;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const int column = columns[c];
            const QString &field = row.fields[c];
            const FieldOrigin origin{row.line, header.fields[c]};
            if (column == kSlotIndex) {
                bool number = false;
                // An empty field means that no slot is recorded and gives 0. A written 0 is
                // refused, as slots count from 1.
                contact.slot = field.isEmpty() ? 0 : field.toInt(&number);
                if (!field.isEmpty() && (!number || contact.slot < 1 || contact.slot > kNameSlots))
                    refuse(header.fields[c],
                           QStringLiteral("\"%1\" is not a slot number from 1 to %2").arg(field).arg(kNameSlots));
            } else if (column == kNameIndex) {
                contact.name = field;
                contact.nameOrigin = origin;
            } else if (column < kAliasBase) {
                // The negative codes of Slot and Name are dealt with above, so column is a valid
                // index from 0 here.
                contact.details[column] = field;
                contact.detailOrigins[column] = origin;
            } else if (!field.isEmpty()) {
                // Empty alias fields are passed over but their numbers are not closed up: with
                // Alias 1 empty and Alias 3 filled, the contact gets one alias with slot 3.
                aliasFields.insert(column, c);
            }
        }
        // QMap runs in ascending key order, which gives aliasSlots the order that writeCsv relies
        // on.
        for (auto alias = aliasFields.cbegin(); alias != aliasFields.cend(); ++alias) {
            contact.aliases.append(row.fields[alias.value()]);
            contact.aliasSlots.append(alias.key() - kAliasBase);
            contact.aliasOrigins.append({row.line, header.fields[alias.value()]});
        }
        if (contact.name.isEmpty())
            refuse(QStringLiteral("Name"), QStringLiteral("the name is empty, and an empty name would be a free slot"));
        contacts.append(contact);
    }
    return contacts;
}
