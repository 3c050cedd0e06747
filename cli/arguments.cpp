/*
 * Sorts a command's arguments in one pass from left to right, looking each option up in the
 * command's own list before it is stored. The first bad option throws, so a caller gets a complete
 * result or none.
 */
#include "cli/arguments.h"

#include "cli/clierror.h"

Arguments parseArguments(const QStringList &arguments, const QList<OptionSpec> &options, const QString &command)
{
    Arguments parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // A lone "-" counts as positional, not as an option.
        if (optionsEnded || argument == u"-" || !argument.startsWith(u'-')) {
            parsed.positional.append(argument);
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        // Only the first "=" divides: "--format=a=b" is the option "--format" with the value
        // "a=b".
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = equals < 0 ? argument : argument.first(equals);
        const auto known =
            std::find_if(options.begin(), options.end(), [&](const OptionSpec &option) { return option.name == name; });
        if (known == options.end())
            throw CliError(QStringLiteral("Unknown option %1; see quorvane-cli %2 --help").arg(name, command));
        if (!known->takesValue) {
            if (equals >= 0)
                throw CliError(
                    QStringLiteral("Option %1 takes no value; see quorvane-cli %2 --help").arg(name, command));
            parsed.flags.insert(name);
            continue;
        }
        if (equals >= 0) {
            parsed.values.insert(name, argument.sliced(equals + 1));
        } else if (i + 1 < arguments.size()) {
            // The next argument is the value whatever it looks like, so "-o --json" stores
            // "--json" and sets no flag. A repeated option keeps its last value.
            parsed.values.insert(name, arguments[++i]);
        } else {
            throw CliError(QStringLiteral("Option %1 needs a value; see quorvane-cli %2 --help").arg(name, command));
        }
    }
    return parsed;
}
