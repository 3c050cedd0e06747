#include "cli/clierror.h"
#include "cli/command.h"
#include "search/searchlists.h"
#include "storage/details.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/regularfile.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"

namespace {

const QString kNameHit = QStringLiteral("--");

// "phone", "email": a detail's key, as show names it.
QString detailKey(int detail)
{
    return QString::fromLatin1(kDetailFieldNames[detail]).toLower();
}

int runSearch(const Invocation &invocation)
{
    const Arguments &arguments = invocation.arguments;
    const QString name = arguments.positional.value(0);
    const QString alias = arguments.positional.value(1);
    const bool json = arguments.has(QStringLiteral("--json"));
    requireRegister(invocation);
    const bool any = arguments.has(QStringLiteral("--any"));
    if (any && arguments.positional.size() != 1)
        throw CliError(QStringLiteral("With --any, give one TEXT to look for in every name, alias and detail"));
    int hits = 0;
    const HitSink print = [&](const SearchHit &hit) {
        ++hits;
        if (any) {
            // Where TEXT was found and what stands there.
            const QString field = hit.detail >= 0 ? detailKey(hit.detail)
                                  : hit.onName    ? QStringLiteral("name")
                                                  : QStringLiteral("alias");
            const QString value = hit.detail >= 0 ? hit.details[std::size_t(hit.detail)]
                                  : hit.onName    ? hit.name
                                                  : hit.alias;
            if (json)
                invocation.printJson({{QStringLiteral("list"), hit.list},
                                      {QStringLiteral("name"), hit.name},
                                      {QStringLiteral("slot"), hit.slot},
                                      {QStringLiteral("field"), field},
                                      {QStringLiteral("value"), value}});
            else
                invocation.print(oneLine(hit.list) + u'\t' + oneLine(hit.name) + u'\t' + field + u'\t' +
                                 oneLine(value));
            return;
        }
        if (!json) {
            invocation.print(oneLine(hit.list) + u'\t' + oneLine(hit.name) + u'\t' + oneLine(hit.alias));
            return;
        }
        invocation.printJson({{QStringLiteral("list"), hit.list},
                              {QStringLiteral("name"), hit.name},
                              {QStringLiteral("alias"), hit.onName ? QJsonValue() : QJsonValue(hit.alias)}});
    };
    SearchMatcher matcher;
    matcher.ignoreCase = arguments.has(QStringLiteral("-i")) || arguments.has(QStringLiteral("--ignore-case"));
    matcher.fold = any || arguments.has(QStringLiteral("--fold"));
    matcher.part = any || arguments.has(QStringLiteral("--part"));
    if (any) {
        for (int detail = 0; detail < kDetailCount; ++detail)
            matcher.details.append(detail);
    }
    const bool loose = matcher.ignoreCase || matcher.fold || matcher.part;
    const QList<UnreadableList> passedOver =
        loose ? SearchLists(invocation.workingDir, name, any ? name : alias, matcher, print)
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
    static const Command command{
        QStringLiteral("search"),
        QStringLiteral("[--json] [-i] [--fold] [--part] NAME [ALIAS] | [--json] [--fold] --any TEXT"),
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
            "  --fold               accents and case are ignored: Jose finds José, and JOSÉ finds jose\n"
            "  --any TEXT           TEXT is looked for in every name, alias and detail, as a part of\n"
            "                       them, accents and case ignored; a number by its digits, whatever spaces, dashes, "
            "dots and\n"
            "                       brackets it is written with, and with or without its country code\n"
            "                       (+41 or 0041 for the leading 0). A hit is LIST, NAME, where TEXT\n"
            "                       was found (name, alias, or a detail: nickname, phone, email,\n"
            "                       location, ...) and the text there; with --json {\"list\", \"name\",\n"
            "                       \"slot\", \"field\", \"value\"}\n"
            "With --fold or --any (but for a number), a list whose bytes do not hold the text is not read\n"
            "further, and so named as damaged only where they do; check finds every damage."
            "\n"
            "Exit status: 0 when something was found, 1 when nothing was, 2 when Lists.dat is not\n"
            "there or cannot be read, when a list was passed over, or on a wrong command line."),
        {{QStringLiteral("--json"), false},
         {QStringLiteral("-i"), false},
         {QStringLiteral("--ignore-case"), false},
         {QStringLiteral("--part"), false},
         {QStringLiteral("--fold"), false},
         {QStringLiteral("--any"), false}},
        1,
        2,
        &runSearch,
    };
    return command;
}
