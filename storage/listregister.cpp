/*
 * Loads and saves the register as a fixed run of texts, one a line, and enters a new list's name
 * in it. A missing register reads as an empty one, so the first save creates the file.
 */
#include "storage/listregister.h"

#include "storage/fuzzaccess.h"
#include "storage/itemreader.h"
#include "storage/itemwriter.h"
#include "storage/regularfile.h"
#include "storage/safesave.h"

namespace {

ListRegister readEntries(ItemReader &reader)
{
    ListRegister listRegister;
    for (StoredText &entry : listRegister.Entries)
        entry = reader.ReadText();
    // Entries are views into these bytes, which would otherwise go with the reader.
    listRegister.keep(reader.takeBytes());
    return listRegister;
}

} // namespace

ListRegister ReadRegister(const QDir &workingDir)
{
    const QString path = workingDir.filePath(kRegisterFileName);
    // A dangling link is not a missing register: reading it fails, so it is never written over.
    if (isAbsent(path, kRegisterFileName))
        return ListRegister();
    ItemReader reader = ItemReader::open(path, kRegisterFileName, kRegisterEntries);
    return readEntries(reader);
}

ListRegister parseRegister(QByteArrayView bytes, const QString &shownName)
{
    ItemReader reader(bytes, shownName, kRegisterEntries);
    return readEntries(reader);
}

QByteArray registerBytes(const ListRegister &listRegister)
{
    // An empty entry takes 4 bytes, two quotes and CR LF; the writer grows for names.
    ItemWriter writer(qsizetype(4) * kRegisterEntries);
    for (StoredText entry : listRegister.Entries)
        writer.WriteLine({entry});
    return writer.bytes();
}

void WriteRegister(const QDir &workingDir, const ListRegister &listRegister)
{
    saveFileAtomically(workingDir.filePath(kRegisterFileName), kRegisterFileName, registerBytes(listRegister));
}

// The name goes into the first empty entry. No lock is taken here, so the caller must hold
// FolderLock exclusively around the whole call. The name's bytes need only last until it returns.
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
