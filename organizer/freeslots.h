#pragma once

#include <array>

#include "storage/listfile.h"

// The one rule for where a new name goes, which Add Name, import and the sync follow: the lowest
// free name slot, a slot being free while its name is empty. One that still holds details or
// aliases is free all the same; what becomes of them is the placing's.
class FreeSlots
{
public:
    explicit FreeSlots(const ListFile &list);

    // The lowest free slot, numbered from 1, or 0 when every slot bears a name.
    int first() const;
    bool isFree(int slot) const;
    // A slot that one placing of several takes before its name is stored, so that the next one
    // passes over it.
    void take(int slot);

private:
    std::array<bool, kNameSlots> m_taken{};
};

// FreeSlots(list).first(): the slot a new name goes into, 0 when the list is full.
int firstFreeSlot(const ListFile &list);
