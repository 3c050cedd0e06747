#pragma once

#include <QString>

// text with each character that Windows-1252 cannot hold replaced: by the letters it is made of
// without their marks where those are Windows-1252 ("Ł" → "L", "ő" → "o", "ǆ" → "dž"), else by
// "?" ("山" → "?").
QString closeWindows1252Text(const QString &text);
