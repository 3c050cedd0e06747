/*
 * Reads and writes the register of list names and compares it with the files of the folder. A
 * register read from disk carries the identity of its file, and writing passes that on, so a
 * change starts from what ReadRegister returned. registeredLists turns the raw entries into usable
 * names, and the folder lookups work on file names or on the files themselves.
 */
#include "storage/listregister.h"

#include <sys/stat.h>

#include "storage/itemreader.h"
#include "storage/itemwriter.h"
#include "storage/listshape.h"
#include "storage/parsebytes.h"
#include "storage/regularfile.h"
#include "storage/safesave.h"
#include "storage/windows1252.h"

namespace {

ListRegister readEntries(ItemReader &reader)
{
    ListRegister listRegister;
    for (StoredText &entry : listRegister.Entries)
        entry = reader.ReadText();
    listRegister.holdBytes(reader.takeBytes());
    return listRegister;
}

} // namespace

ListRegister ReadRegister(const QDir &workingDir)
{
    const QString path = workingDir.filePath(kRegisterFileName);
    // A dangling link is not a missing register: reading it fails, so it is never written over.
    if (isAbsent(path, kRegisterFileName))
        return ListRegister();
    FileIdentity readFrom;
    // The file is read, and readFrom filled, while this argument is evaluated. The limit comes to
    // 100 * (510 + 4) = 51400 bytes.
    ItemReader reader(readStateFile(workingDir, kRegisterFileName, &readFrom, kLargestRegister), kRegisterFileName,
                      kRegisterEntries);
    ListRegister listRegister = readEntries(reader);
    listRegister.setReadFrom(readFrom);
    return listRegister;
}

ListRegister parseRegister(QByteArrayView bytes, const QString &shownName)
{
    ItemReader reader(bytes, shownName, kRegisterEntries);
    return readEntries(reader);
}

QByteArray registerBytes(const ListRegister &listRegister)
{
    // Two quotes, CR and LF for each entry: the 400 bytes of a register with every entry free.
    ItemWriter writer(qsizetype(4) * kRegisterEntries);
    for (StoredText entry : listRegister.Entries)
        writer.WriteLine({entry});
    return writer.bytes();
}

void WriteRegister(const QDir &workingDir, const ListRegister &listRegister)
{
    saveFileAtomically(workingDir.filePath(kRegisterFileName), kRegisterFileName, registerBytes(listRegister),
                       {listRegister.readFrom(), Replacing::kKeepVersion, Replacing::kRefuseLinks});
}

QString whyNotAListName(StoredText entry)
{
    // Set only for ControlCharacter, which entryFault looks for before a separator: an entry with
    // both a tab and a slash is reported as \x09, while "../x" counts as FolderSeparator.
    unsigned char control = 0;
    switch (entryFault(viewOf(entry), &control)) {
    case EntryFault::None:
        break;
    case EntryFault::WayUp:
        return QStringLiteral("not a list name but a way up out of the folder; it was not opened");
    case EntryFault::ControlCharacter:
        return QStringLiteral("not a list name: it holds a control character (\\x%1); it was not opened")
            .arg(int(control), 2, 16, QLatin1Char('0'));
    case EntryFault::FolderSeparator:
        return QStringLiteral("not a list name: it holds a folder separator, so it could name a file outside the "
                              "folder; it was not opened");
    }
    return QString();
}

// The bytes of name are not handed to the register to hold, so they must stay valid until this
// returns. With all 100 entries taken, the entries are written back unchanged.
void RegisterList(const QDir &workingDir, StoredText name)
{
    ListRegister listRegister = ReadRegister(workingDir);
    for (StoredText &entry : listRegister.Entries) {
        if (entry.isEmpty()) {
            entry = name;
            break;
        }
    }
    WriteRegister(workingDir, listRegister);
}

namespace {

// Every list file of the folder, hidden ones too, in the order sort gives.
QStringList listFilesIn(const QDir &workingDir, QDir::SortFlags sort)
{
    // Without QDir::CaseSensitive the pattern ignores case, and QDir::System lets dangling links
    // into the result.
    return workingDir.entryList({QStringLiteral("*") + kListFileExtension}, QDir::Files | QDir::Hidden | QDir::System,
                                sort);
}

} // namespace

QList<ListFileName> unregisteredLists(const QDir &workingDir, const QList<ListName> &registered)
{
    QList<ListFileName> unregistered;
    for (const QString &file : listFilesIn(workingDir, QDir::Name)) {
        // "Friends.lst" is looked up as "Friends"; the comparison is exact, so a registered
        // "friends" does not match it.
        if (!registered.contains(ListName(file.chopped(kListFileExtension.size()))))
            unregistered.append(ListFileName(file));
    }
    return unregistered;
}

std::optional<QString> folderFileAt(const QDir &workingDir, const QString &path)
{
    struct stat target;
    if (::stat(QFile::encodeName(path).constData(), &target) != 0 || !S_ISREG(target.st_mode))
        return std::nullopt;
    QStringList files = listFilesIn(workingDir, QDir::Name | QDir::IgnoreCase);
    files.append(kRegisterFileName);
    for (const QString &file : std::as_const(files)) {
        struct stat status;
        if (::stat(QFile::encodeName(workingDir.filePath(file)).constData(), &status) == 0 &&
            status.st_dev == target.st_dev && status.st_ino == target.st_ino)
            return file;
    }
    return std::nullopt;
}

RegisteredLists registeredLists(const ListRegister &listRegister)
{
    RegisteredLists registered;
    for (StoredText entry : listRegister.Entries) {
        if (entry.isEmpty())
            continue;
        const QString name = decodeText(entry);
        // Only plain names enter lists, so a repeated plain name stops here, while a repeated
        // faulty one goes on and is recorded again.
        if (registered.lists.contains(ListName(name)))
            continue;
        if (const QString why = whyNotAListName(entry); !why.isEmpty()) {
            registered.passedOver.append({name, why});
            continue;
        }
        registered.lists.append(ListName(name));
    }
    return registered;
}
