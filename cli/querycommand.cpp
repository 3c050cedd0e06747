/*
 * Answers the query command: gathers the addresses that queryAddresses finds for one text and
 * writes them in the form a mail program reads, or as JSON. The record at the end ties the options
 * and argument counts to runQuery, which runCommandLine calls once the arguments have been
 * checked. Warnings about passed-over lists go out before the answers, and the exit status is
 * settled last. cli/main.cpp may answer the plain form through quickQuery, so a change to the
 * output here has to be matched there.
 */
#include "cli/clierror.h"
#include "cli/command.h"
#include "contacts/mailquery.h"
#include "storage/listregister.h"
#include "storage/regularfile.h"

namespace {

int runQuery(const Invocation &invocation)
{
    // The index is in range because the record below asks for exactly one positional argument and
    // runCommandLine refuses other counts.
    const QString text = invocation.arguments.positional[0];
    const bool json = invocation.arguments.has(QStringLiteral("--json"));
    requireRegister(invocation);
    const auto [answers, passedOver] = queryAddresses(invocation.workingDir, text);
    for (const UnreadableList &list : passedOver)
        invocation.warn(QStringLiteral("passed over %1: %2").arg(oneLine(list.list), list.reason));
    // With no answers not even a count of 0 is printed. The count fills %1 first; the two texts
    // then go in with one call, so a %2 or %3 typed in TEXT stays as it is.
    if (!answers.isEmpty() && !json && !invocation.arguments.has(QStringLiteral("--no-first-line")))
        invocation.print(
            QStringLiteral("quorvane-cli: %1 %2 for %3")
                .arg(answers.size())
                .arg(answers.size() == 1 ? QStringLiteral("address") : QStringLiteral("addresses"), oneLine(text)));
    for (const QueryAnswer &answer : std::as_const(answers)) {
        // JSON takes the values as they are, while the plain line puts each through oneLine, as a
        // tab or line break inside a name would otherwise read as a separator.
        if (json)
            invocation.printJson({{QStringLiteral("address"), answer.address},
                                  {QStringLiteral("name"), answer.name},
                                  {QStringLiteral("list"), answer.list},
                                  {QStringLiteral("slot"), answer.slot}});
        else
            invocation.print(oneLine(answer.address) + u'\t' + oneLine(answer.name) + u'\t' + oneLine(answer.list));
    }
    // Checked before the answers: three addresses found and one list passed over still print three
    // lines, but the status is kExitError.
    if (!passedOver.isEmpty())
        return kExitError;
    return answers.isEmpty() ? kExitNothing : kExitDone;
}

} // namespace

const Command &queryCommand()
{
    static const Command command{
        QStringLiteral("query"),
        QStringLiteral("[--json] [--no-first-line] TEXT"),
        QStringLiteral("finds e-mail addresses for a mail program (NeoMutt, aerc)"),
        QStringLiteral("Looks through every list registered in Lists.dat for names, aliases and e-mail addresses that\n"
                       "hold TEXT, accents and case ignored (jose finds José Núñez and JOSE@example.org), and writes\n"
                       "the lines that NeoMutt's query_command and aerc's address-book-cmd read: first a line that\n"
                       "says how many addresses were found, then one line an address, ADDRESS, NAME and LIST\n"
                       "separated by tabs, in register and slot order. A name or alias that holds TEXT gives every\n"
                       "address of its name, one line each; an address alone gives only the addresses that hold\n"
                       "TEXT. Names without an e-mail address give nothing. Lists that cannot be read are passed\n"
                       "over and named on standard error; a damaged one only where its bytes hold TEXT, as a list\n"
                       "that does not is not read further (check finds every damage).\n"
                       "\n"
                       "  --json    one JSON object an address: {\"address\", \"name\", \"list\", \"slot\"}, and no\n"
                       "            first line\n"
                       "  --no-first-line\n"
                       "            the address lines alone, as aerc reads them\n"
                       "\n"
                       "Exit status: 0 when an address was found, 1 when none was, 2 when Lists.dat is not there or\n"
                       "cannot be read, when a list was passed over, or on a wrong command line."),
        {{QStringLiteral("--json"), false}, {QStringLiteral("--no-first-line"), false}},
        1,
        1,
        &runQuery,
    };
    return command;
}
