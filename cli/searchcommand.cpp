/*
 * Prints each slot name and alias that matches the sought texts, one hit at a time. runSearch
 * picks between SearchLists, for whole texts with case counting, and searchLoosely, for -i or
 * --part. Both hand their hits to the same sink, which counts and prints them, and return the
 * lists they could not read; those decide the exit status ahead of the count. cli/main.cpp may
 * answer the plain form through quickSearch, so a change to the output here has to be matched
 * there.
 */
#include "cli/clierror.h"
#include "cli/command.h"
#include "search/searchlists.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/regularfile.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"

namespace {

// Stands in the alias column for a hit on the name. An alias that is itself -- prints the same in
// the plain form; JSON keeps the two apart, as it goes by onName.
const QString kNameHit = QStringLiteral("--");

// How -i and --part compare: as the texts read, not as their bytes, as a person looks for a name.
struct LooseMatch
{
    Qt::CaseSensitivity sensitivity;
    // True when the sought text may stand anywhere in the stored one, false when the two must be
    // equal.
    bool part;

    bool operator()(StoredText stored, const QString &sought) const
    {
        // An empty text must match nothing, yet contains would find it in every text and compare
        // would find it equal to an empty alias.
        if (sought.isEmpty() || stored.isEmpty())
            return false;
        const QString text = decodeText(stored);
        // Searching for ann finds Joanna with part set and not without it. Ignoring case does not
        // ignore accents: JOSÉ then matches José, but Jose does not.
        return part ? text.contains(sought, sensitivity) : text.compare(sought, sensitivity) == 0;
    }
};

// The window's search with a looser comparison: the same lists, slots and aliases in the same
// order, and the lists that cannot be read passed over alike.
QList<UnreadableList> searchLoosely(const QDir &workingDir, const QString &name, const QString &alias,
                                    const LooseMatch &matches, const HitSink &onHit)
{
    // Read outside the try below, so a register that cannot be read ends the whole search instead
    // of counting as a passed-over list.
    const ListRegister listRegister = ReadRegister(workingDir);
    QList<UnreadableList> unreadable;
    for (StoredText entry : listRegister.Entries) {
        if (entry.isEmpty())
            continue;
        const QString listName = decodeText(entry);
        // Checked before the entry is made into a file name; one that fails is reported with its
        // reason and no file is opened for it.
        if (const QString why = whyNotAListName(entry); !why.isEmpty()) {
            unreadable.append({listName, why});
            continue;
        }
        // The try is inside the loop so that one unreadable list is noted and the next is still
        // searched.
        try {
            const ListFile list = ReadListFile(workingDir, listFileName(ListName(listName)));
            for (const NameRecord &record : list.Names) {
                // Name and aliases are tested apart, so one slot can give several hits: with -i
                // --part ann ann, a slot Anna with the alias Annie gives one on the name and one
                // on the alias.
                if (matches(record.Name, name))
                    onHit({listName, decodeText(record.Name), kNameHit, true});
                for (StoredText slotAlias : record.Aliases) {
                    if (matches(slotAlias, alias))
                        onHit({listName, decodeText(record.Name), decodeText(slotAlias)});
                }
            }
        } catch (const StorageError &error) {
            unreadable.append({listName, error.message()});
        }
    }
    return unreadable;
}

int runSearch(const Invocation &invocation)
{
    const Arguments &arguments = invocation.arguments;
    const QString name = arguments.positional.value(0);
    // value gives an empty text when ALIAS is left out, and an empty text finds nothing.
    const QString alias = arguments.positional.value(1);
    const bool json = arguments.has(QStringLiteral("--json"));
    // As grep says of a file that is not there: a folder without a register is no empty search.
    if (isAbsent(invocation.workingDir.filePath(kRegisterFileName), kRegisterFileName))
        throw CliError(QStringLiteral("File not found: %1 (no list is registered in this folder yet)")
                           .arg(quoted(kRegisterFileName)));
    // Counted in the sink, as both searches return the unread lists and not a number of hits.
    int hits = 0;
    const HitSink print = [&](const SearchHit &hit) {
        ++hits;
        if (!json) {
            invocation.print(oneLine(hit.list) + u'\t' + oneLine(hit.name) + u'\t' + oneLine(hit.alias));
            return;
        }
        invocation.printJson({{QStringLiteral("list"), hit.list},
                              {QStringLiteral("name"), hit.name},
                              {QStringLiteral("alias"), hit.onName ? QJsonValue() : QJsonValue(hit.alias)}});
    };
    const bool ignoreCase = arguments.has(QStringLiteral("-i")) || arguments.has(QStringLiteral("--ignore-case"));
    const bool part = arguments.has(QStringLiteral("--part"));
    // Either switch alone leads to the loose search; --part without -i still compares with case.
    const QList<UnreadableList> passedOver =
        ignoreCase || part ? searchLoosely(invocation.workingDir, name, alias,
                                           {ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive, part}, print)
                           : SearchLists(invocation.workingDir, name, alias, print);
    for (const UnreadableList &list : passedOver)
        invocation.warn(QStringLiteral("passed over %1: %2").arg(oneLine(list.list), list.reason));
    if (!passedOver.isEmpty())
        return kExitError;
    return hits > 0 ? kExitDone : kExitNothing;
}

} // namespace

const Command &searchCommand()
{
    // -i and --ignore-case are separate entries here, which is why runSearch asks for both.
    static const Command command{
        QStringLiteral("search"),
        QStringLiteral("[--json] [-i] [--part] NAME [ALIAS]"),
        QStringLiteral("finds a name or an alias in every registered list"),
        QStringLiteral(
            "Looks through every list registered in Lists.dat for slots named NAME and aliases equal to\n"
            "ALIAS, as the search window does: whole texts, case counting; an empty text finds nothing\n"
            "(search '' ALIAS looks for an alias alone). One line a hit, in register, slot and alias\n"
            "order: LIST, NAME and the alias hit, or -- for a hit on the name, separated by tabs;\n"
            "backslashes, tabs, line breaks and other control characters in them are written as \\\\,\n"
            "\\t, \\n, \\r and \\xHH. Lists that cannot be read are passed over and named on standard\n"
            "error.\n"
            "\n"
            "  --json               one JSON object a hit: {\"list\", \"name\", \"alias\"}, alias null for a\n"
            "                       name hit\n"
            "  -i, --ignore-case    letters of either case match\n"
            "  --part               NAME and ALIAS match any name or alias that holds them\n"
            "\n"
            "Exit status: 0 when something was found, 1 when nothing was, 2 when Lists.dat is not\n"
            "there or cannot be read, when a list was passed over, or on a wrong command line."),
        {{QStringLiteral("--json"), false},
         {QStringLiteral("-i"), false},
         {QStringLiteral("--ignore-case"), false},
         {QStringLiteral("--part"), false}},
        1,
        2,
        &runSearch,
    };
    return command;
}
