#pragma once

#include <QWidget>

// The windows' layouts are fixed in pixels and were drawn for a small dialog font. Every window
// shows one font, the program's: the desktop's default family at the largest size, in half points
// from the desktop's own size down to no less than 7 points, at which every caption of the labels
// and buttons of every window fits its control.

// Gives window the program's font. The first window to ask is measured itself, with its controls
// as made: it is to have every caption of its class by then.
void useProgramFont(QWidget *window);

// True while windows are made only to measure their captions: a window may then leave out
// controls that show no caption.
bool measuringCaptions();
