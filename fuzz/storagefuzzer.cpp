// libFuzzer target for everything that reads the files: the item reader, the list file reader
// and the register reader. A StorageError is the right answer to bad input; a crash, a sanitizer
// report or a broken round trip is a finding and aborts.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "storage/fuzzaccess.h"
#include "storage/itemreader.h"
#include "storage/itemwriter.h"
#include "storage/listfile.h"
#include "storage/listlayout.h"
#include "storage/listregister.h"
#include "storage/storageerror.h"

namespace {

const QString kShownName = QStringLiteral("fuzz input");

[[noreturn]] void finding(const char *what)
{
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

struct ReadItem
{
    bool number = false;
    ColorValue value = 0;
    StoredText view;
    QByteArray copy;
};

// Item k is read with ReadNumber when bit k % 64 of kinds is set, else with ReadText.
bool isNumber(quint64 kinds, std::size_t k)
{
    return (kinds >> (k % 64)) & 1;
}

std::vector<ReadItem> readUntilError(ItemReader &reader, quint64 kinds, qsizetype size)
{
    std::vector<ReadItem> items;
    try {
        // Every item takes at least two bytes with its delimiter, so the end must come.
        while (qsizetype(items.size()) <= size / 2) {
            ReadItem item;
            item.number = isNumber(kinds, items.size());
            if (item.number) {
                item.value = reader.ReadNumber();
            } else {
                item.view = reader.ReadText();
                item.copy = item.view.toByteArray();
            }
            items.push_back(std::move(item));
        }
    } catch (const StorageError &) {
        return items;
    }
    finding("the item reader read more items than the input can hold");
}

// Texts are views into the reader's bytes, which it unescapes in place: later reads must leave
// the texts already handed out alone, and whatever was read must write and read back the same.
void checkItemReader(const QByteArray &bytes, quint64 kinds)
{
    ItemReader reader(bytes, kShownName, 0);
    const std::vector<ReadItem> items = readUntilError(reader, kinds, bytes.size());
    ItemWriter writer;
    for (const ReadItem &item : items) {
        if (!item.number && item.view != QByteArrayView(item.copy))
            finding("a later read changed a text that was already read");
        if (item.number)
            writer.WriteLine({item.value});
        else
            writer.WriteLine({item.view});
    }

    ItemReader again(writer.bytes(), kShownName, 0);
    try {
        for (const ReadItem &item : items) {
            if (item.number ? again.ReadNumber() != item.value : again.ReadText() != QByteArrayView(item.copy))
                finding("written items read back to other values");
        }
    } catch (const StorageError &) {
        finding("written items do not read back");
    }
    try {
        again.ReadText();
    } catch (const StorageError &) {
        return;
    }
    finding("written items read back with an item more");
}

// What a walk over a list file meets: the colours, the texts up to where it stopped, and why.
struct Walked
{
    std::vector<qint64> colors;
    std::vector<QByteArray> texts;
    QString error;

    bool operator==(const Walked &) const = default;
};

// The walk that reads a list, which takes texts in batches, must meet what reading every item by
// itself meets, up to the same error.
void checkListWalk(const QByteArray &bytes)
{
    Walked walked;
    try {
        ItemReader reader(bytes, kShownName, kListFileItems);
        struct Collector
        {
            Walked &walked;
            void colors(ColorValue window, ColorValue label) { walked.colors = {window, label}; }
            void slot(int, const SlotTexts &slot)
            {
                const int read = std::min(slot.itemsRead(), kSlotItems);
                for (int i = 0; i < read; ++i)
                    walked.texts.push_back(slot.item(i).toByteArray());
            }
        };
        walkListFile(reader, Collector{walked});
    } catch (const StorageError &error) {
        walked.error = error.message();
    }

    Walked oneByOne;
    try {
        ItemReader reader(bytes, kShownName, kListFileItems);
        const ColorValue window = reader.ReadNumber();
        const ColorValue label = reader.ReadNumber();
        oneByOne.colors = {window, label};
        for (int i = 2; i < kListFileItems; ++i)
            oneByOne.texts.push_back(reader.ReadText().toByteArray());
    } catch (const StorageError &error) {
        oneByOne.error = error.message();
    }
    if (walked != oneByOne)
        finding("the walk over a list file meets other texts than reading item by item");
}

// Whatever parses is written, parsed again and written again: both writes must agree.
template <typename Parse, typename Write>
void checkRoundTrip(const QByteArray &bytes, Parse parse, Write write)
{
    QByteArray first;
    try {
        first = write(parse(bytes, kShownName));
    } catch (const StorageError &) {
        return;
    }
    QByteArray second;
    try {
        second = write(parse(first, kShownName));
    } catch (const StorageError &) {
        finding("a written file does not read back");
    }
    if (first != second)
        finding("a file read back from its own bytes writes other bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkRoundTrip(bytes, parseListFile, listFileBytes);
    checkRoundTrip(bytes, parseRegister, registerBytes);
    checkListWalk(bytes);

    // The last eight bytes, when there are that many, choose the kinds of the items read.
    quint64 kinds = 0;
    qsizetype content = bytes.size();
    if (content >= qsizetype(sizeof kinds)) {
        content -= sizeof kinds;
        std::memcpy(&kinds, bytes.constData() + content, sizeof kinds);
    }
    checkItemReader(bytes.left(content), kinds);
    return 0;
}
