/*
 * Reads contacts from a file, standard input or a folder of cards into memory, then puts them into
 * a list with one call. The options are checked first, then the list is asked how many contacts it
 * can take, and the reader passes what it finds to a sink that throws at the first contact it must
 * refuse. Because importContacts runs after the reading is finished, an error in the input leaves
 * the list as it was. Remarks about single contacts go to standard error and one summary line goes
 * to standard output.
 */
#include <QFileInfo>

#include <optional>

#include "cli/clierror.h"
#include "cli/command.h"
#include "contacts/importcontacts.h"
#include "contacts/importinput.h"
#include "contacts/textinput.h"
#include "csv/csvcontacts.h"
#include "storage/listfile.h"
#include "storage/storageerror.h"
#include "sync/vdir.h"
#include "vcard/vcard.h"

namespace {

// Names a contact the same way in each message of the run, next to the line number that atLine is
// given.
QString who(const Contact &contact)
{
    return QStringLiteral("contact \"%1\"").arg(oneLine(contact.name));
}

// "ORG, PHOTO, URL (2)".
QString leftOutNames(const Contact &contact)
{
    // leftOut maps a field's name to the number of times it was left out; a count of 1 is not
    // shown.
    QStringList names;
    for (auto field = contact.leftOut.cbegin(); field != contact.leftOut.cend(); ++field)
        names.append(field.value() == 1 ? field.key() : QStringLiteral("%1 (%2)").arg(field.key()).arg(field.value()));
    return names.join(QStringLiteral(", "));
}

// "Friends.lst: 2 contacts imported, into slots 2, 4; 1 updated, in slot 1; 1 unchanged, in slot 3".
QString summary(const ListFileName &listFile, const ImportResult &result)
{
    // The three lists hold slot numbers as text, ready for joining.
    QStringList added;
    QStringList updated;
    QStringList unchanged;
    // filled, updated and changed run in parallel, one element a contact. changed matters only for
    // a contact that updated a name: with filled 2, 1, 3, updated false, true, true and changed
    // true for slot 1 alone, slot 2 is added, 1 updated and 3 unchanged.
    for (qsizetype c = 0; c < result.filled.size(); ++c)
        (!result.updated[c]  ? added
         : result.changed[c] ? updated
                             : unchanged)
            .append(QString::number(result.filled[c]));
    // Gives no text at all for an empty list, so that a count of 0 is not followed by a dangling
    // "into slots".
    const auto slotsOf = [](const QStringList &numbers, const QString &preposition) {
        if (numbers.isEmpty())
            return QString();
        return QStringLiteral(", %1 %2 %3")
            .arg(preposition, numbers.size() == 1 ? QStringLiteral("slot") : QStringLiteral("slots"),
                 numbers.join(QStringLiteral(", ")));
    };
    // This part is printed even when nothing was added. With two names updated and no others the
    // line is "Friends.lst: 0 contacts imported; 2 updated, in slots 1, 5".
    QString text = QStringLiteral("%1: %2 %3 imported%4")
                       .arg(listFile.text())
                       .arg(added.size())
                       .arg(added.size() == 1 ? QStringLiteral("contact") : QStringLiteral("contacts"),
                            slotsOf(added, QStringLiteral("into")));
    if (!updated.isEmpty())
        text += QStringLiteral("; %1 updated%2").arg(updated.size()).arg(slotsOf(updated, QStringLiteral("in")));
    if (!unchanged.isEmpty())
        text += QStringLiteral("; %1 unchanged%2").arg(unchanged.size()).arg(slotsOf(unchanged, QStringLiteral("in")));
    return text;
}

// The name is compared in lower case, so "UTF-8" and "Latin1" are accepted too.
InputEncoding givenEncoding(const Invocation &invocation)
{
    const QString given = invocation.arguments.value(QStringLiteral("--encoding")).toLower();
    if (given.isNull() || given == u"utf-8")
        return InputEncoding::Utf8;
    if (given == u"windows-1252" || given == u"cp1252")
        return InputEncoding::Windows1252;
    if (given == u"iso-8859-1" || given == u"latin1")
        return InputEncoding::Latin1;
    // Plain "utf-16" is taken as little-endian; big-endian has to be asked for by its full name.
    if (given == u"utf-16le" || given == u"utf-16")
        return InputEncoding::Utf16LE;
    if (given == u"utf-16be")
        return InputEncoding::Utf16BE;
    // Fetches the option again because given is in lower case by now, and the message should show
    // what was typed.
    throw CliError(QStringLiteral("Unknown encoding \"%1\": give --encoding utf-8, windows-1252, iso-8859-1, "
                                  "utf-16le or utf-16be")
                       .arg(invocation.arguments.value(QStringLiteral("--encoding"))));
}

// Accepts the sign itself or a word for it, as a semicolon or a tab needs quoting in a shell.
// Unlike the encodings, the words must be in lower case.
std::optional<QChar> givenSeparator(const Invocation &invocation)
{
    const QString given = invocation.arguments.value(QStringLiteral("--delimiter"));
    // Not given differs from unknown: the empty result leaves the choice of separator to readCsv,
    // while a text that is not listed is an error.
    if (given.isNull())
        return std::nullopt;
    if (given == u"," || given == u"comma")
        return u',';
    if (given == u";" || given == u"semicolon")
        return u';';
    if (given == u"\t" || given == u"tab")
        return u'\t';
    throw CliError(QStringLiteral("Unknown delimiter \"%1\": give --delimiter comma, semicolon or tab").arg(given));
}

int runImport(const Invocation &invocation)
{
    const ListName list = checkedListName(invocation.arguments.positional[0]);
    const QString file = invocation.arguments.positional[1];
    // Filled by position with three flags of the same type, so the order must match ImportOptions:
    // create, update, replace. A swap would compile without complaint.
    const ImportOptions options{invocation.arguments.has(QStringLiteral("--create")),
                                invocation.arguments.has(QStringLiteral("--update")),
                                invocation.arguments.has(QStringLiteral("--replace"))};
    if (options.create && options.update)
        throw CliError(QStringLiteral("--create makes a new list, which has no names to update: give one of them"));
    const bool strict = invocation.arguments.has(QStringLiteral("--strict"));
    // A folder is a vdir, as vdirsyncer and khard keep an address book: one card a file.
    const bool folder = file != u"-" && QFileInfo(file).isDir();
    // Only csv clashes with a folder; --format vcard just says what happens anyway.
    if (folder && invocation.arguments.value(QStringLiteral("--format")) == u"csv")
        throw CliError(
            QStringLiteral("The folder %1 is read as vCard files: give it without --format csv").arg(quoted(file)));
    // formatOf is not asked about a folder, because one called friends.csv would count as CSV by
    // its ending.
    const ContactFormat format = folder ? ContactFormat::VCard : formatOf(invocation, file);
    // Checked for vCard input as well, so a mistyped delimiter is reported although that format
    // does not use it.
    const std::optional<QChar> separator = givenSeparator(invocation);
    // An input with more contacts than the list can take is refused as soon as it shows.
    const int room = importRoom(invocation.workingDir, list, options);
    // Filled exactly when the source is not a folder, which has no single input to open. The later
    // uses of input stand behind the same test, and --encoding is read only in that case.
    std::optional<ImportInput> input;
    if (!folder)
        input.emplace(ImportInput::open(file, givenEncoding(invocation)));
    const QString shownName = folder ? file : input->shownName();
    QList<Contact> contacts;
    // Called by the readers for each contact; an exception thrown from here also ends the reading.
    // contacts and room are captured by reference, so the sink must not outlive this function.
    const ContactSink take = [&](Contact &&contact) {
        if (strict && !contact.leftOut.isEmpty())
            throw CliError(atLine(shownName, contact.line,
                                  QStringLiteral("%1: a list has no place for %2; nothing was imported (--strict)")
                                      .arg(who(contact), leftOutNames(contact))));
        // Tested before the contact is added: with room for 3, the fourth contact throws and the
        // rest of the input is not waited for.
        if (contacts.size() == room)
            throw CliError(atLine(
                shownName, contact.line,
                QStringLiteral("%1: no free name slot is left in %2").arg(who(contact), listFileName(list).text())));
        contacts.append(std::move(contact));
    };
    // The folder test comes first because input is empty for a folder and must not be
    // dereferenced.
    if (folder)
        readCards(file, take);
    else if (format == ContactFormat::Csv)
        readCsv(*input, separator, take);
    else
        readVCards(*input, take);
    // Gets the complete set of contacts at once, and the shown name for its own messages.
    const ImportResult result = importContacts(invocation.workingDir, list, contacts, options, shownName);
    // These warnings wait until the import has succeeded, so a failed run does not talk of
    // left-out fields as if the rest had been stored. std::as_const keeps the loop from detaching
    // the list and copying it.
    for (const Contact &contact : std::as_const(contacts)) {
        if (!contact.leftOut.isEmpty())
            invocation.warn(atLine(shownName, contact.line,
                                   QStringLiteral("%1: left out, as a list has no place for them: %2")
                                       .arg(who(contact), leftOutNames(contact))));
    }
    // Goes through the two lists by pointer, so neither is copied: first the texts stored with
    // other characters, then the contacts that were named apart.
    for (const QStringList *lines : {&result.replaced, &result.renamed})
        for (const QString &line : *lines)
            invocation.warn(line);
    // Comes last and only after success, so a line on standard output means that the list was
    // saved.
    invocation.print(summary(listFileName(list), result));
    return kExitDone;
}

} // namespace

