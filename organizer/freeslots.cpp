/*
 * Notes once which name slots are taken; later changes to the list do not show here, so several
 * placings must report theirs through take().
 */
#include "organizer/freeslots.h"

FreeSlots::FreeSlots(const ListFile &list)
{
    for (std::size_t s = 0; s < m_taken.size(); ++s)
        m_taken[s] = !list.Names[s].Name.isEmpty();
}

int FreeSlots::first() const
{
    for (int slot = 1; slot <= kNameSlots; ++slot) {
        if (isFree(slot))
            return slot;
    }
    return 0;
}

bool FreeSlots::isFree(int slot) const
{
    return slot >= 1 && slot <= kNameSlots && !m_taken[std::size_t(slot - 1)];
}

void FreeSlots::take(int slot)
{
    // Needs a slot from 1 to kNameSlots, not first()'s 0.
    m_taken[std::size_t(slot - 1)] = true;
}

int firstFreeSlot(const ListFile &list)
{
    return FreeSlots(list).first();
}
