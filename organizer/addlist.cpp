#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <optional>
#include <unistd.h>

#include "organizer/listoperations.h"
#include "storage/folderlock.h"
#include "storage/listregister.h"
#include "storage/safesave.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"

namespace {

using Kind = StorageError::Kind;

bool isRegistered(const ListRegister &listRegister, StoredText entry)
{
    return std::find(listRegister.Entries.begin(), listRegister.Entries.end(), entry) != listRegister.Entries.end();
}

// Whether the register on disk can be read and names entry; one that cannot be read is taken as
// not naming it.
bool isKnownToBeRegistered(const QDir &workingDir, StoredText entry)
{
    try {
        return isRegistered(ReadRegister(workingDir), entry);
    } catch (const StorageError &) {
        return false;
    }
}

// A list is never written over whatever already stands under its file name, but for one thing:
// a list file that the register does not name and that holds exactly what this command would
// write is what the same command left when it was stopped between its two saves, and it is
// finished. Throws for anything else that stands there, saying what, so that the user knows what
// to move out of the way or to load.
void refuseAllButHalfMadeList(const QDir &workingDir, const ListFileName &fileName, const ListFile &contents,
                              const std::optional<ListRegister> &listRegister, StoredText entry, const QString &instead)
{
    const QString path = workingDir.filePath(fileName.text());
    const QFileInfo existing(path);
    if (existing.isDir())
        throw StorageError(
            Kind::NotRegularFile,
            QStringLiteral("Cannot add the list: a folder named %1 is in the way.").arg(quoted(fileName.text())));
    if (existing.exists() && !existing.isFile())
        throw StorageError(Kind::NotRegularFile,
                           QStringLiteral("Cannot add the list: %1 is there, but it is not a regular file.")
                               .arg(quoted(fileName.text())));
    if (!existing.exists() && !existing.isSymLink())
        return;
    // A register that could not be read may name it.
    if (existing.isSymLink() || !listRegister || isRegistered(*listRegister, entry))
        throw StorageError(Kind::AlreadyExists,
                           QStringLiteral("List already exists: %1. %2").arg(quoted(fileName.text()), instead));
    const QByteArray bytes = listFileBytes(contents);
    QFile file(path);
    if (existing.size() == bytes.size() && file.open(QIODevice::ReadOnly) && file.readAll() == bytes)
        return;
    throw StorageError(Kind::AlreadyExists,
                       QStringLiteral("List already exists: %1, but %2 does not register it, so the search does "
                                      "not visit it. Move it out of the folder to make the list anew.")
                           .arg(quoted(fileName.text()), quoted(kRegisterFileName)));
}

// Every save gives the new file a temporary name beside the list, ".NAME.lst.saving-XXXXXX", that
// must fit the file system as the list's own name must: a list whose name leaves no room for it
// could be made but never saved, so it is refused before anything is written.
void refuseUnsavableName(const QDir &workingDir, const ListFileName &fileName)
{
    const QFileInfo file(workingDir.filePath(fileName.text()));
    const qsizetype length = QFile::encodeName(file.fileName()).size();
    const long longest = ::pathconf(QFile::encodeName(file.path()).constData(), _PC_NAME_MAX);
    const qsizetype room = (longest > 0 ? qsizetype(longest) : qsizetype(NAME_MAX)) - kTemporaryNameExtra;
    if (length > room)
        throw StorageError(Kind::NotStorable,
                           QStringLiteral("Cannot add the list: its file name %1 is %2 bytes long, and a save needs "
                                          "room for a temporary name %3 bytes longer. Give the list a name of at "
                                          "most %4 bytes.")
                               .arg(quoted(fileName.text()))
                               .arg(length)
                               .arg(kTemporaryNameExtra)
                               .arg(room - kListFileExtension.size()));
}

} // namespace

bool makeRegisteredList(const QDir &workingDir, const ListName &list, const ListFile &contents, RegisterFull whenFull,
                        const QString &instead, const std::function<void()> &listSaved)
{
    const ListFileName fileName = listFileName(list);
    // The register will hold the bare name, so a name it cannot hold is refused before anything.
    const QByteArray entry = encodeText(list.text());
    refuseUnsavableName(workingDir, fileName);
    const FolderLock lock = FolderLock::exclusive(workingDir);
    // Read first, so that a full register is refused before anything is written; a damaged one
    // stops the command only after the list is saved, as Add List has it.
    std::optional<ListRegister> listRegister;
    std::exception_ptr unreadRegister;
    try {
        listRegister = ReadRegister(workingDir);
    } catch (const StorageError &) {
        if (whenFull == RegisterFull::Refuse)
            throw;
        unreadRegister = std::current_exception();
    }
    refuseAllButHalfMadeList(workingDir, fileName, contents, listRegister, entry, instead);
    StoredText *freeEntry = nullptr;
    if (listRegister) {
        const auto found = std::find_if(listRegister->Entries.begin(), listRegister->Entries.end(),
                                        [](StoredText e) { return e.isEmpty(); });
        freeEntry = found == listRegister->Entries.end() ? nullptr : &*found;
    }
    if (listRegister && !freeEntry && whenFull == RegisterFull::Refuse)
        return false;

    // Saved again when it was there, which also clears what the stopped save left.
    WriteListFile(workingDir, fileName, contents);
    if (listSaved)
        listSaved();
    if (unreadRegister)
        std::rethrow_exception(unreadRegister);
    if (freeEntry)
        *freeEntry = entry;
    try {
        // Written back also when it is full, as RegisterList does.
        WriteRegister(workingDir, *listRegister);
    } catch (const StorageError &) {
        // A register that was replaced but whose folder could not be synced names the list: the
        // list stays then.
        if (!isKnownToBeRegistered(workingDir, entry))
            QFile::remove(workingDir.filePath(fileName.text()));
        throw;
    }
    return true;
}

void AddList(MainWindowState &state, const QDir &workingDir)
{
    // The caption names the box in a refusal; the register's entry is made again below.
    encodeText(state.txtList, MainWindowState::kListCaption);
    makeRegisteredList(workingDir, listNameIn(state), NewListFile(), RegisterFull::MakeUnregistered,
                       QStringLiteral("Pick it in the file list and load it instead."), [&] {
                           ApplyColors(state, kPlainWhite, kButtonFaceColor);
                           state.cmbAlias.clear();
                           state.cmbName.clear();
                           state.shownDetails.reset();
                           for (QString MainWindowState::*box : MainWindowState::kDetailBoxes)
                               (state.*box).clear();
                       });
}
