#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// An option a command takes: a flag such as --json, or one that takes a value (--format csv,
// --format=csv, -o FILE).
struct OptionSpec
{
    QString name;
    bool takesValue = false;
};

// A command's arguments once its options are taken out; "--" ends the options, so that a name
// that begins with a dash can be given.
struct Arguments
{
    QStringList positional;
    QHash<QString, QString> values;
    QSet<QString> flags;

    bool has(const QString &flag) const { return flags.contains(flag); }
    QString value(const QString &option) const { return values.value(option); }
};

// Throws CliError on an unknown option or a missing value; command names the command in the
// message, to point to its --help.
Arguments parseArguments(const QStringList &arguments, const QList<OptionSpec> &options, const QString &command);
