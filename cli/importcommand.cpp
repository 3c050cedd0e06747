#include <QFile>
#include <QFileInfo>

#include "cli/clierror.h"
#include "cli/command.h"
#include "cli/csvcontacts.h"
#include "cli/importcontacts.h"
#include "cli/vcard.h"
#include "cli/vdir.h"
#include "storage/listfile.h"
#include "storage/regularfile.h"

namespace {

QByteArray readStandardInput()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        throw CliError(QStringLiteral("Cannot read standard input: %1").arg(input.errorString()));
    return input.readAll();
}

int runImport(const Invocation &invocation)
{
    const QString list = invocation.arguments.positional[0];
    const QString file = invocation.arguments.positional[1];
    const QString shownFile = file == u"-" ? QStringLiteral("standard input") : file;
    // A named file is read as the lists are, so that a device or a huge file is refused with the
    // same messages; a folder is a vdir, one card a file; standard input may be a pipe. A file is
    // parsed where it was read to.
    FileBuffer fileBytes;
    QByteArray pipedBytes;
    QByteArrayView bytes;
    const bool folder = file != u"-" && QFileInfo(file).isDir();
    if (folder && invocation.arguments.value(QStringLiteral("--format")) == u"csv")
        throw CliError(QStringLiteral("The folder %1 is read as vCard files: give it without --format csv").arg(file));
    if (file == u"-") {
        pipedBytes = readStandardInput();
        bytes = pipedBytes;
    } else if (!folder) {
        fileBytes = readRegularFile(file, file);
        bytes = fileBytes.view();
    }
    const QList<Contact> contacts = folder                                             ? readCards(file)
                                    : formatOf(invocation, file) == ContactFormat::Csv ? readCsv(bytes, shownFile)
                                                                                       : readVCards(bytes, shownFile);
    const QList<int> filled = importContacts(invocation.workingDir, list, contacts,
                                             invocation.arguments.has(QStringLiteral("--create")), shownFile);
    QStringList numbers;
    for (int slot : filled)
        numbers.append(QString::number(slot));
    const bool one = filled.size() == 1;
    invocation.print(
        QStringLiteral("%1: %2 %3 imported%4")
            .arg(listFileName(list))
            .arg(filled.size())
            .arg(one ? QStringLiteral("contact") : QStringLiteral("contacts"))
            .arg(filled.isEmpty()
                     ? QString()
                     : (one ? QStringLiteral(", into slot ") : QStringLiteral(", into slots ")) + numbers.join(u", ")));
    return kExitDone;
}

} // namespace

const Command &importCommand()
{
    static const Command command{
        QStringLiteral("import"),
        QStringLiteral("LIST FILE [--format vcard|csv] [--create]"),
        QStringLiteral("adds the contacts of a vCard or CSV file to a list"),
        QStringLiteral("Reads FILE, a vCard 3.0 or 4.0 file or a CSV file as export writes them (- for standard\n"
                       "input, which may be a pipe), or every .vcf file of a folder FILE, one card a file, as\n"
                       "vdirsyncer and khard keep an address book (export --vdir writes one), and puts each contact\n"
                       "into the next free name slot of LIST.lst: its name, its details and its aliases, which go\n"
                       "into the slot's first free alias slots. vCard properties that no detail holds are passed\n"
                       "over; several for one detail are joined with \", \".\n"
                       "All or nothing: when a contact does not fit (no free slot, more than 50 aliases, a\n"
                       "character that list files cannot hold) or a line of FILE is damaged, nothing is written\n"
                       "and the message names the contact, the field and the line. The list is saved in one step,\n"
                       "under the folder's lock that the program's commands take: an import waits while another\n"
                       "copy of Quorvane changes a list there, and gives up after 3 seconds, changing nothing.\n"
                       "\n"
                       "  --format vcard|csv   by default csv when FILE ends in .csv, else vcard\n"
                       "  --create             make LIST as a new list and register it in Lists.dat, as Add List\n"
                       "                       does; each contact keeps the name and alias slots FILE records\n"
                       "                       (export writes them), the first to ask for a slot winning"),
        {{QStringLiteral("--format"), true}, {QStringLiteral("--create"), false}},
        2,
        2,
        &runImport,
    };
    return command;
}
