#pragma once

#include <QDir>
#include <QList>
#include <QString>

#include "search/searchlists.h"

// One address that a mail program's query finds: the address, the name it belongs to, the list
// and the slot.
struct QueryAnswer
{
    QString address;
    QString name;
    QString list;
    int slot = 0;
};

struct QueryAnswers
{
    QList<QueryAnswer> answers;
    // The lists the search could not read.
    QList<UnreadableList> passedOver;
};

// The e-mail addresses that text finds in the registered lists of workingDir, its accents and case
// folded and in part, in list and slot order: a name or an alias that holds the text gives every
// address of its name; an address alone that holds it gives only the addresses that do.
QueryAnswers queryAddresses(const QDir &workingDir, const QString &text);
