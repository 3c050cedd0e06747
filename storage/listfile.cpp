/*
 * Turns the bytes of a list file into a ListFile and back. On reading, walkListFile drives a small
 * visitor that fills the slots with texts pointing into the reader's bytes, which the list then
 * takes over. On writing, writeItems puts the items down in the same order. A list read from disk
 * also carries its file's identity, which WriteListFile hands to the save.
 */
#include "storage/listfile.h"

#include "storage/itemwriter.h"
#include "storage/listlayout.h"
#include "storage/parsebytes.h"
#include "storage/safesave.h"

namespace {

// A new list's size; a list with texts grows from here.
constexpr qsizetype kEmptyListFileSize = 11272;

ListFile readItems(ItemReader &reader)
{
    ListFile list;
    struct Filler
    {
        ListFile &list;
        void colors(ColorValue window, ColorValue label)
        {
            list.WindowColor = window;
            list.LabelColor = label;
        }
        void slot(int index, const SlotTexts &texts)
        {
            NameRecord &record = list.Names[std::size_t(index)];
            record.Name = texts.name();
            for (int i = 0; i < kDetailCount; ++i)
                record.*NameRecord::kDetails[std::size_t(i)] = texts.detail(i);
            // A complete slot fills the whole array. One cut short gives fewer aliases, but then
            // walkListFile rethrows and the half-filled list is never returned.
            std::copy(texts.aliases().begin(), texts.aliases().end(), record.Aliases.begin());
        }
    };
    walkListFile(reader, Filler{list});
    // Without this the texts would dangle once the caller's reader is destroyed.
    list.holdBytes(reader.takeBytes());
    return list;
}

ItemWriter writeItems(const ListFile &list)
{
    // The size the bytes take unless a text holds a quote: one block, never moved.
    qsizetype textBytes = 0;
    for (const NameRecord &r : list.Names) {
        textBytes += r.Name.size();
        for (StoredText NameRecord::*detail : NameRecord::kDetails)
            textBytes += (r.*detail).size();
        for (StoredText alias : r.Aliases)
            textBytes += alias.size();
    }
    ItemWriter writer(kEmptyListFileSize + textBytes);
    writer.WriteLine({list.WindowColor, list.LabelColor});
    for (const NameRecord &r : list.Names) {
        std::array<Item, kRecordLineItems> recordLine;
        recordLine[0] = r.Name;
        // Detail i becomes item i + 1, behind the name, where SlotTexts::detail looks for it on
        // reading.
        for (int i = 0; i < kDetailCount; ++i)
            recordLine[std::size_t(i) + 1] = r.*NameRecord::kDetails[std::size_t(i)];
        writer.WriteLine(recordLine);
        // Free alias slots are written too, as "", because a text is told apart by its position
        // alone.
        writer.writeLinePerText(r.Aliases);
    }
    return writer;
}

} // namespace

ListFile ReadListFile(const QDir &workingDir, const ListFileName &fileName)
{
    FileIdentity readFrom;
    ItemReader reader =
        ItemReader::open(workingDir.filePath(fileName.text()), fileName.text(), kListFileItems, &readFrom);
    ListFile list = readItems(reader);
    list.setReadFrom(readFrom);
    return list;
}

ListFile parseListFile(QByteArrayView bytes, const QString &shownName)
{
    ItemReader reader(bytes, shownName, kListFileItems);
    return readItems(reader);
}

QByteArray listFileBytes(const ListFile &list)
{
    return writeItems(list).bytes();
}

void WriteListFile(const QDir &workingDir, const ListFileName &fileName, const ListFile &list)
{
    // The view points into a temporary writer, which lives until the whole call has ended.
    saveFileAtomically(workingDir.filePath(fileName.text()), fileName.text(), writeItems(list).view(),
                       {list.readFrom(), Replacing::kKeepVersion});
}

ListFile NewListFile()
{
    ListFile list;
    list.WindowColor = kPlainWhite;
    list.LabelColor = kButtonFaceColor;
    return list;
}
