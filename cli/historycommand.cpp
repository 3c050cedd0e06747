/*
 * Prints the kept versions of a list file or of the register, as a tab-separated line or a JSON
 * object for each. The run holds a lock on the folder while visitHistory hands over one row at a
 * time, and a row is printed as it comes rather than gathered first. Two matching sets of helpers
 * turn rows and changes into text or JSON. Both look at damage first, then at whether there is a
 * version below to compare with, and only then at the changes.
 */
#include <QJsonArray>

#include <optional>

#include "cli/command.h"
#include "organizer/listchanges.h"
#include "storage/filehistory.h"
#include "storage/folderlock.h"
#include "storage/listregister.h"
#include "storage/storageerror.h"

namespace {

// What made a save, as a person says it.
QString makerText(const QString &maker)
{
    // Gives the maker as a phrase that fits after "made by". A word not listed here is taken for a
    // command's name, so "abc" becomes "quorvane-cli abc".
    if (maker == u"window")
        return QStringLiteral("the window");
    if (maker == u"import")
        return QStringLiteral("an import");
    if (maker == u"sync" || maker == u"restore")
        return QStringLiteral("a ") + maker;
    return QStringLiteral("quorvane-cli ") + maker;
}

// A change as history prints it.
QString changeText(const VersionChange &change)
{
    using Kind = VersionChange::Kind;
    // The binding goes by position, so these names must follow the order of VersionChange's
    // members. Swapping two members of the same type would still compile and mix up the texts.
    const auto &[kind, slot, name, from, details, alias] = change;
    // There is no default label, so that a compiler can warn when a new Kind has no text here.
    switch (kind) {
    case Kind::Added:
        return QStringLiteral("added %1").arg(quoted(name));
    case Kind::Removed:
        return QStringLiteral("removed %1").arg(quoted(name));
    case Kind::Renamed:
        // Both names go in through one arg call, which does not search the inserted texts for
        // place markers. A name that contains "%2" therefore comes out unchanged.
        return QStringLiteral("renamed %1 to %2").arg(quoted(from), quoted(name));
    case Kind::DetailsChanged:
        return QStringLiteral("%1: %2 changed").arg(quoted(name), details.join(QStringLiteral(", ")));
    case Kind::AliasAdded:
        return QStringLiteral("%1: alias %2 added").arg(quoted(name), quoted(alias));
    case Kind::AliasRemoved:
        return QStringLiteral("%1: alias %2 removed").arg(quoted(name), quoted(alias));
    case Kind::WindowColorChanged:
        return QStringLiteral("window colour changed");
    case Kind::LabelColorChanged:
        return QStringLiteral("label colour changed");
    case Kind::FreeSlotsChanged:
        // For this kind slot holds how many free slots changed, not the number of a slot.
        return slot == 1 ? QStringLiteral("details of 1 free slot changed")
                         : QStringLiteral("details of %1 free slots changed").arg(slot);
    case Kind::Registered:
        return QStringLiteral("registered %1 in entry %2").arg(quoted(name)).arg(slot);
    case Kind::Unregistered:
        // The number goes in first because it cannot contain a place marker, while a name might.
        return QStringLiteral("entry %1 no longer names %2").arg(slot).arg(quoted(name));
    }
    return QString();
}

// A change as history --json gives it.
QJsonObject changeJson(const VersionChange &change)
{
    using Kind = VersionChange::Kind;
    const auto &[kind, slot, name, from, details, alias] = change;
    // Indexed by the value of kind, so the words must stand in the order in which Kind declares
    // its values, and a new kind needs its word at the same place.
    static const char *const kKinds[] = {"added",       "removed",       "renamed",       "details",
                                         "alias added", "alias removed", "window colour", "label colour",
                                         "free slots",  "registered",    "unregistered"};
    QJsonObject object{{QStringLiteral("change"), QString::fromLatin1(kKinds[int(kind)])}};
    // slot has three meanings, and each gets its own key: a count of free slots, an entry of the
    // register, or a name slot. A name slot that is not above 0 is left out.
    if (kind == Kind::FreeSlotsChanged)
        object.insert(QStringLiteral("slots"), slot);
    else if (kind == Kind::Registered || kind == Kind::Unregistered)
        object.insert(QStringLiteral("entry"), slot);
    else if (slot > 0)
        object.insert(QStringLiteral("slot"), slot);
    if (!name.isEmpty())
        object.insert(QStringLiteral("name"), name);
    // From here on the kind decides which keys appear, so they are written even when their value
    // is empty, unlike name.
    if (kind == Kind::Renamed)
        object.insert(QStringLiteral("from"), from);
    if (kind == Kind::DetailsChanged)
        object.insert(QStringLiteral("details"), QJsonArray::fromStringList(details));
    if (kind == Kind::AliasAdded || kind == Kind::AliasRemoved)
        object.insert(QStringLiteral("alias"), alias);
    return object;
}

// Gives at least one text in every case, so the last column of a printed row says why there are no
// changes to list.
QStringList changeTexts(const HistoryRow &row)
{
    if (!row.isRead)
        return {row.damage};
    if (row.below == HistoryRow::Below::None)
        return {QStringLiteral("the oldest version kept")};
    if (row.below == HistoryRow::Below::Unread)
        return {QStringLiteral("the version before it cannot be read")};
    QStringList texts;
    for (const VersionChange &change : row.changes)
        texts.append(changeText(change));
    return texts.isEmpty() ? QStringList{QStringLiteral("no change")} : texts;
}

QJsonObject rowJson(const HistoryRow &row)
{
    // The time keeps its milliseconds and its own time zone here, whereas printRow converts it to
    // local time in whole seconds.
    QJsonObject object{{QStringLiteral("version"), row.id},
                       {QStringLiteral("saved"), row.saved.toString(Qt::ISODateWithMs)},
                       {QStringLiteral("size"), row.size}};
    if (!row.madeBy.isEmpty())
        object.insert(QStringLiteral("madeBy"), row.madeBy);
    if (!row.isRead) {
        object.insert(QStringLiteral("damaged"), row.damage);
    } else if (row.below == HistoryRow::Below::None) {
        object.insert(QStringLiteral("oldest"), true);
    } else if (row.below == HistoryRow::Below::Read) {
        // An empty array means that nothing changed. When the version below cannot be read,
        // neither "changes" nor "oldest" is written, so a script can tell unknown from unchanged.
        QJsonArray changes;
        for (const VersionChange &change : row.changes)
            changes.append(changeJson(change));
        object.insert(QStringLiteral("changes"), changes);
    }
    return object;
}

void printRow(const Invocation &invocation, bool json, const HistoryRow &row)
{
    if (json) {
        invocation.printJson(rowJson(row));
        return;
    }
    QString changes = changeTexts(row).join(QStringLiteral("; "));
    if (!row.madeBy.isEmpty())
        changes = QStringLiteral("made by %1: %2").arg(makerText(row.madeBy), changes);
    // The changes go in last because they contain names from the list: a "%4" in a name would be
    // taken for a place marker by a later arg call.
    invocation.print(QStringLiteral("%1\t%2\t%3\t%4")
                         .arg(row.id, row.saved.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                         .arg(row.size)
                         .arg(oneLine(changes)));
}

int runHistory(const Invocation &invocation)
{
    const bool isRegister = invocation.arguments.has(QStringLiteral("--register"));
    const std::optional<ListFileName> list = historyListFile(invocation, isRegister, 1, QStringLiteral("history"));
    // historyListFile gives nothing with --register, and the register's file name then takes its
    // place.
    const QString fileName = list ? list->text() : kRegisterFileName;
    const bool json = invocation.arguments.has(QStringLiteral("--json"));
    // Needs a name so that it lives to the end of the function and covers both the check and the
    // visit; a temporary would be gone after this statement.
    const FolderLock lock = FolderLock::shared(invocation.workingDir);
    refuseOddHistory(invocation.workingDir, fileName);
    // The rows are printed from inside this call. A false result means that there was no history
    // to show, and the notice goes to standard error so that standard output stays empty for
    // scripts.
    if (!visitHistory(invocation.workingDir, fileName, isRegister,
                      [&](const HistoryRow &row) { printRow(invocation, json, row); })) {
        invocation.warn(QStringLiteral("No earlier versions of %1 are kept").arg(fileName));
        return kExitNothing;
    }
    return kExitDone;
}

} // namespace

const Command &historyCommand()
{
    // LIST is optional by count because --register stands in for it; historyListFile refuses both
    // together and neither.
    static const Command command{
        QStringLiteral("history"),
        QStringLiteral("[--json] LIST | --register"),
        QStringLiteral("lists the kept versions of a list, newest first, and what each changed"),
        QStringLiteral("Every save of LIST.lst, by the program or by this tool, keeps the version it replaces\n"
                       "in the folder's hidden folder .quorvane-history: the newest 100 versions and every\n"
                       "version of the last 30 days, whichever are more, while they take at most a fiftieth of\n"
                       "the disk. One line a version, newest first, the list as it is now (\"current\") on top:\n"
                       "the version (give it to restore, or its place in this list: 1 for the newest kept),\n"
                       "when it was saved, its size in bytes, and what made it (the window, an import, a sync, a\n"
                       "restore) and what it changed from the version below it: names added, removed and\n"
                       "renamed, details changed, aliases added and removed, the colours, and the details of\n"
                       "free slots; tab-separated.\n"
                       "\n"
                       "  --json       one JSON object a version\n"
                       "  --register   the versions of Lists.dat instead: the lists each registered, and the\n"
                       "               entries that no longer name one\n"
                       "\n"
                       "Exit status: 0 when shown, 1 when no version is kept, 2 on an error."),
        {{QStringLiteral("--json"), false}, {QStringLiteral("--register"), false}},
        0,
        1,
        &runHistory,
    };
    return command;
}
