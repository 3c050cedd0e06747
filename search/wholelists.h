#pragma once

#include <QString>

#include <ctime>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

#include "storage/colorvalue.h"
#include "storage/filebuffer.h"
#include "storage/filestamp.h"
#include "storage/listlayout.h"

// Lists that a search found whole, held by the process so that searching them again reads nothing
// but their status. A list is known by its file's device, inode, size, time of last writing and
// time of last change, all to the nanosecond, and only while its name still leads to a file with
// that key. Any program that writes the file, renames another over it or forces its time of
// writing back (utimensat) sets its time of change to the clock, which nothing but setting the
// clock itself moves back; so a file with the same key holds the same bytes, provided its times
// were taken from a clock that has moved on since. That is why a list is held only when both its
// times were more than a second old before it was read: a file system stamps with a clock that
// lags the one read here by a tick at most, so a later change can never carry the stamp of the
// version held; nor is a list whose times have no fraction of a second, as a file system that
// stamps whole seconds or coarser writes them (see wholelists.cpp). A list that is damaged or cut short is never held.
// The key is taken before the list is read, and a list is served only while its file's present key is the same: a list
// that changed while it was read is held under a key its file no longer has, and is never served.
//
// The first search of a process holds nothing and asks for no status: a process that searches once
// (the companion) reads every list into the same reused memory, as without the cache.

// A whole list's texts as the walk over it gave them, and the bytes they point into.
struct WholeList
{
    FileBuffer bytes;
    ColorValue windowColor = 0;
    ColorValue labelColor = 0;
    std::vector<SlotTexts> slotTexts;

    // Hands the list to visitor as walkListFile would.
    template <typename Visitor>
    void visit(Visitor &&visitor) const
    {
        visitor.colors(windowColor, labelColor);
        for (std::size_t index = 0; index < slotTexts.size(); ++index)
            visitor.slot(int(index), slotTexts[index]);
    }
};

// What the process holds of the list file at path as it stands now.
struct WholeListLookup
{
    // The list, when it is held under the file's present key.
    std::shared_ptr<const WholeList> held;
    // Else the file's key, when it is a regular file old enough to be held.
    std::optional<FileStamp> key;
};

// To be called once by every search: false for the first one of the process (or since
// forgetWholeLists), which is to hold nothing.
bool beginSearch();

WholeListLookup lookUpWholeList(const QString &path);

// To be called when a walk over the file at path ended without damage, with the key that
// lookUpWholeList gave before the file was read. list is held when it fits the bound.
void rememberWholeList(const QString &path, const FileStamp &key, WholeList list);

// Lets go of every list held: the process then searches as when it started.
void forgetWholeLists();

// How many lists are held, for tests.
int wholeListsHeld();
