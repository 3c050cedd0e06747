#include "cli/command.h"
#include "search/searchlists.h"

namespace {

int runSearch(const Invocation &invocation)
{
    const QStringList &positional = invocation.arguments.positional;
    const bool json = invocation.arguments.has(QStringLiteral("--json"));
    int hits = 0;
    const QList<UnreadableList> passedOver =
        SearchLists(invocation.workingDir, positional.value(0), positional.value(1), [&](const SearchHit &hit) {
            ++hits;
            if (!json) {
                invocation.print(oneLine(hit.list) + u'\t' + oneLine(hit.name) + u'\t' + oneLine(hit.alias));
                return;
            }
            invocation.printJson({{QStringLiteral("list"), hit.list},
                                  {QStringLiteral("name"), hit.name},
                                  {QStringLiteral("alias"), hit.onName ? QJsonValue() : QJsonValue(hit.alias)}});
        });
    for (const UnreadableList &list : passedOver)
        invocation.warn(QStringLiteral("passed over %1: %2").arg(list.list, list.reason));
    if (!passedOver.isEmpty())
        return kExitError;
    return hits > 0 ? kExitDone : kExitNothing;
}

} // namespace

const Command &searchCommand()
{
    static const Command command{
        QStringLiteral("search"),
        QStringLiteral("[--json] NAME [ALIAS]"),
        QStringLiteral("finds a name or an alias in every registered list"),
        QStringLiteral("Looks through every list registered in Lists.dat for slots named NAME and aliases equal to\n"
                       "ALIAS, as the search window does: whole texts, case counting; an empty text finds nothing\n"
                       "(search '' ALIAS looks for an alias alone). One line a hit, in register, slot and alias\n"
                       "order: LIST, NAME and the alias hit, or -- for a hit on the name, separated by tabs.\n"
                       "Lists that cannot be read are passed over and named on standard error.\n"
                       "\n"
                       "  --json   one JSON object a hit: {\"list\", \"name\", \"alias\"}, alias null for a name hit\n"
                       "\n"
                       "Exit status: 0 when something was found, 1 when nothing was, 2 when a list was passed over\n"
                       "or the search could not run."),
        {{QStringLiteral("--json"), false}},
        1,
        2,
        &runSearch,
    };
    return command;
}
