/*
 * Runs one two-way sync, or one for each usable list in the register, and words the outcome for
 * the user. runSync reads the switches into SyncOptions, checks the argument count for the mode
 * and calls syncList, which does the syncing itself. The SyncReport it returns goes straight to
 * report, which prints it and says whether cards were left alone. That answer, and the CliError
 * and StorageError exceptions caught here, become the exit status. With a single list an error
 * ends the command; with --all it is reported and the loop goes on, keeping the worst status so
 * far.
 */
#include "cli/clierror.h"
#include "cli/command.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/storageerror.h"
#include "sync/listsync.h"

namespace {

// "1 conflict", "2 conflicts".
QString counted(qsizetype count, const QString &one, const QString &many)
{
    // Just 1 takes the singular, so a count of 0 gives "0 conflicts".
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

// Prints what one sync did; returns whether every card could be taken. Every line is escaped as
// show escapes a text: the names and the texts in it come from cards and file names that anyone
// may have written, and none may drive a terminal or forge a line.
bool report(const Invocation &invocation, const ListName &list, const QDir &vdir, const SyncReport &done, bool dryRun)
{
    // What passed between the two sides goes to print, the folder's changes before the list's. The
    // loop runs over pointers, so the string lists in done are not copied.
    for (const QStringList *lines : {&done.sent, &done.taken})
        for (const QString &line : *lines)
            invocation.print(oneLine(line));
    // What the user may have to act on goes to warn instead: texts stored with replaced
    // characters, conflicts and cards left alone.
    for (const QStringList *lines : {&done.replaced, &done.conflicts, &done.left})
        for (const QString &line : *lines)
            invocation.warn(oneLine(line));
    // wrote tells whether a file was touched, changes whether a text differed between the sides.
    // They part when only the status was saved: statusSaved is true while sent, taken and
    // conflicts are empty, so wrote is true and changes is false.
    const bool wrote = done.listSaved || done.statusSaved || done.cardsWritten > 0 || done.cardsRemoved > 0;
    const bool changes = !done.sent.isEmpty() || !done.taken.isEmpty() || !done.conflicts.isEmpty();
    // One arg call fills both places, so a percent sequence in the folder's path is not taken for
    // a place marker. The pieces added below are filled in before they are appended, which keeps
    // the path out of their arg calls as well.
    QString summary = QStringLiteral("%1 and %2").arg(listFileName(list).text(), vdir.path());
    // The order of the branches matters. Both dry-run cases come before those that look at wrote,
    // because a dry run must be worded as a plan whatever the other flags say. Cards left alone
    // rule out each "in step" wording, so they reach a branch that counts them.
    if (dryRun && !changes && done.left.isEmpty()) {
        summary += QStringLiteral(", a dry run: in step, nothing to write");
    } else if (dryRun) {
        summary += QStringLiteral(", a dry run that wrote nothing: %1 to write to the folder, %2 to take into the "
                                  "list, %3, %4 to leave as they are")
                       .arg(counted(done.sent.size(), QStringLiteral("change"), QStringLiteral("changes")))
                       .arg(done.taken.size())
                       .arg(counted(done.conflicts.size(), QStringLiteral("conflict"), QStringLiteral("conflicts")))
                       .arg(counted(done.left.size(), QStringLiteral("card"), QStringLiteral("cards")));
    } else if (!wrote && done.left.isEmpty()) {
        summary += QStringLiteral(": in step, nothing written");
    } else if (!changes && done.left.isEmpty()) {
        // A card rewritten with the same texts (vdirsyncer), or changed in what the list does not
        // hold: only the status took its new stamp.
        summary += QStringLiteral(": in step; the status noted cards changed in what the list does not hold");
    } else {
        // With two changes sent, one text taken, no conflict and one card left, this reads ": 2
        // changes written to the folder, 1 taken into the list, 0 conflicts, 1 card left as it
        // is".
        summary += QStringLiteral(": %1 written to the folder, %2 taken into the list, %3, %4 left as %5")
                       .arg(counted(done.sent.size(), QStringLiteral("change"), QStringLiteral("changes")))
                       .arg(done.taken.size())
                       .arg(counted(done.conflicts.size(), QStringLiteral("conflict"), QStringLiteral("conflicts")))
                       .arg(counted(done.left.size(), QStringLiteral("card"), QStringLiteral("cards")))
                       .arg(done.left.size() == 1 ? QStringLiteral("it is") : QStringLiteral("they are"));
    }
    // The summary holds the folder's path, so it is escaped as a whole like the lines above.
    invocation.print(oneLine(summary));
    // Conflicts do not make the result false: they were settled in the list's favour, while a card
    // left alone is still out of step.
    return done.left.isEmpty();
}

// Gives kExitDone when in step, kExitNothing when a card was left alone and kExitError when a sync
// failed or a register entry was passed over. A wrong argument count is thrown as a CliError and
// not caught here.
int runSync(const Invocation &invocation)
{
    const QStringList &positional = invocation.arguments.positional;
    const bool all = invocation.arguments.has(QStringLiteral("--all"));
    SyncOptions options;
    options.dryRun = invocation.arguments.has(QStringLiteral("--dry-run"));
    options.replace = invocation.arguments.has(QStringLiteral("--replace"));
    options.forceDelete = invocation.arguments.has(QStringLiteral("--force-delete"));
    // The command accepts one or two arguments, but which number is right depends on --all: ROOT
    // alone with it, LIST and DIR without. Checking here also makes the reading of positional[1]
    // below valid.
    if (positional.size() != (all ? 1 : 2))
        throw CliError(QStringLiteral("Usage: quorvane-cli [--dir DIR] sync LIST DIR | sync --all ROOT; see "
                                      "quorvane-cli sync --help"));
    if (!all) {
        const QDir vdir(positional[1]);
        const ListName list = checkedListName(positional[0]);
        // What a failed sync says may name a card's file too: it is escaped as the report is.
        try {
            // syncList has finished before report starts, so a sync that throws prints the error
            // alone and no partial report.
            return report(invocation, list, vdir, syncList(invocation.workingDir, list, vdir, options), options.dryRun)
                       ? kExitDone
                       : kExitNothing;
        } catch (const CliError &error) {
            invocation.warn(oneLine(error.message()));
        } catch (const StorageError &error) {
            invocation.warn(oneLine(error.message()));
        }
        // Reached only after a caught error, since the try block returns on success.
        return kExitError;
    }
    // One list that cannot be synced does not keep the others from it.
    int status = kExitDone;
    // The register is read outside the try blocks, so a failure here leaves the function before
    // any list is synced.
    const auto [lists, passedOver] = registeredLists(ReadRegister(invocation.workingDir));
    for (const PassedOverEntry &entry : passedOver) {
        // An entry that cannot be used as a list is warned about and already settles the status as
        // an error, even if every sync below succeeds.
        invocation.warn(QStringLiteral("passed over %1: %2").arg(oneLine(entry.entry), entry.why));
        status = kExitError;
    }
    for (const ListName &list : std::as_const(lists)) {
        // Each list gets its own folder under ROOT, named after the list: ROOT/friends for a list
        // called friends.
        const QString folder = QDir(positional[0]).filePath(list.text());
        try {
            if (!report(invocation, list, QDir(folder), syncList(invocation.workingDir, list, QDir(folder), options),
                        options.dryRun))
                status = std::max(status, int(kExitNothing));
        } catch (const CliError &error) {
            // The list is named in front of the message, because with many lists the error alone
            // would not tell which one failed.
            invocation.warn(oneLine(QStringLiteral("passed over %1: %2").arg(list.text(), error.message())));
            status = kExitError;
        } catch (const StorageError &error) {
            invocation.warn(oneLine(QStringLiteral("passed over %1: %2").arg(list.text(), error.message())));
            status = kExitError;
        }
    }
    return status;
}

} // namespace

const Command &syncCommand()
{
    // The object is made on the first call and lives until the program ends. The help text states
    // the exit statuses and the merge rules, so it has to change together with runSync and the
    // sync.
    static const Command command{
        QStringLiteral("sync"),
        QStringLiteral("[--force-delete] LIST DIR | --all ROOT [--dry-run] [--replace]"),
        QStringLiteral("keeps a list and a folder of vCard files in step, both ways"),
        QStringLiteral(
            "Keeps LIST.lst and DIR, a vdir (one .vcf file a card, as vdirsyncer keeps a CardDAV address book\n"
            "in step with a folder), in step both ways: a name added, changed or deleted in the list since the\n"
            "last sync is added, changed or deleted in DIR, and a card added, changed or deleted in DIR is in\n"
            "the list. What the last sync saw is kept in .LIST.lst.sync beside the list, hidden.\n"
            "\n"
            "A card keeps its UID and its file for ever, and a name its card, also when it moves to another\n"
            "slot or is renamed. A card is read as import reads it: the phone is every TEL with its kind,\n"
            "the e-mail every EMAIL. It is changed only in what the list changed: FN and N, NICKNAME,\n"
            "X-QUORVANE-HEIGHT, X-QUORVANE-WEIGHT, NOTE, ADR, every TEL or EMAIL (one a value, as export\n"
            "writes them), and the aliases (NICKNAME;TYPE=x-alias); every other property stays as it is.\n"
            "\n"
            "A name and its card are merged text by text: the name, each detail and the aliases. A text\n"
            "changed on one side only takes that side's; one changed on both to different texts is a\n"
            "conflict: the list's text wins, the card keeps every other property, and the conflict is\n"
            "reported with both texts. Deleted on one side and changed on the other: kept, with the change.\n"
            "A card removed because its name left the list comes back whole when the name does (a restore).\n"
            "A card of a name another slot bears is named apart in the list, \"NAME (2)\", and keeps its FN.\n"
            "A card the list cannot take (no free slot, a character outside Windows-1252, more\n"
            "than 50 aliases, a damaged file) is named and left as it is; the next sync tries it again.\n"
            "Nothing is written when nothing changed. The sync holds the folder's lock, as the program's\n"
            "commands do; one that is ended half way is finished by the next. A card is read and written\n"
            "only as a file of DIR itself, never through a link, and one that another program changes\n"
            "while the sync runs is left as that program wrote it, for the next sync.\n"
            "\n"
            "A DIR in which every card the last sync saw is gone (or DIR itself), as an unmounted disk or\n"
            "a moved link shows it, is refused and nothing is written.\n"
            "\n"
            "  --all ROOT      every registered list, each with the folder ROOT/LIST (made when missing)\n"
            "  --dry-run       print what the sync would write and take, and write nothing\n"
            "  --replace       store a character of a card that list files cannot hold as a close one (Ł as\n"
            "                  L, else ?), naming each text so stored, rather than leave the card as it is\n"
            "  --force-delete  sync a DIR whose every card is gone all the same, deleting every name that\n"
            "                  had a card\n"
            "\n"
            "Exit status: 0 in step, 1 when a card was left as it is, 2 on an error."),
        {{QStringLiteral("--all"), false},
         {QStringLiteral("--dry-run"), false},
         {QStringLiteral("--replace"), false},
         {QStringLiteral("--force-delete"), false}},
        1,
        2,
        &runSync,
    };
    return command;
}
