#pragma once

#include <QString>

// A text on one line of tab-separated output: backslash, tab, CR and LF written as \\, \t, \r, \n,
// every other control character as \xHH, so that no text can drive a terminal.
QString oneLine(const QString &text);

// A line as it reaches a terminal: every control character that a file's text may bring along
// (ESC, NUL, a line break that would forge a line of output) written as oneLine writes it, so that
// a message naming a file's text cannot drive the terminal either; tabs stay where keepTabs says,
// as they part the fields of a line. Invocation::print and warn, and every error, go through it.
QString withoutControls(const QString &line, bool keepTabs);
