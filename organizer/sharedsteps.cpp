/*
 * Fills the window state from a list or from one of its slots, decoding stored texts on the way.
 * FillAliasBox picks slots by the text in the name box, so that text must be set first.
 */
#include "organizer/sharedsteps.h"

#include "organizer/listoperations.h"
#include "organizer/soughttext.h"
#include "storage/windows1252.h"

void ApplyColors(MainWindowState &state, ColorValue windowColor, ColorValue labelColor)
{
    state.WindowColor = windowColor;
    state.LabelColor = labelColor;
}

void FillNameBox(MainWindowState &state, const ListFile &list)
{
    // This drops the typed text too, so a caller that still needs it must take it beforehand.
    state.cmbName.clear();
    for (const NameRecord &record : list.Names) {
        if (!record.Name.isEmpty())
            state.cmbName.append(decodeText(record.Name));
    }
}

void FillAliasBox(MainWindowState &state, const ListFile &list)
{
    state.cmbAlias.clear();
    const SoughtText name = sought(state.cmbName.text);
    for (const NameRecord &record : list.Names) {
        if (matches(record.Name, name))
            appendAliases(state.cmbAlias, record);
    }
}

void showDetails(MainWindowState &state, const NameRecord &record)
{
    // Both arrays follow the same order, so index i is the same detail on either side.
    for (int i = 0; i < kDetailCount; ++i)
        state.*MainWindowState::kDetailBoxes[i] = decodeText(record.*NameRecord::kDetails[i]);
}

void appendAliases(ComboBoxState &box, const NameRecord &record)
{
    for (StoredText alias : record.Aliases) {
        if (!alias.isEmpty())
            box.append(decodeText(alias));
    }
}
