#pragma once

#include <QDateTime>
#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "storage/listfile.h"
#include "storage/listregister.h"

// One thing that a save changed in a list or in the register, as a person would say it; the
// companion's history words it (changeText) and gives it as JSON (changeJson).
struct VersionChange
{
    enum class Kind
    {
        Added,
        Removed,
        Renamed,
        DetailsChanged,
        AliasAdded,
        AliasRemoved,
        WindowColorChanged,
        LabelColorChanged,
        // Details or aliases of slots without a name: what Save writes into every free slot when
        // no name is picked.
        FreeSlotsChanged,
        // An entry of Lists.dat that came to name a list, or stopped naming one.
        Registered,
        Unregistered,
    };
    Kind kind;
    // Numbered from 1 (for the register, the entry); for FreeSlotsChanged, how many slots changed.
    int slot = 0;
    QString name;
    // The name before, for Renamed.
    QString from;
    // The captions of the details that changed, for DetailsChanged.
    QStringList details;
    QString alias;
};

// What changed from before to after, slot by slot in slot order, the colours first.
QList<VersionChange> changesBetween(const ListFile &before, const ListFile &after);
// The same for two versions of the register, entry by entry.
QList<VersionChange> changesBetween(const ListRegister &before, const ListRegister &after);

// One line of a file's history: the file as it is, or a kept version, and what changed since the
// version below it.
struct HistoryRow
{
    QString id;
    QDateTime saved;
    qint64 size = 0;
    // What made it, when the history knows.
    QString madeBy;
    // Whether its bytes read as a list or the register; when not, damage says why.
    bool isRead = false;
    QString damage;
    // The version below it: none (this is the oldest kept), one that cannot be read, or one that
    // changes lists the difference from.
    enum class Below
    {
        None,
        Unread,
        Read,
    };
    Below below = Below::None;
    QList<VersionChange> changes;
};

// Gives each line of the history of fileName in workingDir (a list file, or with isRegister
// Lists.dat) to row, newest first: the file as it is, when it is there, then every kept version.
// Each line needs the version below it, and a version's maker is named by the one after it: two
// versions are read at a time, and one more is looked at, however many are kept. Returns false,
// having given nothing, when no version is kept.
bool visitHistory(const QDir &workingDir, const QString &fileName, bool isRegister,
                  const std::function<void(const HistoryRow &)> &row);
