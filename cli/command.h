#pragma once

#include <QDir>
#include <QIODevice>
#include <QJsonObject>

#include <optional>

#include "cli/arguments.h"
#include "storage/listname.h"
#include "storage/oneline.h"

// Exit statuses as grep has them.
enum ExitStatus : int
{
    kExitDone = 0,
    kExitNothing = 1,
    kExitError = 2
};

// One run of a command: its folder, its arguments and where it writes.
struct Invocation
{
    QDir workingDir;
    Arguments arguments;
    QIODevice &out;
    QIODevice &err;

    // One line of output, UTF-8.
    void print(const QString &line) const;
    void printJson(const QJsonObject &object) const;
    // One line on standard error, after the program's name.
    void warn(const QString &line) const;
};

struct Command
{
    QString name;
    // What follows the command's name in its usage line.
    QString synopsis;
    // One line in the list of commands.
    QString summary;
    // What --help says after the usage line.
    QString help;
    QList<OptionSpec> options;
    int leastPositional = 0;
    // -1: no limit.
    int mostPositional = 0;
    int (*run)(const Invocation &) = nullptr;
};

const Command &searchCommand();
const Command &showCommand();
const Command &checkCommand();
const Command &exportCommand();
const Command &importCommand();
const Command &historyCommand();
const Command &restoreCommand();
const Command &syncCommand();
const Command &queryCommand();
const Command &addEmailCommand();

// The list file that history and restore work on, LIST.lst, or none with --register, for Lists.dat;
// listArguments is how many positional arguments there are with a LIST. Throws CliError, pointing to
// command's help, when both or neither are given, or LIST is not a list's name (checkedListName).
std::optional<ListFileName> historyListFile(const Invocation &invocation, bool isRegister, qsizetype listArguments,
                                            const QString &command);

// As grep says of a file that is not there: a folder without a register is no empty search. Throws
// CliError when the register of the invocation's folder is not there.
void requireRegister(const Invocation &invocation);

// A LIST given on the command line, refused (CliError) when its file would not be a file of the
// folder itself: empty, beginning with a dot (a hidden file, or a way up), or holding a folder
// separator or "..".
ListName checkedListName(const QString &list);

// The format given with --format, or the one a file's name ends in, or else vcard.
enum class ContactFormat
{
    VCard,
    Csv
};
ContactFormat formatOf(const Invocation &invocation, const QString &fileName);
