#pragma once

#include <QDir>
#include <QString>

#include "storage/listfile.h"
#include "storage/listname.h"

// What adding a mail's sender to a list did.
struct SenderPlacement
{
    enum class Kind
    {
        // A new name with the address, in a free slot.
        NewName,
        // The address added to the e-mail detail of the name that holds the sender's name.
        AddressAdded,
        // A name holds the address already: nothing changed.
        AlreadyThere,
    };
    Kind kind;
    // Numbered from 1.
    int slot = 0;
    QString name;
};

// Adds a sender to list, never doubling a name or an address: when a name's e-mail detail holds
// address (letters of either case), nothing changes; else a name named name (or, without one, named
// as the address) takes address after its other ones; else the first free slot takes the name and
// the address. name and address are as the list stores them (Windows-1252). Throws InputError when no
// slot is free.
SenderPlacement placeSender(ListFile &list, const QString &name, const QString &address, const ListFileName &listFile);

// placeSender on the list file listFile of workingDir, under the folder lock that the window's
// commands take, from the read to the write; the list is written unless it holds the address
// already.
SenderPlacement addSender(const QDir &workingDir, const ListFileName &listFile, const QString &name,
                          const QString &address);
