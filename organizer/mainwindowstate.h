#pragma once

#include <QString>
#include <QStringList>

#include <array>

#include "storage/colorvalue.h"
#include "storage/listfile.h"

// An editable combo box: its text, and its items in the order they were appended, never sorted.
struct ComboBoxState
{
    QString text;
    QStringList items;

    void clear()
    {
        items.clear();
        text.clear();
    }
    void append(const QString &item) { items.append(item); }
};

// The values of the main window's controls, each member named after its control; the two
// colours are the back colours of the window and of its ten labels.
struct MainWindowState
{
    QString txtList;
    QString File1;
    ComboBoxState cmbName;
    ComboBoxState cmbAlias;
#define QUORVANE_DETAIL_BOX(field, caption) QString txt##field;
    QUORVANE_DETAILS(QUORVANE_DETAIL_BOX)
#undef QUORVANE_DETAIL_BOX
    ColorValue WindowColor = kPlainWhite;
    ColorValue LabelColor = kButtonFaceColor;

    // The detail boxes in the order of NameRecord::kDetails, and the names of their controls.
#define QUORVANE_DETAIL_BOX_MEMBER(field, caption) &MainWindowState::txt##field,
    static constexpr std::array<QString MainWindowState::*, kDetailCount> kDetailBoxes = {
        QUORVANE_DETAILS(QUORVANE_DETAIL_BOX_MEMBER)};
#undef QUORVANE_DETAIL_BOX_MEMBER
#define QUORVANE_DETAIL_BOX_NAME(field, caption) "txt" #field,
    static constexpr std::array<const char *, kDetailCount> kDetailBoxNames = {
        QUORVANE_DETAILS(QUORVANE_DETAIL_BOX_NAME)};
#undef QUORVANE_DETAIL_BOX_NAME
    // The captions of the other boxes whose texts are stored, as messages name them; the detail
    // boxes are named by kDetailCaptions.
    static constexpr char16_t kNameCaption[] = u"Name";
    static constexpr char16_t kAliasCaption[] = u"Alias'";
    static constexpr char16_t kListCaption[] = u"List";
};

// txtList as the list commands take it: the name of the file that they open, or for Add List the
// bare name of the list that it makes.
inline ListFileName listFileIn(const MainWindowState &state)
{
    return ListFileName(state.txtList);
}
inline ListName listNameIn(const MainWindowState &state)
{
    return ListName(state.txtList);
}
