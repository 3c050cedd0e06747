#pragma once

#include <QString>

#include <array>

#include "search/foldcore.h"
#include "storage/storedtext.h"

// A text as a person compares it who ignores case and accents: its canonical decomposition with the
// combining marks dropped, case-folded ("José" and "JOSE" both fold to "jose").
QString foldedText(QStringView text);
// The same for a stored text, byte by byte: every Windows-1252 character folds on its own, so a
// table of the 256 folds spares decomposing each stored text anew.
QString foldedText(StoredText text);

// Finds a text in stored texts, case and accents ignored, as foldedText compares. The sought text is
// folded once; a stored text is compared byte by byte through the folds of its characters, without
// being folded into a text of its own, as a mail program runs a lookup on every key.
class FoldedFinder
{
public:
    explicit FoldedFinder(QStringView sought);

    bool isIn(StoredText stored) const { return m_finder.isIn(viewOf(stored)); }
    bool isWhole(StoredText stored) const { return m_finder.isWhole(viewOf(stored)); }

private:
    ByteFoldFinder m_finder;
};

// A phone number as its digits say it, whatever its spaces, dashes, dots, slashes and brackets.
struct PhoneDigits
{
    // Without the leading + or 00 of an international number, or the leading 0 of a national one.
    QString digits;
    // Written with its country code (+41, 0041), not as dialled within the country (044).
    bool international = false;
};

// The number that text writes, or empty digits when text holds anything but digits and the marks
// numbers are written with, or fewer than three digits.
PhoneDigits phoneDigits(QStringView text);

// Whether the number stored holds the number sought: a part of it, or the whole of a national
// number that an international one ends with, either way round (+41 44 555 01 03 holds 044 555 01
// 03 and 555 01, and 044 555 01 03 holds +41 44 555 01 03).
bool phoneHolds(const PhoneDigits &stored, const PhoneDigits &sought);
