#include "storage/listregister.h"

#include "storage/itemreader.h"
#include "storage/itemwriter.h"
#include "storage/regularfile.h"
#include "storage/safesave.h"

namespace {

ListRegister ReadEntries(ItemReader &reader)
{
    ListRegister listRegister;
    for (StoredText &entry : listRegister.Entries)
        entry = reader.ReadText();
    listRegister.Keep(reader.TakeBytes());
    return listRegister;
}

} // namespace

ListRegister ReadRegister(const QDir &workingDir)
{
    const QString path = workingDir.filePath(kRegisterFileName);
    // A dangling link is not a missing register: reading it fails, so it is never written over.
    if (IsAbsent(path, kRegisterFileName))
        return ListRegister();
    ItemReader reader = ItemReader::Open(path, kRegisterFileName, kRegisterEntries);
    return ReadEntries(reader);
}

ListRegister ParseRegister(QByteArray bytes, const QString &shownName)
{
    ItemReader reader(std::move(bytes), shownName, kRegisterEntries);
    return ReadEntries(reader);
}

QByteArray RegisterBytes(const ListRegister &listRegister)
{
    ItemWriter writer(4 * kRegisterEntries);
    for (StoredText entry : listRegister.Entries)
        writer.WriteLine({entry});
    return writer.bytes();
}

void WriteRegister(const QDir &workingDir, const ListRegister &listRegister)
{
    SaveFileAtomically(workingDir.filePath(kRegisterFileName), kRegisterFileName, RegisterBytes(listRegister));
}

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
