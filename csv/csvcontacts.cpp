/*
 * Turns a list of contacts into CSV text and reads such text, or another program's export, back
 * into contacts one row at a time. Reading starts with the raw header text, from which the
 * separator is taken; only then can the header and the later rows be split into fields. The
 * header's titles become a list of columns that runs parallel to the fields of each row, and a
 * fresh RowContact turns one row into a contact for the sink. Input that breaks the format ends
 * the reading with an InputError that names the line.
 */
#include "csv/csvcontacts.h"

#include <QSet>

#include <optional>

#include "contacts/detailvalues.h"
#include "contacts/importinput.h"
#include "contacts/inputerror.h"
#include "contacts/textinput.h"
#include "csv/csvcolumns.h"

namespace {

const QString kSlotColumn = QStringLiteral("Slot");
const QString kNameColumn = QStringLiteral("Name");
const QString kAliasColumn = QStringLiteral("Alias %1");

// Quotes a field only when a comma, a double quote or a line break in it would confuse a reader,
// and doubles the quotes inside: a"b becomes "a""b". A semicolon or a tab needs no quoting because
// rows are always joined with commas.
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
    // The input line where the row begins. A quoted line break makes a row span several lines, so
    // this cannot be worked out from the row's ordinal.
    int line = 0;
    QStringList fields;
};

// The rows of a CSV file, one at a time; a line break inside double quotes belongs to its field,
// whichever it is. CR LF and a bare LF end a row.
class RowReader
{
public:
    explicit RowReader(ImportInput &input) : m_input(input) {}

    // Call this before fields() or next(), which split by it. nextText() looks only at quotes and
    // line ends, so the header can be fetched while the separator is still unknown.
    void setSeparator(QChar separator) { m_separator = separator; }

    // The text of the next row that is not blank, without its line end; false at the end.
    bool nextText(QString &text, int &line)
    {
        // Goes round again for each blank row. A row of separators or spaces is not blank and is
        // returned.
        do {
            text.clear();
            bool quoted = false;
            QByteArrayView bytes;
            line = 0;
            do {
                if (!m_input.nextLine(bytes)) {
                    // Input that ends inside quotes is an error reported at the line where the row
                    // began, since the missing quote may be far above the end.
                    if (quoted)
                        throw InputError(
                            InputError::Kind::Malformed,
                            atLine(shownName(), line, QStringLiteral("a quoted field has no closing quote")));
                    if (text.isEmpty())
                        return false;
                    break;
                }
                if (line == 0)
                    line = m_input.lineNumber();
                const QString part = inputText(bytes, m_input.encoding(), shownName(), m_input.lineNumber());
                // An odd number of quotes on a line flips the state, while a doubled quote counts
                // as two and changes nothing. For a,"b followed by c" the first line has one quote
                // and opens the field, and the second has one and closes it, so both lines form
                // one row.
                quoted = (part.count(u'"') % 2 == 1) != quoted;
                text += part;
            } while (quoted);
            // Only the row's last line end goes; those inside quoted fields stay in the text as
            // part of the value.
            if (text.endsWith(u'\n'))
                text.chop(text.endsWith(QStringLiteral("\r\n")) ? 2 : 1);
        } while (text.isEmpty());
        return true;
    }

    bool next(Row &row)
    {
        QString text;
        if (!nextText(text, row.line))
            return false;
        row.fields = fields(text, row.line);
        return true;
    }

    // The separator that the header row uses most, outside quotes: a comma, a semicolon or a tab.
    static QChar separatorOf(const QString &header)
    {
        // A semicolon or a tab must beat the comma outright, so a tie with the comma or a header
        // with a single column gives the comma; a semicolon wins a tie with a tab.
        // Name;Phone;"Notes, other" counts two semicolons and no comma, as the quoted comma is
        // skipped.
        qsizetype commas = 0;
        qsizetype semicolons = 0;
        qsizetype tabs = 0;
        bool quoted = false;
        for (QChar c : header) {
            quoted = c == u'"' ? !quoted : quoted;
            if (quoted)
                continue;
            commas += c == u',';
            semicolons += c == u';';
            tabs += c == u'\t';
        }
        if (semicolons > commas && semicolons >= tabs)
            return u';';
        if (tabs > commas)
            return u'\t';
        return u',';
    }

