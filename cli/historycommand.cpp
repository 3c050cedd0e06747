/*
 * Shows, for a list or for the register, what each kept version changed from the next older one.
 * runHistory gathers the current file and the kept versions into rows, newest first, and prints
 * each row next to the one after it. rowOf reads and parses a version once and keeps either its
 * content or the error's text, so that a damaged version becomes a row and does not end the run.
 * The text and the JSON output share changesFrom, which may be called only when both rows could be
 * read.
 */
#include <QFileInfo>
#include <QJsonArray>

#include <optional>

#include "cli/command.h"
#include "cli/listchanges.h"
#include "storage/filehistory.h"
#include "storage/folderlock.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/parsebytes.h"
#include "storage/regularfile.h"
#include "storage/storageerror.h"

namespace {

// One line of the history: the file as it is, or a kept version.
struct HistoryRow
{
    // "current" for the file as it is, else the id of a kept version.
    QString id;
    // In UTC, as the JSON output gives it; the text output turns it into local time.
    QDateTime saved;
    qint64 size = 0;
    // What the bytes read as, a list or the register, unless they are damaged.
    std::optional<ListFile> list;
    // At most one of list and listRegister is set, by the isRegister given to rowOf; with neither
    // set, damage holds the reason.
    std::optional<ListRegister> listRegister;
    // Why the version could not be read, when it could not.
    QString damage;

    bool isRead() const { return list || listRegister; }
};

HistoryRow rowOf(const QString &id, const QString &path, const QString &shownName, bool isRegister)
{
    const QFileInfo file(path);
    // Time and size come from the file system before the bytes are read, so a damaged version
    // still shows both. The values stand in the order of the fields.
    HistoryRow row{id, file.lastModified().toUTC(), file.size(), std::nullopt, std::nullopt, QString()};
    try {
        const FileBuffer bytes = readRegularFile(path, shownName);
        if (isRegister)
            row.listRegister = parseRegister(bytes.view(), shownName);
        else
            row.list = parseListFile(bytes.view(), shownName);
    } catch (const StorageError &error) {
        // Only a StorageError makes a damaged row; any other exception ends the command.
        row.damage = error.message();
    }
    return row;
}

QList<ListChange> changesFrom(const HistoryRow &before, const HistoryRow &row)
{
    // Both rows must have passed isRead, since the optionals are dereferenced unchecked. Testing
    // row alone is enough to choose the kind, because all rows of a run are made with the same
    // isRegister.
    return row.list ? changesBetween(*before.list, *row.list) : changesBetween(*before.listRegister, *row.listRegister);
}

QStringList changeTexts(const HistoryRow &row, const HistoryRow *before)
{
    // The row's own damage comes first, so a damaged version that is also the oldest reports its
    // damage. A damaged version is not skipped in comparing: with current, A (damaged) and B,
    // current says that the version before it cannot be read, though B could be.
    if (!row.isRead())
        return {row.damage};
    if (!before)
        return {QStringLiteral("the oldest version kept")};
    if (!before->isRead())
        return {QStringLiteral("the version before it cannot be read")};
    QStringList texts;
    for (const ListChange &change : changesFrom(*before, row))
        texts.append(change.text());
    // The result is never empty, so the last column of a line always says something.
    return texts.isEmpty() ? QStringList{QStringLiteral("no change")} : texts;
}

QJsonObject rowJson(const HistoryRow &row, const HistoryRow *before)
{
    QJsonObject object{{QStringLiteral("version"), row.id},
                       {QStringLiteral("saved"), row.saved.toString(Qt::ISODateWithMs)},
                       {QStringLiteral("size"), row.size}};
    // When this row is readable but the one before it is not, none of "damaged", "oldest" and
    // "changes" is inserted. An empty "changes" therefore means that the two were compared and
    // found equal.
    if (!row.isRead()) {
        object.insert(QStringLiteral("damaged"), row.damage);
    } else if (!before) {
        object.insert(QStringLiteral("oldest"), true);
    } else if (before->isRead()) {
        QJsonArray changes;
        for (const ListChange &change : changesFrom(*before, row))
            changes.append(change.json());
        object.insert(QStringLiteral("changes"), changes);
    }
    return object;
}

int runHistory(const Invocation &invocation)
{
    const bool isRegister = invocation.arguments.has(QStringLiteral("--register"));
    const QString fileName = historyFileName(invocation, isRegister, 1, QStringLiteral("history"));
    const bool json = invocation.arguments.has(QStringLiteral("--json"));
    // Taken before the versions are listed and held until the function returns, so that the
    // listing and the files read from it belong together.
    const FolderLock lock = FolderLock::shared(invocation.workingDir);
    const QList<KeptVersion> versions = keptVersions(invocation.workingDir, fileName);
    QList<HistoryRow> rows;
    const QString path = invocation.workingDir.filePath(fileName);
    // The file itself may be gone while versions of it remain; the rows then start with the newest
    // kept version.
    if (QFileInfo::exists(path))
        rows.append(rowOf(QStringLiteral("current"), path, fileName, isRegister));
    for (const KeptVersion &version : versions)
        rows.append(rowOf(version.id, version.path,
                          QStringLiteral("%1/%2/%3").arg(kHistoryFolderName, fileName, version.id), isRegister));
    // Asks for versions, not rows: a file without kept versions has a row of its own by now, but
    // there is nothing to compare it with, so it is not printed.
    if (versions.isEmpty()) {
        invocation.warn(QStringLiteral("No earlier versions of %1 are kept").arg(fileName));
        return kExitNothing;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Relies on the rows running from newest to oldest. With three rows, row 0 is compared
        // with 1, row 1 with 2, and row 2 gets a null pointer as the oldest. The pointer stays
        // good because rows no longer grows.
        const HistoryRow *before = i + 1 < rows.size() ? &rows[i + 1] : nullptr;
        // In the text form the changes are filled in last, so that a "%1" within a contact's name
        // is not taken for a place still to be filled.
        if (json)
            invocation.printJson(rowJson(rows[i], before));
        else
            invocation.print(
                QStringLiteral("%1\t%2\t%3\t%4")
                    .arg(rows[i].id, rows[i].saved.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                    .arg(rows[i].size)
                    .arg(oneLine(changeTexts(rows[i], before).join(QStringLiteral("; ")))));
    }
    return kExitDone;
}

} // namespace

const Command &historyCommand()
{
    // LIST may be missing, as --register takes its place, so runHistory leaves the choice of the
    // file name to historyFileName.
    static const Command command{
        QStringLiteral("history"),
        QStringLiteral("[--json] LIST | --register"),
        QStringLiteral("lists the kept versions of a list, newest first, and what each changed"),
        QStringLiteral("Every save of LIST.lst, by the program or by this tool, keeps the version it replaces\n"
                       "in the folder's hidden folder .quorvane-history: the newest 100 versions and every\n"
                       "version of the last 30 days, whichever are more, while they take at most a fiftieth of\n"
                       "the disk. One line a version, newest first, the list as it is now (\"current\") on top:\n"
                       "the version (give it to restore, or its place in this list: 1 for the newest kept),\n"
                       "when it was saved, its size in bytes, and what it changed from the version below it:\n"
                       "names added, removed and renamed, details changed, aliases added and removed, the\n"
                       "colours, and the details of free slots; tab-separated.\n"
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
