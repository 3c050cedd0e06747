#include "storage/listfile.h"

#include "storage/itemreader.h"
#include "storage/itemwriter.h"
#include "storage/safesave.h"

namespace {

// A new list's size; a list with texts grows from here.
constexpr qsizetype kEmptyListFileSize = 11272;

ListFile readItems(ItemReader &reader)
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
    list.keep(reader.takeBytes());
    return list;
}

} // namespace

ListFile ReadListFile(const QDir &workingDir, const QString &fileName)
{
    ItemReader reader = ItemReader::open(workingDir.filePath(fileName), fileName, kListFileItems);
    return readItems(reader);
}

ListFile parseListFile(QByteArray bytes, const QString &shownName)
{
    ItemReader reader(std::move(bytes), shownName, kListFileItems);
    return readItems(reader);
}

QByteArray listFileBytes(const ListFile &list)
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
    saveFileAtomically(workingDir.filePath(fileName), fileName, listFileBytes(list));
}

ListFile NewListFile()
{
    ListFile list;
    list.WindowColor = kPlainWhite;
    list.LabelColor = kButtonFaceColor;
    return list;
}
