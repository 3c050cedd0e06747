#pragma once

#include <QDir>
#include <QString>

#include <array>
#include <optional>

#include "storage/fileidentity.h"
#include "storage/listname.h"
#include "storage/listshape.h"
#include "storage/storedtext.h"

inline const QString kRegisterFileName = QLatin1StringView(kRegisterFile.data(), qsizetype(kRegisterFile.size()));

// The lists that Add List created, by bare name; an empty entry is free.
class ListRegister
{
public:
    std::array<StoredText, kRegisterEntries> Entries{};

    StoredText holdBytes(QByteArray bytes) { return m_store.holdBytes(std::move(bytes)); }
    void holdBytes(FileBuffer bytes) { m_store.holdBytes(std::move(bytes)); }

    // The file ReadRegister read; WriteRegister replaces only that file. Unknown for a missing one.
    const FileIdentity &readFrom() const { return m_readFrom; }
    void setReadFrom(const FileIdentity &file) { m_readFrom = file; }

private:
    TextStore m_store;
    FileIdentity m_readFrom;
};

// A missing Lists.dat reads as a register with every entry free; one that is there but short or
// damaged throws StorageError.
ListRegister ReadRegister(const QDir &workingDir);
// Keeps the version it replaces, and replaces only the file that was read, as WriteListFile does.
void WriteRegister(const QDir &workingDir, const ListRegister &listRegister);

// Stores name in the first free entry, if any, and writes the register back in every case.
void RegisterList(const QDir &workingDir, StoredText name);

// Why a register entry is no plain list name, a file of the folder itself: it holds a folder
// separator (a way up, or an absolute path), a control character or NUL, or it is "." or "..".
// Empty for a plain name. Every reader of the register passes such an entry over, naming it as a
// damaged list is named, and never opens what it names: a register from elsewhere could otherwise
// name any file of the system.
QString whyNotAListName(StoredText entry);

// An entry of the register that is passed over, as it reads, and why (whyNotAListName).
struct PassedOverEntry
{
    QString entry;
    QString why;
};
// The lists that the entries of listRegister name, each once, in entry order, and the entries that
// are no plain list names, each time one stands.
struct RegisteredLists
{
    QList<ListName> lists;
    QList<PassedOverEntry> passedOver;
};
RegisteredLists registeredLists(const ListRegister &listRegister);

QByteArray registerBytes(const ListRegister &listRegister);

// The list files of the folder whose names registered does not hold, by file name.
QList<ListFileName> unregisteredLists(const QDir &workingDir, const QList<ListName> &registered);

// The list file or Lists.dat of the folder that path leads to, under any name (a link, another
// way there), by its name in the folder; nothing when path is no regular file or another one.
std::optional<QString> folderFileAt(const QDir &workingDir, const QString &path);
