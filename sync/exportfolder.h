#pragma once

#include <QDir>
#include <QString>

#include "storage/listname.h"

// Whether export --vdir may write the cards of list into vdir. A folder that a sync keeps in step
// is not for it: its cards are the phone's and the sync's, and an export beside them would make
// every contact twice and overwrite what the phone added to a card. Throws InputError, saying to use
// sync, when a sync status in workingDir names vdir, or when vdir holds a card that no export of
// list wrote as it is (another UID, or properties that export does not write).
void refuseFolderOfASync(const QDir &workingDir, const ListName &list, const QDir &vdir);
