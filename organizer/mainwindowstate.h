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
    QString txtNickname;
    QString txtHeight;
    QString txtWeight;
    QString txtPhone;
    QString txtEmail;
    QString txtDescription;
    QString txtLocation;
    ColorValue WindowColor = kPlainWhite;
    ColorValue LabelColor = kButtonFaceColor;

    // The detail boxes in the order of NameRecord::Details.
    static constexpr std::array<QString MainWindowState::*, kDetailCount> DetailBoxes = {
        &MainWindowState::txtNickname, &MainWindowState::txtHeight, &MainWindowState::txtWeight,
        &MainWindowState::txtPhone,    &MainWindowState::txtEmail,  &MainWindowState::txtDescription,
        &MainWindowState::txtLocation,
    };
};
