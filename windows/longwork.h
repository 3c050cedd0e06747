#pragma once

#include <QWidget>

#include <chrono>
#include <functional>

// How long a command may take before the busy cursor shows.
inline constexpr std::chrono::milliseconds kBusyCursorAfter{150};

// Runs work, a list command or a search, on a thread apart from the windows', so that a slow disk
// never freezes them, and returns when work has ended. Each window has one such thread, made by its
// first command and ended when the window is discarded, so that every later command finds the
// memory its reading left there. The contract:
//
// - The worker touches only what work captured: the caller's own copies (a MainWindowState, the
//   texts sought), the working folder's path and the files in it. It never touches a widget or
//   any other object of the window's thread; to show something while it runs, it posts a call to
//   that thread (QMetaObject::invokeMethod with Qt::QueuedConnection), as the search does for each
//   hit.
// - Meanwhile the window's thread waits. Work that ends within kBusyCursorAfter shows nothing;
//   past that the busy cursor shows and the windows go on repainting and running the calls work
//   posts, while the user's input waits until work has ended and window, which work belongs to,
//   cannot be closed. Nothing else runs a command in that time.
// - Results come back in what work captured by reference, to be read once this returns; what work
//   throws is rethrown here, on the window's thread, where the caller shows a StorageError.
void runOnWorkerThread(QWidget *window, const std::function<void()> &work);
