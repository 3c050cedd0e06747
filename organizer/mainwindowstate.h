#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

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

// What the seven detail boxes were last filled from, or saved into: the list file (the text of
// txtList then) and the name (the text of cmbName then), and for every name slot that bore the name,
// its index and a digest of each of its details as stored. Save compares it with the file, so that
// details another program stored since then are not overwritten with boxes that never showed them.
struct ShownDetails
{
    struct Bearer
    {
        int slot = 0;
        std::array<QByteArray, kDetailCount> digests;
        bool operator==(const Bearer &) const = default;
    };
    QString list;
    QString name;
    std::vector<Bearer> bearers;
    bool operator==(const ShownDetails &) const = default;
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
    // No control: what the window remembers beside them, kept by the commands that fill the detail
    // boxes from the file or store them; none before any has run.
    std::optional<ShownDetails> shownDetails;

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
