#pragma once

#include <iterator>
#include <string_view>

// The seven details of a name: the one table from which the fields of NameRecord, the boxes of
// MainWindowState and of the main window, the record line of a list file and its item count follow.
// Each entry is X(field, caption): the field's name (its box is "txt" followed by it) and the
// caption of its label and box. The order is the order in which a record line stores them after the
// name, and the order of the boxes in the tab order.
#define QUORVANE_DETAILS(X)                                                                                            \
    X(Nickname, "Nickname")                                                                                            \
    X(Height, "Height")                                                                                                \
    X(Weight, "Weight")                                                                                                \
    X(Phone, "Phone #")                                                                                                \
    X(Email, "Email")                                                                                                  \
    X(Description, "Description")                                                                                      \
    X(Location, "Location")

// Each detail's caption, in the order of the table.
#define QUORVANE_DETAIL_CAPTION(field, caption) caption,
inline constexpr const char *kDetailCaptions[] = {QUORVANE_DETAILS(QUORVANE_DETAIL_CAPTION)};
#undef QUORVANE_DETAIL_CAPTION
inline constexpr int kDetailCount = int(std::size(kDetailCaptions));

// Each detail's field name ("Nickname", "Phone"), in the order of the table.
#define QUORVANE_DETAIL_FIELD_NAME(field, caption) #field,
inline constexpr const char *kDetailFieldNames[] = {QUORVANE_DETAILS(QUORVANE_DETAIL_FIELD_NAME)};
#undef QUORVANE_DETAIL_FIELD_NAME

// A detail's place in the order of the table, by its field name ("Phone").
constexpr int detailIndex(std::string_view field)
{
    for (int i = 0; i < kDetailCount; ++i) {
        if (field == kDetailFieldNames[i])
            return i;
    }
    return -1;
}
inline constexpr int kPhoneDetail = detailIndex("Phone");
inline constexpr int kEmailDetail = detailIndex("Email");
inline constexpr int kDescriptionDetail = detailIndex("Description");
inline constexpr int kLocationDetail = detailIndex("Location");
