#pragma once

#include <algorithm>
#include <array>
#include <span>

#include "storage/itemreader.h"
#include "storage/listfile.h"

// One name slot's texts as a walk over a list file meets them; they point into the reader's bytes.
class SlotTexts
{
public:
    StoredText name() const { return m_texts[0]; }
    // The slot's items in their stored order (the name, the details, the aliases), the first
    // itemsRead() of them read. Only the fuzz target uses these two, to check the walk against
    // reading item by item; the readers use name, detail and aliases.
    StoredText item(int index) const { return m_texts[std::size_t(index)]; }
    int itemsRead() const { return m_read; }
    StoredText detail(int index) const { return m_texts[std::size_t(index) + 1]; }
    // Whether the record line, the name and every detail, was read; only the last slot of a walk
    // that fails can be cut short.
    bool recordLineRead() const { return m_read >= kRecordLineItems; }
    // The aliases read, alias 1 first: all of them but in the slot where a walk fails.
    std::span<const StoredText> aliases() const
    {
        return std::span<const StoredText>(m_texts).subspan(kRecordLineItems,
                                                            std::size_t(std::max(0, m_read - kRecordLineItems)));
    }

private:
    template <typename Visitor>
    friend void walkListFile(ItemReader &reader, Visitor &&visitor);

    std::array<StoredText, kSlotItems> m_texts;
    int m_read = 0;
};

// Reads a list file from reader in its stored order, the colour line first, then every slot:
//   visitor.colors(windowColor, labelColor);
//   visitor.slot(slotIndex, const SlotTexts &)   for slot indexes 0 to kNameSlots - 1.
// When the file ends early or is damaged, the slot in hand goes to the visitor with what was read
// of it, and then the StorageError is thrown.
template <typename Visitor>
void walkListFile(ItemReader &reader, Visitor &&visitor)
{
    const ColorValue windowColor = reader.ReadNumber();
    const ColorValue labelColor = reader.ReadNumber();
    visitor.colors(windowColor, labelColor);
    SlotTexts slot;
    for (int index = 0; index < kNameSlots; ++index) {
        slot.m_read = 0;
        try {
            reader.readTextBatch(slot.m_texts.data(), kSlotItems, slot.m_read);
        } catch (...) {
            visitor.slot(index, slot);
            throw;
        }
        visitor.slot(index, slot);
    }
}