    // Splits a row's text, as nextText() gives it, by the current separator. Values are not
    // trimmed, and empty text gives one empty field.
    QStringList fields(const QString &text, int firstLine) const
    {
        QStringList fields;
        int line = firstLine;
        const qsizetype size = text.size();
        qsizetype i = 0;
        for (;;) {
            QString field;
            if (i < size && text[i] == u'"') {
                for (++i;; ++i) {
                    if (i >= size)
                        throw InputError(
                            InputError::Kind::Malformed,
                            atLine(shownName(), firstLine, QStringLiteral("a quoted field has no closing quote")));
                    if (text[i] == u'"') {
                        // Two quotes in a row stand for one in the value, and the second is
                        // skipped so that it does not close the field: "a""b" gives a"b.
                        if (i + 1 < size && text[i + 1] == u'"') {
                            field += u'"';
                            ++i;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // Counts the line breaks inside the value so that an error further along the
                    // row names the line it is really on.
                    line += text[i] == u'\n';
                    field += text[i];
                }
                // After the closing quote only a separator or the end of the text may follow, so
                // "a"b is refused rather than guessed at.
                if (i < size && text[i] != m_separator)
                    throw InputError(InputError::Kind::Malformed,
                                     atLine(shownName(), line, QStringLiteral("a closing quote must end its field")));
            } else {
                // A bare field runs to the next separator or, without one, to the end of the text.
                const qsizetype end = text.indexOf(m_separator, i);
                field = text.sliced(i, (end < 0 ? size : end) - i);
                if (field.contains(u'"'))
                    throw InputError(
                        InputError::Kind::Malformed,
                        atLine(shownName(), line,
                               QStringLiteral("a double quote inside a field that does not begin with one")));
                i += field.size();
            }
            fields.append(field);
            // The end is tested before the separator is stepped over, so a separator in last place
            // leads to one more round and an empty last field: a, gives two fields.
            if (i >= size)
                return fields;
            ++i;
        }
    }

private:
    const QString &shownName() const { return m_input.shownName(); }

    ImportInput &m_input;
    QChar m_separator = u',';
};

using Role = CsvColumn::Role;

// Gives one column for each header field, in the same order, so that one index serves the columns,
// the titles and a row's fields. Unknown titles stay in the list to keep that match.
QList<CsvColumn> columnsOf(const Row &header, const QString &shownName)
{
    QList<CsvColumn> columns;
    QSet<QString> seen;
    bool named = false;
    // Outlook's Title is the name's prefix, beside its Job Title; Yahoo's, without one, is the job.
    const bool titleIsPrefix = header.fields.contains(QStringLiteral("Job Title"), Qt::CaseInsensitive);
    for (const QString &title : header.fields) {
        CsvColumn column = csvColumn(title);
        if (!titleIsPrefix && title.compare(QStringLiteral("Title"), Qt::CaseInsensitive) == 0)
            column = {};
        // Titles are compared without regard to case, so Name and name clash. Columns with an
        // unknown role may repeat, since their values are only counted as left out.
        if (column.role != Role::Unknown && seen.contains(title.toLower()))
            throw InputError(InputError::Kind::Malformed,
                             atLine(shownName, header.line, QStringLiteral("column \"%1\" stands twice").arg(title)));
        seen.insert(title.toLower());
        named =
            named || column.role == Role::Name || column.role == Role::NamePart || column.role == Role::Organization;
        columns.append(column);
    }
    // A company column is enough here because takeName() falls back on it when a row has no other
    // name.
    if (!named)
        throw InputError(InputError::Kind::Malformed,
                         atLine(shownName, header.line,
                                QStringLiteral("the header has no column for the name: Name, Display Name, First Name, "
                                               "Last Name or Company was expected")));
    return columns;
}

// One row's contact, as the columns say.
class RowContact
{
public:
    // The header, the columns and the shown name are kept by reference and must outlive this
    // object. The ordinal is used only in error messages.
    RowContact(const Row &header, const QList<CsvColumn> &columns, const QString &shownName, int ordinal)
        : m_header(header), m_columns(columns), m_shownName(shownName), m_ordinal(ordinal)
    {
    }

    // Call this once per object: the parts gathered here are never reset, and the contact is moved
    // out at the end.
    Contact read(const Row &row)
    {
        // The loops below use one index for columns and fields, so a row that is shorter or longer
        // than the header is refused before any field is touched.
        if (row.fields.size() != m_columns.size())
            throw InputError(
                InputError::Kind::Malformed,
                atLine(
                    m_shownName, row.line,
                    QStringLiteral("%1 fields where the header has %2").arg(row.fields.size()).arg(m_columns.size())));
        // Set before any field is read, because refuse() takes the line for its message from the
        // contact.
        m_contact.line = row.line;
        // Aliases in the order of their column numbers, whatever the order of the columns.
        QMap<int, qsizetype> aliasFields;
        QMap<QString, QString> kinds;
        // The kinds are gathered in a pass of their own, since a kind column may stand after the
        // value column that it describes.
        for (qsizetype c = 0; c < m_columns.size(); ++c) {
            if (m_columns[c].role == Role::ValueKind)
                kinds.insert(m_columns[c].group, row.fields[c]);
        }
        for (qsizetype c = 0; c < m_columns.size(); ++c) {
            const CsvColumn &column = m_columns[c];
            const QString &field = row.fields[c];
            const QString &title = m_header.fields[c];
            const FieldOrigin origin{row.line, title};
            switch (column.role) {
            case Role::Slot:
                readSlot(field, title);
                break;
            case Role::Name:
                // The first name column with text wins; an empty one leaves the place to a later
                // one.
                if (m_contact.name.isEmpty()) {
                    m_contact.name = field;
                    m_contact.nameOrigin = origin;
                }
                break;
            case Role::Detail:
                takeDetail(column, field, origin, kinds.value(column.group));
                break;
            case Role::Alias:
                if (!field.isEmpty()) {
                    // Only aliases with text count towards the limit, so a file may have more
                    // alias columns than a name has slots as long as no row fills too many.
                    if (aliasFields.size() == kAliasSlots)
                        refuse(title, QStringLiteral("more than the %1 aliases a name holds").arg(kAliasSlots));
                    aliasFields.insert(column.index, c);
                }
                break;
            case Role::NamePart:
                takePart(m_nameParts, column.index, c, field);
                break;
            case Role::Organization:
                if (!field.isEmpty() && m_organization < 0)
                    m_organization = c;
                else if (!field.isEmpty())
                    ++m_contact.leftOut[title];
                break;
            case Role::AddressPart:
                takePart(address(column.group), column.index, c, field);
                break;
            case Role::ValueKind:
                break;
            case Role::Unknown:
                if (!field.isEmpty())
                    ++m_contact.leftOut[title];
                break;
            }
        }
        // The map runs by ascending slot number, and writeCsv() relies on that order when it takes
        // the last slot as the highest. With only Alias 1 and Alias 3 filled, two aliases are
        // stored with the slots 1 and 3.
        for (auto alias = aliasFields.cbegin(); alias != aliasFields.cend(); ++alias) {
            m_contact.aliases.append(row.fields[alias.value()]);
            m_contact.aliasSlots.append(alias.key());
            m_contact.aliasOrigins.append({row.line, m_header.fields[alias.value()]});
        }
        // Both steps wait until every column has been seen: name parts and the company may stand
        // before the whole name, and an address is added after the text of any location column.
        takeName(row);
        takeAddresses(row);
        return std::move(m_contact);
    }

private:
    // The non-empty fields of a name or an address, by where each stands in it.
    using Parts = QMap<int, qsizetype>;

    [[noreturn]] void refuse(const QString &field, const QString &what) const
    {
        throw InputError(
            InputError::Kind::Malformed,
            atLine(m_shownName, m_contact.line, QStringLiteral("contact %1, %2: %3").arg(m_ordinal).arg(field, what)));
    }

    // Finds the group's parts or adds an empty entry for it, so a group whose fields are all empty
    // is still listed. The reference holds only until the next group is added.
    Parts &address(const QString &group)
    {
        for (auto &[name, parts] : m_addresses) {
            if (name == group)
                return parts;
        }
        m_addresses.append({group, {}});
        return m_addresses.last().second;
    }

    // Keeps the column's number rather than its text, so that the title can still be found for the
    // origin and the left-out counts. A blank field takes no place, and the first column with text
    // keeps it.
    static void takePart(Parts &parts, int index, qsizetype column, const QString &field)
    {
        if (!field.trimmed().isEmpty() && !parts.contains(index))
            parts.insert(index, column);
    }

    // The map yields the parts by their index, whatever the order of the columns, and absent parts
    // leave no double glue: parts 1 and 3 with Ann and Lee give "Ann Lee".
    QString joined(const Row &row, const Parts &parts, const QString &glue) const
    {
        QStringList texts;
        for (qsizetype column : parts)
            texts.append(row.fields[column].trimmed());
        return texts.join(glue);
    }

    void readSlot(const QString &field, const QString &title)
    {
        // An empty field is allowed and leaves the contact's slot as it was.
        if (field.isEmpty())
            return;
        bool number = false;
        m_contact.slot = field.toInt(&number);
        if (!number || m_contact.slot < 1 || m_contact.slot > kNameSlots)
            refuse(title, QStringLiteral("\"%1\" is not a slot number from 1 to %2").arg(field).arg(kNameSlots));
    }

    // A phone or an e-mail column adds its values to the detail, each of its kind; Google puts
    // several in one field, separated by " ::: ". Any other detail is the column's text.
    void takeDetail(const CsvColumn &column, const QString &field, const FieldOrigin &origin, const QString &label)
    {
        if (field.isEmpty())
            return;
        QString &detail = m_contact.details[column.index];
        // The origin names the first column that gave the detail any text; later columns add to
        // the text but do not change it.
        if (detail.isEmpty())
            m_contact.detailOrigins[column.index] = origin;
        // A column titled with the detail's own label, as writeCsv() writes it, holds the whole
        // detail already. Its text is taken as it stands, without splitting or adding a kind.
        const bool ownColumn = origin.field.compare(kDetailLabels[column.index], Qt::CaseInsensitive) == 0;
        if (ownColumn || (column.index != kPhoneDetail && column.index != kEmailDetail)) {
            if (!detail.isEmpty())
                detail += QStringLiteral(", ");
            detail += field;
            return;
        }
        // A kind known from the title goes before the label in the group's kind column. All values
        // split from one field share that kind.
        const QString kind = column.kind.isEmpty() ? kindOfLabel(label) : column.kind;
        for (const QString &value : field.split(QStringLiteral(" ::: ")))
            appendDetailValue(detail, {value.trimmed(), kind});
    }

    // A name from its parts where no column holds it whole, or else the organisation; parts that
    // the whole name does not hold have no place.
    void takeName(const Row &row)
    {
        // The origin of a joined name is the column of its lowest part, which need not be the
        // leftmost one.
        if (m_contact.name.isEmpty() && !m_nameParts.isEmpty()) {
            m_contact.name = joined(row, m_nameParts, QStringLiteral(" "));
            m_contact.nameOrigin = {row.line, m_header.fields[m_nameParts.first()]};
        } else {
            for (qsizetype column : std::as_const(m_nameParts)) {
                // A part that the whole name already contains is not lost and so is not counted.
                // With the name "Ann Lee", the part Ann passes, while Dr. is counted under its
                // title.
                if (!m_contact.name.contains(row.fields[column].trimmed()))
                    ++m_contact.leftOut[m_header.fields[column]];
            }
        }
        // Comes after the parts, so the company becomes the name only when they gave none;
        // otherwise it is counted as left out.
        if (m_organization >= 0) {
            if (m_contact.name.isEmpty()) {
                m_contact.name = row.fields[m_organization];
                m_contact.nameOrigin = {row.line, m_header.fields[m_organization]};
            } else {
                ++m_contact.leftOut[m_header.fields[m_organization]];
            }
        }
        if (m_contact.name.isEmpty())
            refuse(QStringLiteral("Name"), QStringLiteral("the name is empty, and an empty name would be a free slot"));
    }

    // The first address that has any part goes in the location, its parts joined; a formatted
    // address (part 0) stands for all of them.
    void takeAddresses(const Row &row)
    {
        bool placed = false;
        for (const auto &[group, parts] : std::as_const(m_addresses)) {
            // Groups with no text are passed over, so an empty home address does not stop a
            // business address from being placed.
            if (parts.isEmpty())
                continue;
            if (placed) {
                for (qsizetype column : parts)
                    ++m_contact.leftOut[m_header.fields[column]];
                continue;
            }
            placed = true;
            // With a formatted address the joined text is that one field alone, so the street and
            // city it already contains do not appear twice.
            const Parts used = parts.contains(0) ? Parts{{0, parts.value(0)}} : parts;
            QString &location = m_contact.details[kLocationDetail];
            // A location column may have filled the detail already; its text and origin then stay,
            // and the address follows after a comma.
            if (location.isEmpty())
                m_contact.detailOrigins[kLocationDetail] = {row.line, m_header.fields[used.first()]};
            else
                location += QStringLiteral(", ");
            location += joined(row, used, QStringLiteral(", "));
        }
    }

    const Row &m_header;
    const QList<CsvColumn> &m_columns;
    const QString &m_shownName;
    int m_ordinal;
    Contact m_contact;
    Parts m_nameParts;
    // A column index, with -1 for none, as 0 is a valid column.
    qsizetype m_organization = -1;
    // By group, in the order of the columns.
    QList<std::pair<QString, Parts>> m_addresses;
};

} // namespace

// Writes a header and one row per contact, separated by commas and encoded as UTF-8. Each
// contact's alias slots must be in ascending order and match its aliases one to one.
QByteArray writeCsv(const QList<Contact> &contacts)
{
    int aliasColumns = 0;
    for (const Contact &contact : contacts) {
        // The highest slot in use sets the number of alias columns, not the number of aliases:
        // contacts with the slots 1 and 4, and 2, need four columns.
        if (!contact.aliasSlots.isEmpty())
            aliasColumns = std::max(aliasColumns, contact.aliasSlots.last());
    }
    QStringList header{kSlotColumn, kNameColumn};
    header += QStringList(kDetailLabels.begin(), kDetailLabels.end());
    const qsizetype firstAlias = header.size();
    for (int k = 1; k <= aliasColumns; ++k)
        header.append(kAliasColumn.arg(k));
    QString out;
    appendRow(out, header);
    for (const Contact &contact : contacts) {
        QStringList row{QString::number(contact.slot), contact.name};
        row += QStringList(contact.details.begin(), contact.details.end());
        // Pads the row with empty fields up to the header's width, which readCsv() demands of each
        // row. Slots count from 1, so the alias in slot 3 lands two fields after the first alias
        // column.
        row.resize(header.size());
        // Each alias in the column of its slot, so that the free alias slots stay where they are.
        for (qsizetype a = 0; a < contact.aliases.size(); ++a)
            row[firstAlias + contact.aliasSlots[a] - 1] = contact.aliases[a];
        appendRow(out, row);
    }
    return out.toUtf8();
}

// Contacts reach the sink as they are read, so when a later row throws, the sink has already
// received the ones before it.
void readCsv(ImportInput &input, std::optional<QChar> separator, const ContactSink &sink)
{
    RowReader rows(input);
    QString headerText;
    Row header;
    if (!rows.nextText(headerText, header.line))
        throw InputError(InputError::Kind::Malformed,
                         atLine(input.shownName(), 1,
                                QStringLiteral("the file is empty: a header row naming the columns was expected")));
    // A separator given by the caller overrides the detected one. It must be set before the header
    // is split on the next line, and it then holds for every row.
    rows.setSeparator(separator.value_or(RowReader::separatorOf(headerText)));
    header.fields = rows.fields(headerText, header.line);
    const QList<CsvColumn> columns = columnsOf(header, input.shownName());
    Row row;
    // The ordinal counts contacts from 1, without the header or blank rows, so it can differ from
    // the line number.
    for (int ordinal = 1; rows.next(row); ++ordinal)
        sink(RowContact(header, columns, input.shownName(), ordinal).read(row));
}
