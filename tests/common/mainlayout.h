#pragma once

#include <QRect>

// The main window's layout as the tests expect it, in twips. The window has a table of its own;
// this copy stays apart from it, so that a change to either shows as a failing test.

// The client area's place on the screen and its size.
inline constexpr QRect kMainClientArea(3090, 3210, 6105, 4785);

// A control of the client area: its name, its caption (labels and buttons), its place and the
// name it gives assistive technology.
struct MainControl
{
    const char *name;
    const char *caption;
    QRect twips;
    const char *accessibleName;
};

inline constexpr MainControl kMainControls[] = {
    {"lblName", "Name", {120, 120, 855, 255}, ""},
    {"cmbName", "", {1080, 120, 2535, 315}, "Name"},
    {"cmdAddName", "Add Name", {3720, 120, 1095, 255}, "Add Name"},
    {"cmdDeleteName", "Del Name", {4920, 120, 1095, 255}, "Del Name"},
    {"cmdAddAlias", "Add Alias", {3720, 480, 1095, 255}, "Add Alias"},
    {"cmdDeleteAlias", "Delete Alias", {4920, 480, 1095, 255}, "Delete Alias"},
    {"lblNickname", "Nickname", {120, 600, 855, 255}, ""},
    {"txtNickname", "", {1080, 600, 2535, 285}, "Nickname"},
    {"lblAlias", "Alias'", {3720, 840, 2295, 255}, ""},
    {"lblHeight", "Height", {120, 960, 615, 255}, ""},
    {"txtHeight", "", {840, 960, 855, 285}, "Height"},
    {"txtWeight", "", {2040, 960, 855, 285}, "Weight"},
    {"lblWeight", "Weight", {3000, 960, 615, 255}, ""},
    {"cmbAlias", "", {3720, 1080, 2295, 315}, "Alias'"},
    {"lblPhone", "Phone #", {120, 1320, 855, 255}, ""},
    {"txtPhone", "", {1080, 1320, 1335, 285}, "Phone #"},
    {"lblEmail", "Email", {120, 1680, 855, 255}, ""},
    {"txtEmail", "", {1080, 1680, 2535, 285}, "Email"},
    {"lblDescription", "Description", {120, 2040, 855, 255}, ""},
    {"txtDescription", "", {1080, 2040, 2535, 285}, "Description"},
    {"lblLocation", "Location", {120, 2400, 855, 255}, ""},
    {"txtLocation", "", {1080, 2400, 2535, 285}, "Location"},
    {"Line1", "", {0, 2760, 6120, 15}, ""},
    {"lblList", "List", {120, 3000, 735, 255}, ""},
    {"txtList", "", {960, 3000, 2655, 285}, "List"},
    {"File1", "", {3720, 3000, 2295, 1650}, "Lists"},
    {"cmdAddList", "Add List", {120, 3360, 1695, 255}, "Add List"},
    {"cmdLoadList", "Load List", {1920, 3360, 1695, 255}, "Load List"},
    {"Picture1", "", {840, 3720, 1935, 975}, "Logo"},
};

// The place of the control named name; an empty rectangle for a name the window does not have.
inline QRect mainControlTwips(const char *name)
{
    for (const MainControl &control : kMainControls) {
        if (qstrcmp(control.name, name) == 0)
            return control.twips;
    }
    return QRect();
}
