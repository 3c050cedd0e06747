#pragma once

#include <QWidget>

// The windows' layouts are fixed in pixels and were drawn for a small dialog font. Gives window the
// desktop's font, made smaller in half points where needed until every caption of its labels and
// buttons fits its control (never below 6 points). Call once the controls stand at their places.
void fitFontToCaptions(QWidget *window);
