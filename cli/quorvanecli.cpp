/*
 * Turns an argument list into one run of a command. runQuorvaneCli sets up the notice for history
 * trouble and turns exceptions into a message and a status. Inside it, runCommandLine reads the
 * options before the command name, finds the command in allCommands, parses the rest by that
 * command's own option list and calls its run function. A command can report failure by throwing
 * CliError or StorageError, which end here as kExitError.
 */
#include "cli/quorvanecli.h"

#include <QScopeGuard>

#include <algorithm>

#include "cli/clierror.h"
#include "cli/command.h"
#include "storage/filehistory.h"
#include "storage/storageerror.h"

namespace {

// The order here is the order in the help text. The list holds pointers, so the records must
// outlive it, as static ones do.
const QList<const Command *> &allCommands()
{
    static const QList<const Command *> commands{
        &searchCommand(),  &showCommand(),    &checkCommand(), &exportCommand(), &importCommand(),
        &historyCommand(), &restoreCommand(), &syncCommand(),  &queryCommand(),  &addEmailCommand()};
    return commands;
}

QString toolHelp()
{
    QString help =
        QStringLiteral("Usage: quorvane-cli [--dir DIR] COMMAND [ARGUMENTS]\n"
                       "\n"
                       "Reads and changes Quorvane's lists from the command line: the list files (LIST.lst)\n"
                       "and the register Lists.dat in DIR, by default the current folder.\n"
                       "\n"
                       "Commands:\n");
    // The summaries start in one column, two spaces past the longest command name.
    qsizetype width = 0;
    // The names are measured in a pass of their own because the padding of the first line already
    // depends on the longest: with a width of 7, query gets two extra spaces and restore none.
    for (const Command *command : allCommands())
        width = std::max(width, command->name.size());
    for (const Command *command : allCommands())
        help += QStringLiteral("  %1  %2\n").arg(command->name.leftJustified(width), command->summary);
    help += QStringLiteral("\n"
                           "Options:\n"
                           "  --dir DIR   work in DIR\n"
                           "  --help      this text; quorvane-cli COMMAND --help for a command's\n"
                           "  --version   the version\n"
                           "\n"
                           "Exit status: 0 done, 1 nothing found or a file damaged, 2 an error.\n");
    return help;
}

QString commandHelp(const Command &command)
{
    // All three texts go in with one arg call, so that a % and a digit in a command's help are not
    // taken for a placeholder.
    return QStringLiteral("Usage: quorvane-cli [--dir DIR] %1 %2\n\n%3\n")
        .arg(command.name, command.synopsis, command.help);
}

int runCommandLine(const QStringList &arguments, QIODevice &out, QIODevice &err)
{
    QString dir = QStringLiteral(".");
    qsizetype at = 0;
    // Stops at the first argument without a leading dash, which is the command; options after it
    // belong to that command. For --dir lists search x, the folder is taken at 1, and the loop
    // goes on to 2 and stops at search.
    for (; at < arguments.size() && arguments[at].startsWith(u'-'); ++at) {
        const QString &option = arguments[at];
        // Answered as soon as it is met, so a folder given before it need not exist and later
        // arguments are not looked at.
        if (option == u"--help" || option == u"-h") {
            out.write(toolHelp().toUtf8());
            return kExitDone;
        }
        if (option == u"--version") {
            out.write("quorvane-cli " QUORVANE_VERSION "\n");
            return kExitDone;
        }
        // Whatever follows --dir is the folder, even a text with a dash in front. The check on at
        // + 1 keeps the index in range and lets a trailing --dir reach its own message below.
        if (option == u"--dir" && at + 1 < arguments.size())
            dir = arguments[++at];
        else if (option.startsWith(QStringLiteral("--dir=")))
            dir = option.sliced(6);
        else if (option == u"--dir")
            throw CliError(QStringLiteral("Option --dir needs a folder; see quorvane-cli --help"));
        else
            throw CliError(QStringLiteral("Unknown option %1; see quorvane-cli --help").arg(option));
    }
    if (at == arguments.size())
        throw CliError(QStringLiteral("No command given; see quorvane-cli --help"));
    const QString &name = arguments[at];
    const auto found = std::find_if(allCommands().begin(), allCommands().end(),
                                    [&](const Command *command) { return command->name == name; });
    if (found == allCommands().end())
        throw CliError(QStringLiteral("Unknown command %1; see quorvane-cli --help").arg(name));
    const Command &command = **found;
    // The versions its saves keep say what made them: an import, a sync, a restore.
    setVersionMaker(command.name);
    // A copy, since the command's record is const and shared; the help options added to it work
    // for every command without being listed there.
    QList<OptionSpec> options = command.options;
    options.append({QStringLiteral("--help"), false});
    options.append({QStringLiteral("-h"), false});
    const Arguments parsed = parseArguments(arguments.mid(at + 1), options, command.name);
    // Comes before the count and folder checks, so that restore --help works with no LIST or
    // VERSION.
    if (parsed.has(QStringLiteral("--help")) || parsed.has(QStringLiteral("-h"))) {
        out.write(commandHelp(command).toUtf8());
        return kExitDone;
    }
    const qsizetype given = parsed.positional.size();
    // A negative mostPositional means no upper limit. With 1 and 2, as for search, none or three
    // arguments are refused here, so a command may read its first argument unchecked.
    if (given < command.leastPositional || (command.mostPositional >= 0 && given > command.mostPositional))
        throw CliError(QStringLiteral("Usage: quorvane-cli [--dir DIR] %1 %2; see quorvane-cli %1 --help")
                           .arg(command.name, command.synopsis));
    const QDir workingDir(dir);
    if (!workingDir.exists())
        throw CliError(QStringLiteral("Folder not found: %1").arg(dir));
    return command.run({workingDir, parsed, out, err});
}

} // namespace

int runQuorvaneCli(const QStringList &arguments, QIODevice &out, QIODevice &err)
{
    // A save that cannot keep the version it replaces goes on, and says so once.
    setHistoryNotice([&err](const QString &notice) {
        err.write(QStringLiteral("quorvane-cli: %1\n").arg(withoutControls(notice, false)).toUtf8());
    });
    // Runs on return and on a caught exception alike. The notice holds err by reference, so it
    // must not stay set after this call, when err may be gone.
    const auto forget = qScopeGuard([] {
        setHistoryNotice(nullptr);
        setVersionMaker(QString());
    });
    try {
        return runCommandLine(arguments, out, err);
    } catch (const CliError &error) {
        err.write(QStringLiteral("quorvane-cli: %1\n").arg(withoutControls(error.message(), false)).toUtf8());
    } catch (const StorageError &error) {
        err.write(QStringLiteral("quorvane-cli: %1\n").arg(withoutControls(error.message(), false)).toUtf8());
    } catch (const std::bad_alloc &) {
        // Written without asking for more memory.
        err.write("quorvane-cli: Not enough memory to go on; a save that was not finished changed nothing\n");
    }
    // Reached only after one of the catches above; a normal run returns its status from inside the
    // try.
    return kExitError;
}
