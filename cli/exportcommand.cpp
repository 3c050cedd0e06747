/*
 * Sends the used name slots of one list to standard output, a file or a folder of cards. The run
 * settles its format and version, reads the list, and then splits: a folder gets its cards and the
 * run ends there, while the other two outputs share one block of bytes built in memory. A folder
 * and a named file each have a refusal check of their own, which has to come before the first
 * write to that destination.
 */
#include "cli/clierror.h"
#include "cli/command.h"
#include "contacts/nameslot.h"
#include "csv/csvcontacts.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/safesave.h"
#include "storage/storageerror.h"
#include "sync/exportfolder.h"
#include "sync/vdir.h"
#include "vcard/vcard.h"

namespace {

// Contacts written over a list or the register would replace it with text it cannot read, and keep
// no version: a list file or Lists.dat of the working folder is refused as the output, under any
// name that leads to it.
void refuseFolderFile(const QDir &workingDir, const QString &output)
{
    // folderFileAt gives the name of the folder's file that the path leads to, or nothing. The
    // message shows both, since the path as typed may look quite different from that name.
    if (const std::optional<QString> file = folderFileAt(workingDir, output))
        throw CliError(QStringLiteral("Not written: %1 is %2 of the folder itself, which contacts would replace; "
                                      "give -o another file")
                           .arg(quoted(output), *file == kRegisterFileName
                                                    ? quoted(*file)
                                                    : QStringLiteral("the list file ") + quoted(*file)));
}

int runExport(const Invocation &invocation)
{
    // Left empty when -o is not given, which further down means standard output, just as "-" does.
    const QString output = invocation.arguments.value(QStringLiteral("-o"));
    const QString version = invocation.arguments.value(QStringLiteral("--vcard-version"));
    // An empty version passes and ends up as 4.0, because the later choices compare with 3.0
    // alone.
    if (!version.isEmpty() && version != u"3.0" && version != u"4.0")
        throw CliError(QStringLiteral("Unknown vCard version %1: give --vcard-version 4.0 or 3.0").arg(version));
    const ContactFormat format = formatOf(invocation, output);
    // Taking the first positional argument relies on the minimum of one that exportCommand
    // declares.
    const ListName list = checkedListName(invocation.arguments.positional.first());
    // Read before a destination is touched, so an error thrown here leaves an existing output file
    // as it was.
    const QList<Contact> contacts = contactsOf(ReadListFile(invocation.workingDir, listFileName(list)));
    const QString vdir = invocation.arguments.value(QStringLiteral("--vdir"));
    if (!vdir.isEmpty()) {
        // With no -o there is no file name to suggest a format, so Csv here comes from --format.
        if (!output.isEmpty() || format == ContactFormat::Csv)
            throw CliError(QStringLiteral("--vdir writes vCard files of its own: give it without -o and --format"));
        // Comes before mkpath, so that a refused folder is not created on the way.
        refuseFolderOfASync(invocation.workingDir, list, QDir(vdir));
        // mkpath also makes missing parent folders, and succeeds when the folder is already there.
        if (!QDir().mkpath(vdir))
            throw CliError(QStringLiteral("Cannot make the folder %1").arg(quoted(vdir)));
        exportCards(contacts, version == u"3.0" ? VCardVersion::V3 : VCardVersion::V4, list, QDir(vdir));
        return kExitDone;
    }
    // The whole text is made before a file is opened, so a failure in the conversion cannot leave
    // half an export behind.
    const QByteArray bytes = format == ContactFormat::Csv
                                 ? writeCsv(contacts)
                                 : writeVCards(contacts, version == u"3.0" ? VCardVersion::V3 : VCardVersion::V4, list);
    if (output.isEmpty() || output == u"-") {
        // The result of the write is not looked at here: main checks the device's error state
        // after the run and turns a failure into exit status 2.
        invocation.out.write(bytes);
        return kExitDone;
    }
    // Reached only with a real file name. It must stay ahead of the write, which would replace the
    // list or register with contacts.
    refuseFolderFile(invocation.workingDir, output);
    writeOutputFile(output, bytes);
    return kExitDone;
}

} // namespace

const Command &exportCommand()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The flag beside each option says whether it takes a value, and the two numbers are
    // the least and most positional arguments.
    static const Command command{
        QStringLiteral("export"),
        QStringLiteral("LIST [--format vcard|csv] [--vcard-version 4.0|3.0] [-o FILE|- | --vdir DIR]"),
        QStringLiteral("writes every name of a list as vCard or CSV contacts"),
        QStringLiteral("Writes every used name slot of LIST.lst as one contact, in slot order, UTF-8, to standard\n"
                       "output or to FILE (replaced whole, in one step).\n"
                       "\n"
                       "vCard (4.0 by default): the name as FN and as the given name of N, with a UID made from\n"
                       "the list, the slot and the name; the slot as X-QUORVANE-SLOT; the nickname as NICKNAME;\n"
                       "each alias as a NICKNAME;TYPE=x-alias, in alias order, one after a free alias slot\n"
                       "with its own as X-QUORVANE-SLOT=k; the phone as TEL, the e-mail as EMAIL, the\n"
                       "description as NOTE, the location as the street of ADR, the height and weight as\n"
                       "X-QUORVANE-HEIGHT and X-QUORVANE-WEIGHT. Empty details are left out.\n"
                       "CSV (RFC 4180): a header row Slot, Name, Nickname, Height, Weight, Phone, Email,\n"
                       "Description, Location, Alias 1 to Alias N, then one row a contact, each alias in the\n"
                       "column of its alias slot.\n"
                       "\n"
                       "  --format vcard|csv         by default csv when FILE ends in .csv, else vcard\n"
                       "  --vcard-version 4.0|3.0    3.0 for older address books\n"
                       "  -o FILE                    write to FILE instead of standard output (- for standard\n"
                       "                             output); a pipe or a device is written to, a file replaced\n"
                       "  --vdir DIR                 one vCard file a name into the folder DIR (made when missing),\n"
                       "                             named after the card's UID, each replaced whole in one step,\n"
                       "                             as vdirsyncer and khard keep an address book; other files in\n"
                       "                             DIR stay. A folder that a sync keeps in step (a sync status\n"
                       "                             names it, or it holds cards that no export of LIST wrote)\n"
                       "                             is refused: use sync for it"),
        {{QStringLiteral("--format"), true},
         {QStringLiteral("--vcard-version"), true},
         {QStringLiteral("-o"), true},
         {QStringLiteral("--vdir"), true}},
        1,
        1,
        &runExport,
    };
    return command;
}
