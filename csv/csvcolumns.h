#pragma once

#include <QString>

// What a column of a contacts CSV file holds. The file's header row names the columns; besides
// the columns that export writes, those of the common address books' exports are known: Google
// Contacts ("Given Name", "E-mail 1 - Value", "Phone 1 - Type", ...), Outlook ("First Name",
// "Mobile Phone", "E-mail Address", "Business Street", ...) and Thunderbird ("Display Name",
// "Primary Email", "Mobile Number", ...); and any other title by its words, in the languages of
// these exports ("Telefon privat", "Email Home", "Phone : mobile").
struct CsvColumn
{
    enum class Role
    {
        Unknown,
        Slot,
        Name,
        // A detail in the order of NameRecord::kDetails; the phone and e-mail take the values of
        // every column of theirs, each as one more value of the detail.
        Detail,
        Alias,
        // Used for the name when no column holds it whole.
        NamePart,
        Organization,
        // Says the kind of the value in the column of the same group.
        ValueKind,
        // One part of a postal address; the first address that has any part goes in the location.
        AddressPart,
    };

    Role role = Role::Unknown;
    // The detail, the alias slot (from 1), or where a name part or an address part stands in the
    // text made of them.
    int index = 0;
    // Phones, e-mails and addresses that belong together ("Phone 2 - Type" and "Phone 2 - Value",
    // Outlook's "Home Street" and "Home City").
    QString group{};
    // The kind that the column's values have ("cell" for "Mobile Phone"), when the title says it.
    QString kind{};
};

CsvColumn csvColumn(const QString &title);