const Command &importCommand()
{
    // Asks for exactly two positional arguments, which is what lets runImport index them without a
    // check. Options marked false are plain switches, read with has; those marked true carry a
    // value.
    static const Command command{
        QStringLiteral("import"),
        QStringLiteral("LIST FILE [--format vcard|csv] [--create|--update] [--replace] [--strict] [--encoding E] "
                       "[--delimiter D]"),
        QStringLiteral("adds the contacts of a vCard or CSV file to a list"),
        QStringLiteral("Reads FILE, a vCard 2.1, 3.0 or 4.0 file or a CSV file (- for standard input, which may be a\n"
                       "pipe; a named FILE must be a regular file; at most 32 MiB), or every .vcf file of a folder\n"
                       "FILE, one card a file, as vdirsyncer and khard keep an address book (export --vdir writes\n"
                       "one), and puts each contact into the next free name slot of LIST.lst: its name, its\n"
                       "details and its aliases, which go into the slot's first free alias slots. Several phones or\n"
                       "e-mails become one detail, \"value (kind), value\"; see the manual page for what goes where.\n"
                       "What a list has no place for is named on standard error, for each contact. A contact\n"
                       "with the name of another slot is named apart, \"NAME (2)\", and named on standard error.\n"
                       "All or nothing: when a contact does not fit (no free slot, more than 50 aliases, a\n"
                       "character that list files cannot hold, without --replace) or a line of FILE is damaged,\n"
                       "nothing is written and the message names the contact, the field and the line; reading\n"
                       "stops at the first contact more than the list has free slots for. The list is saved in\n"
                       "one step, under the folder's lock that the program's commands take: an import waits\n"
                       "while another copy of Quorvane changes a list there, and gives up after 3 seconds,\n"
                       "changing nothing.\n"
                       "\n"
                       "  --format vcard|csv     by default csv when FILE ends in .csv, else vcard\n"
                       "  --create               make LIST as a new list and register it in Lists.dat, as Add List\n"
                       "                         does; each contact keeps the name and alias slots FILE records\n"
                       "                         (export writes them), the first to ask for a slot winning\n"
                       "  --update               a contact that matches a name of LIST (by the UID that export\n"
                       "                         writes, else by the exact name) replaces that name's details and\n"
                       "                         aliases in place; the others go to free slots\n"
                       "  --replace              store a character that list files cannot hold as a close one (Ł as\n"
                       "                         L, else ?), naming each text so stored, rather than refuse\n"
                       "  --strict               refuse the import when a contact holds what a list has no place for\n"
                       "  --encoding E           what FILE's bytes stand for where it does not say (a vCard's\n"
                       "                         CHARSET): utf-8 (by default), windows-1252 (as Outlook writes\n"
                       "                         its CSV), iso-8859-1, or utf-16le or utf-16be for UTF-16\n"
                       "                         without a byte order mark (with one, UTF-16 is read\n"
                       "                         whatever is given)\n"
                       "  --delimiter D          the CSV separator, comma, semicolon or tab; by default the one\n"
                       "                         the header row holds most of"),
        {{QStringLiteral("--format"), true},
         {QStringLiteral("--create"), false},
         {QStringLiteral("--update"), false},
         {QStringLiteral("--replace"), false},
         {QStringLiteral("--strict"), false},
         {QStringLiteral("--encoding"), true},
         {QStringLiteral("--delimiter"), true}},
        2,
        2,
        &runImport,
    };
    return command;
}
