/*
 * Decides from a header title alone what a CSV column holds. csvColumn tries the titles that
 * export writes, then the table of address-book titles, then the numbered pattern, and the first
 * match wins; a title that none of them knows becomes Role::Unknown. The result carries an index
 * and a group, by which the row reader later puts name parts in order, pairs a value with its kind
 * and gathers the parts of one address.
 */
#include "cli/csvcolumns.h"

#include <QRegularExpression>

#include "cli/contact.h"

namespace {

using Role = CsvColumn::Role;

// These become CsvColumn::index and from there an index into Contact::details. The field names
// behind them in contact.h must stay among kDetailFieldNames, as detailIndex gives -1 for any
// other.
constexpr int kPhone = kPhoneDetail;
constexpr int kEmail = kEmailDetail;
constexpr int kDescription = kDescriptionDetail;

// One row of the table below. Titles are compared without regard to case, and two titles with the
// same role and index are alternatives for one place: "First Name" and "Given Name" are both name
// part 1.
struct KnownTitle
{
    const char *title;
    // Copied out as it stands. The group is set for address parts, to keep the home address apart
    // from the business one; the kind is set for phones whose title tells it.
    CsvColumn column;
};

// The titles of the three address books' exports, each once; the name parts in the order
// prefix, given, middle, family, suffix; the address parts from 1, as 0 is a formatted address.
const KnownTitle kKnownTitles[] = {
    {"Display Name", {Role::Name}},
    {"Name Prefix", {Role::NamePart, 0}},
    {"Title", {Role::NamePart, 0}},
    {"First Name", {Role::NamePart, 1}},
    {"Given Name", {Role::NamePart, 1}},
    {"Middle Name", {Role::NamePart, 2}},
    {"Additional Name", {Role::NamePart, 2}},
    {"Last Name", {Role::NamePart, 3}},
    {"Family Name", {Role::NamePart, 3}},
    {"Name Suffix", {Role::NamePart, 4}},
    {"Suffix", {Role::NamePart, 4}},
    {"Company", {Role::Organization}},
    {"Organization", {Role::Organization}},
    {"Organization Name", {Role::Organization}},
    {"Organization 1 - Name", {Role::Organization}},
    {"Notes", {Role::Detail, kDescription}},
    {"E-mail Address", {Role::Detail, kEmail}},
    {"E-mail 2 Address", {Role::Detail, kEmail}},
    {"E-mail 3 Address", {Role::Detail, kEmail}},
    {"Primary Email", {Role::Detail, kEmail}},
    {"Secondary Email", {Role::Detail, kEmail}},
    {"Mobile Phone", {Role::Detail, kPhone, {}, QStringLiteral("cell")}},
    {"Mobile Number", {Role::Detail, kPhone, {}, QStringLiteral("cell")}},
    {"Home Phone", {Role::Detail, kPhone, {}, QStringLiteral("home")}},
    {"Home Phone 2", {Role::Detail, kPhone, {}, QStringLiteral("home")}},
    {"Business Phone", {Role::Detail, kPhone, {}, QStringLiteral("work")}},
    {"Business Phone 2", {Role::Detail, kPhone, {}, QStringLiteral("work")}},
    {"Work Phone", {Role::Detail, kPhone, {}, QStringLiteral("work")}},
    {"Company Main Phone", {Role::Detail, kPhone, {}, QStringLiteral("main")}},
    {"Primary Phone", {Role::Detail, kPhone}},
    {"Other Phone", {Role::Detail, kPhone, {}, QStringLiteral("other")}},
    {"Pager", {Role::Detail, kPhone, {}, QStringLiteral("pager")}},
    {"Pager Number", {Role::Detail, kPhone, {}, QStringLiteral("pager")}},
    {"Business Fax", {Role::Detail, kPhone, {}, QStringLiteral("fax")}},
    {"Home Fax", {Role::Detail, kPhone, {}, QStringLiteral("fax")}},
    {"Other Fax", {Role::Detail, kPhone, {}, QStringLiteral("fax")}},
    {"Fax Number", {Role::Detail, kPhone, {}, QStringLiteral("fax")}},
    {"TTY/TDD Phone", {Role::Detail, kPhone, {}, QStringLiteral("textphone")}},
    {"Home Street", {Role::AddressPart, 1, QStringLiteral("Home")}},
    {"Home Street 2", {Role::AddressPart, 2, QStringLiteral("Home")}},
    {"Home Address", {Role::AddressPart, 1, QStringLiteral("Home")}},
    {"Home Address 2", {Role::AddressPart, 2, QStringLiteral("Home")}},
    {"Home City", {Role::AddressPart, 3, QStringLiteral("Home")}},
    {"Home State", {Role::AddressPart, 4, QStringLiteral("Home")}},
    {"Home Postal Code", {Role::AddressPart, 5, QStringLiteral("Home")}},
    {"Home ZipCode", {Role::AddressPart, 5, QStringLiteral("Home")}},
    {"Home Country/Region", {Role::AddressPart, 6, QStringLiteral("Home")}},
    {"Home Country", {Role::AddressPart, 6, QStringLiteral("Home")}},
    {"Business Street", {Role::AddressPart, 1, QStringLiteral("Business")}},
    {"Business Street 2", {Role::AddressPart, 2, QStringLiteral("Business")}},
    {"Work Address", {Role::AddressPart, 1, QStringLiteral("Business")}},
    {"Work Address 2", {Role::AddressPart, 2, QStringLiteral("Business")}},
    {"Business City", {Role::AddressPart, 3, QStringLiteral("Business")}},
    {"Work City", {Role::AddressPart, 3, QStringLiteral("Business")}},
    {"Business State", {Role::AddressPart, 4, QStringLiteral("Business")}},
    {"Work State", {Role::AddressPart, 4, QStringLiteral("Business")}},
    {"Business Postal Code", {Role::AddressPart, 5, QStringLiteral("Business")}},
    {"Work ZipCode", {Role::AddressPart, 5, QStringLiteral("Business")}},
    {"Business Country/Region", {Role::AddressPart, 6, QStringLiteral("Business")}},
    {"Work Country", {Role::AddressPart, 6, QStringLiteral("Business")}},
};

// Google numbers its phones, e-mails and addresses: "Phone 1 - Type", "Phone 1 - Value",
// "Address 1 - Formatted" ("Label" for "Type" in newer exports).
std::optional<CsvColumn> numberedColumn(const QString &title)
{
    // The three captures are the sort of value, its number and the field: "Phone 2 - Value" gives
    // "Phone", "2" and "Value". The anchors keep longer titles that merely contain such a text
    // from matching.
    static const QRegularExpression kNumbered(QStringLiteral("^(E-mail|Phone|Address) (\\d+) - (.+)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kNumbered.match(title);
    if (!match.hasMatch())
        return std::nullopt;
    // The match ignores case but the captures keep the title's own, so they are lowered before the
    // comparisons and before the group is made of them.
    const QString what = match.captured(1).toLower();
    // Sort and number together name the group, so "Phone 2 - Type" and "Phone 2 - Value" both get
    // "phone2", while "E-mail 2 - Value" gets "e-mail2" and cannot take the phone's kind.
    const QString group = what + match.captured(2);
    const QString field = match.captured(3).toLower();
    // Tested before the address fields, so that "Address 1 - Type" is a kind too and not an
    // unknown part of the address.
    if (field == u"type" || field == u"label")
        return CsvColumn{Role::ValueKind, 0, group};
    if (what == u"address") {
        // The formatted address holds the others: it comes first, and the parts only where it
        // is empty.
        static const QStringList kParts = {QStringLiteral("formatted"),   QStringLiteral("street"),
                                           QStringLiteral("po box"),      QStringLiteral("extended address"),
                                           QStringLiteral("city"),        QStringLiteral("region"),
                                           QStringLiteral("postal code"), QStringLiteral("country")};
        // The place in kParts is the part's index, so the order of that list is the order in the
        // joined address. City is 4 here and 3 in the table above; the numbers are compared within
        // one group only, so the two need not agree, except that 0 means the formatted address in
        // both.
        const qsizetype part = kParts.indexOf(field);
        if (part < 0)
            return std::nullopt;
        return CsvColumn{Role::AddressPart, int(part), group};
    }
    if (field != u"value")
        return std::nullopt;
    // The kind is left empty, as it stands in the row's own field of the column with the same
    // group.
    return CsvColumn{Role::Detail, what == u"phone" ? kPhone : kEmail, group};
}

} // namespace

CsvColumn csvColumn(const QString &title)
{
    if (title.compare(QStringLiteral("Slot"), Qt::CaseInsensitive) == 0)
        return {Role::Slot};
    if (title.compare(QStringLiteral("Name"), Qt::CaseInsensitive) == 0)
        return {Role::Name};
    // The loop counter is the detail's index, since kDetailLabels keeps the order of
    // NameRecord::kDetails.
    for (int i = 0; i < kDetailCount; ++i) {
        if (title.compare(kDetailLabels[i], Qt::CaseInsensitive) == 0)
            return {Role::Detail, i};
    }
    if (title.startsWith(QStringLiteral("Alias "), Qt::CaseInsensitive)) {
        bool number = false;
        // Skips the six characters of "Alias ". "Alias 3" gives index 3, while "Alias 0" and
        // "Alias x" fail the test below and go on to the other titles. There is no upper limit
        // here; the row reader limits how many aliases a contact has.
        const int k = title.sliced(6).toInt(&number);
        if (number && k >= 1)
            return {Role::Alias, k};
    }
    for (const KnownTitle &known : kKnownTitles) {
        if (title.compare(QLatin1String(known.title), Qt::CaseInsensitive) == 0)
            return known.column;
    }
    // The default CsvColumn has Role::Unknown, so an unfamiliar title is no error: the row reader
    // counts its non-empty fields as left out.
    return numberedColumn(title).value_or(CsvColumn{});
}
