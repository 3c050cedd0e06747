#pragma once

#include <QWidget>

#include <chrono>
#include <functional>

// How long a command may take before the busy cursor shows.
inline constexpr std::chrono::milliseconds kBusyCursorAfter{150};

// Runs work, a list command or a search, on a thread of its own and returns when it has ended,
// rethrowing what it threw. Work that ends within kBusyCursorAfter shows nothing; past that the
// busy cursor shows and the windows go on repainting (and drawing what work posts to them) until
// it ends, while the user's input waits and window, which work belongs to, cannot be closed.
void runLongWork(QWidget *window, const std::function<void()> &work);
