#pragma once

#include <QRect>
#include <QWidget>

// Puts window's client area at clientArea, given from the top-left corner of the screen the
// window opens on, and then moves the window, never resizing it, as little as needed for all of
// it, frame included, to lie inside that screen's available area. Where it is larger than that
// area, its top-left corner stays inside, so that the title bar can still be reached. The frame
// the desktop draws is known only once the window is shown: until then the last frame the desktop
// gave a window of the program stands in for it, and the window is checked once more when framed.
void placeOnScreen(QWidget *window, QRect clientArea);
