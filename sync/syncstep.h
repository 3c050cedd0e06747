#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <ctime>
#include <optional>
#include <sys/stat.h>

#include "storage/filestamp.h"

// What a sync left a list and its vdir as, kept so that the next sync can pass the list over
// without reading its cards, nor the list, nor more of the status than its bytes.
//
// The rule. A sync that leaves the list and its vdir as its status says, with nothing left as it
// is (and no dry run), notes the step in the status's vdir line, after the path: the stamps of the
// list file and of every card file as it leaves them, and a seal over the status's other bytes and
// the step. The next sync passes the list over, doing and printing exactly what a sync that finds
// everything in step does (nothing), only when, under the folder's lock:
// - the status has a step whose seal fits its bytes: a status rewritten by anyone or anything
//   else, in part or whole, at any size and time, does not fit, nor does a status of an older form
//   (they have no step);
// - no status in the making (syncPendingFileName) stands beside it;
// - the list file has the stamp of the step: its device, inode, size, and its times of last
//   writing and of last change to the nanosecond;
// - the vdir is the step's, and its card files (as CardFolder::cards names them) are the step's,
//   no more and no fewer, each a regular file with the stamp of the step, looked at with one
//   fstatat each.
// Any program that writes a file, in place or by another file put in its place, gives it a new
// time of change, taken from the system's coarse clock, which no program can set back. That clock
// moves in ticks of a few milliseconds, so two writes within one tick may get one time: the line
// therefore holds only stamps whose time of change was before the coarse clock's time when the
// sync looked at them (settled: the tick is over), so that any later write has a later time. A
// sync that has just written files waits for the next tick (a millisecond at a time, a few at
// most) before it looks; a file system that keeps times in whole seconds (no fraction, as FAT or
// some network mounts show) is never recorded. The key compares the inode too: a file put in the
// place of another is told apart even where a program gave it the same size and time of writing
// within the same tick.
//
// The step is noted with a status that changed, and once into a status without one (of an earlier
// version); a sync that finds a list in step but its step out of date (the list's file touched,
// say) still writes nothing, and does its whole work until the list next changes.

// Whether the stamp's time of change is before coarseNow, a time of CLOCK_REALTIME_COARSE, and has
// a fraction of a second.
bool settled(const FileStamp &stamp, const struct timespec &coarseNow);

// The status's bytes without their step, as syncStatusBytes writes them.
QByteArray statusWithoutStep(QByteArrayView status);

// A card file's name, as the system spells it, and its stamp.
struct StampedCard
{
    QByteArray name;
    FileStamp stamp;
};

// The status's bytes with the step of list, vdir (an absolute path) and cards; as they are when
// they have no vdir line, or a step already.
QByteArray statusWithStep(QByteArrayView status, const FileStamp &list, const QString &vdir, QList<StampedCard> cards);

// The card files of the vdir open as folder, with their stamps; std::nullopt when it cannot be
// listed. What CardFolder::cards leaves out is left out; links are given with an empty name, which
// no card has.
std::optional<QList<StampedCard>> stampedCards(int folder);

// Whether the list whose file is listPath, with the status's bytes and the vdir at vdir (an
// absolute path), is in step as its status's step line says, by the rule above. pendingPath is the
// status in the making.
bool passesOver(QByteArrayView status, const QString &listPath, const QString &pendingPath, const QString &vdir);
