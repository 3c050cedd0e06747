/*
 * Puts a list already read into the window state: its colours, its names, and the aliases of the
 * name in the name box.
 */
#include "organizer/listoperations.h"
#include "organizer/slotaccess.h"

#include "storage/windows1252.h"

void ApplyColors(MainWindowState &state, ColorValue windowColor, ColorValue labelColor)
{
    state.WindowColor = windowColor;
    state.LabelColor = labelColor;
}

void FillNameBox(MainWindowState &state, const ListFile &list)
{
    state.cmbName.Clear();
    for (const NameRecord &record : list.Names) {
        if (!record.Name.isEmpty())
            state.cmbName.Append(DecodeText(record.Name));
    }
}

void FillAliasBox(MainWindowState &state, const ListFile &list)
{
    state.cmbAlias.Clear();
    const SoughtText name = Sought(state.cmbName.text);
    // Slots that share the name all add their aliases, in slot order.
    for (const NameRecord &record : list.Names) {
        if (Matches(record.Name, name))
            AppendAliases(state.cmbAlias, record);
    }
}
