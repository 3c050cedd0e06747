#include "storage/listfile.h"

#include "storage/itemreader.h"
#include "storage/itemwriter.h"
#include "storage/safesave.h"

namespace {

// A new list's size; a list with texts grows from here.
constexpr qsizetype kEmptyListFileSize = 11272;

ListFile ReadItems(ItemReader &reader)
{
    ListFile list;
    list.WindowColor = reader.ReadNumber();
    list.LabelColor = reader.ReadNumber();
    for (NameRecord &record : list.Names) {
        record.Name = reader.ReadText();
        for (StoredText NameRecord::*detail : NameRecord::Details)
            record.*detail = reader.ReadText();
        for (StoredText &alias : record.Aliases)
            alias = reader.ReadText();
    }
    list.Keep(reader.TakeBytes());
    return list;
}

} // namespace

ListFile ReadListFile(const QDir &workingDir, const QString &fileName)
{
    ItemReader reader = ItemReader::Open(workingDir.filePath(fileName), fileName, kListFileItems);
    return ReadItems(reader);
}

ListFile ParseListFile(QByteArray bytes, const QString &shownName)
{
    ItemReader reader(std::move(bytes), shownName, kListFileItems);
    return ReadItems(reader);
}

QByteArray ListFileBytes(const ListFile &list)
{
    ItemWriter writer(kEmptyListFileSize);
    writer.WriteLine({list.WindowColor, list.LabelColor});
    for (const NameRecord &r : list.Names) {
        writer.WriteLine({r.Name, r.Nickname, r.Height, r.Weight, r.Phone, r.Email, r.Description, r.Location});
        for (StoredText alias : r.Aliases)
            writer.WriteLine({alias});
    }
    return writer.bytes();
}

void WriteListFile(const QDir &workingDir, const QString &fileName, const ListFile &list)
{
    SaveFileAtomically(workingDir.filePath(fileName), fileName, ListFileBytes(list));
}

ListFile NewListFile()
{
    ListFile list;
    list.WindowColor = kPlainWhite;
    list.LabelColor = kButtonFaceColor;
    return list;
}
