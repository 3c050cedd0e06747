/*
 * Takes a mail's header from standard input, finds its sender and puts that sender into one list.
 * The header passes through mailSender to a name and an address, both are checked against what a
 * list file can encode, and addSender then does the change and returns where the sender ended up.
 * That placement alone decides which message is printed. Refusals are thrown as CliError, not
 * returned as a status.
 */
#include <QFile>

#include "cli/clierror.h"
#include "cli/command.h"
#include "contacts/addsender.h"
#include "contacts/closeletters.h"
#include "contacts/mailsender.h"
#include "storage/listfile.h"
#include "storage/windows1252.h"

namespace {

// More than any header block holds; the body, which may be large, is never read.
constexpr qint64 kLongestHeader = 1 << 20;

QByteArray headerOnStandardInput()
{
    QFile in;
    // The QFile only borrows stdin: its destructor leaves the C stream open.
    if (!in.open(stdin, QIODevice::ReadOnly))
        throw CliError(QStringLiteral("Cannot read standard input: %1").arg(in.errorString()));
    QByteArray header;
    // The size is checked before each line and a line is itself capped at kLongestHeader bytes, so
    // the result stays below twice that, even for input without a line break.
    while (header.size() < kLongestHeader) {
        const QByteArray line = in.readLine(kLongestHeader);
        // An empty array means the input has ended or cannot be read further, while a blank line,
        // with either line ending, closes the header. A message that stops before its blank line
        // is thus still taken.
        if (line.isEmpty() || line == "\n" || line == "\r\n")
            break;
        header += line;
    }
    return header;
}

// The sender's name as the list can store it: refused when Windows-1252 cannot hold it, or with
// --replace stored with close letters.
QString storableName(const Invocation &invocation, const QString &name)
{
    if (tryEncodeText(name))
        return name;
    // Worked out before --replace is looked at, because the refusal also shows the user what would
    // be stored.
    QString close = closeWindows1252Text(name);
    if (!invocation.arguments.has(QStringLiteral("--replace")))
        throw CliError(QStringLiteral("The sender's name \"%1\" holds letters that list files cannot hold: give "
                                      "--replace to store it as \"%2\"; nothing was changed")
                           .arg(oneLine(name), oneLine(close)));
    invocation.warn(QStringLiteral("\"%1\" stored as \"%2\"").arg(oneLine(name), oneLine(close)));
    return close;
}

// The list's name is checked before standard input is read, so a wrong one fails without waiting
// for a message. Every check here that can refuse comes before addSender, which is why those
// messages can say that nothing was changed.
int runAddEmail(const Invocation &invocation)
{
    const ListName list = checkedListName(invocation.arguments.positional[0]);
    const ListFileName fileName = listFileName(list);
    const MailSender sender = mailSender(headerOnStandardInput());
    // --replace does not help here: an address with a letter swapped for a close one would be a
    // different address.
    if (!tryEncodeText(sender.address))
        throw CliError(QStringLiteral("The sender's address %1 holds letters that list files cannot hold; nothing "
                                      "was changed")
                           .arg(oneLine(sender.address)));
    const QString name = storableName(invocation, sender.name);
    const SenderPlacement placed = addSender(invocation.workingDir, fileName, name, sender.address);
    const QString who = QStringLiteral("\"%1\"").arg(oneLine(placed.name));
    const QString address = oneLine(sender.address);
    switch (placed.kind) {
    case SenderPlacement::Kind::AlreadyThere:
        invocation.print(QStringLiteral("%1: %2 in slot %3 has %4 already; nothing changed")
                             .arg(fileName.text(), who)
                             .arg(placed.slot)
                             .arg(address));
        return kExitDone;
    case SenderPlacement::Kind::AddressAdded:
        invocation.print(
            QStringLiteral("%1: %2 added to %3, in slot %4").arg(fileName.text(), address, who).arg(placed.slot));
        return kExitDone;
    case SenderPlacement::Kind::NewName:
        invocation.print(QStringLiteral("%1: %2 added as a new name with %3, in slot %4")
                             .arg(fileName.text(), who, address)
                             .arg(placed.slot));
        return kExitDone;
    }
    // Reached only if kind holds none of the values above, since each case returns. Without a
    // default, compilers that warn about unhandled enumerators will point here when a kind is
    // added.
    return kExitError;
}

} // namespace

const Command &addEmailCommand()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const Command command{
        QStringLiteral("add-email"),
        QStringLiteral("LIST [--replace]"),
        QStringLiteral("adds the sender of a mail on standard input to a list"),
        QStringLiteral("Reads a mail message on standard input (its header is enough: the body is not read) and adds\n"
                       "its sender, the From: header's display name and address (RFC 2047 encoded words decoded), to\n"
                       "LIST.lst: when a name there has the address already, nothing changes; else a name that is\n"
                       "the sender's name takes the address after its other e-mail addresses; else the first free\n"
                       "slot takes the name and the address (a sender without a display name is named by the\n"
                       "address). Says which, with the slot. The list is saved in one step under the folder's lock,\n"
                       "keeping the version it replaces, as import does.\n"
                       "\n"
                       "  --replace    store a name that list files cannot hold with close letters (Ł as L, else ?),\n"
                       "               rather than refuse it\n"
                       "\n"
                       "Exit status: 0 when the sender is in the list, 2 when the message has no sender, LIST cannot\n"
                       "be read, it has no free slot, or on a wrong command line."),
        {{QStringLiteral("--replace"), false}},
        1,
        1,
        &runAddEmail,
    };
    return command;
}
