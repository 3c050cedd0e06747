#pragma once

#include "organizer/mainwindowstate.h"

// Steps shared by the list commands, over one name slot, beside ApplyColors, FillNameBox and
// FillAliasBox (organizer/listoperations.h), which are defined with them.

void showDetails(MainWindowState &state, const NameRecord &record);
void appendAliases(ComboBoxState &box, const NameRecord &record);
