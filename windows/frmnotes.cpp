/*
 * Shows a fixed list of text lines, each as a label of its own at a set height. The constructor
 * goes through the table from top to bottom and then sets the program's font. These labels are
 * also measured when that font is chosen, so a line too wide for its label can make the text of
 * every window smaller.
 */
#include "windows/frmnotes.h"

#include "windows/captionfont.h"
#include "windows/label.h"
#include "windows/toolwindow.h"
#include "windows/twips.h"

namespace {

struct NotesLine
{
    // In twips. Lines of one block are 240 apart and a further line starts with two blanks, to
    // stand under the text after the dashes.
    int top;
    ColorValue backColor;
    QString text;
};

// Light grey sets the heading and the contact lines off as bands across the white window.
constexpr ColorValue kBand = 0x00E0E0E0;
constexpr ColorValue kPlain = kPlainWhite;

} // namespace

frmNotes::frmNotes(QWidget *parent) : QWidget(parent)
{
    setUpToolWindow(this, QStringLiteral("frmNotes"), QStringLiteral("Notes..."), twipRect(3675, 4125, 4680, 3090),
                    WindowBorder::Fixed);

    // The macro must expand to a string literal, or QStringLiteral does not compile.
    const QString address = QStringLiteral(QUORVANE_CONTACT_EMAIL);
    const NotesLine lines[] = {
        {120, kBand, QStringLiteral("Version 1.0 -- Known Bugs")},
        {360, kPlain, QStringLiteral("--There is a bug that may cause a 'File not found' or another")},
        {600, kPlain, QStringLiteral("  similar error when the Search feature is used.")},
        {1320, kPlain, QStringLiteral("--Keep all files in the same folder or else many errors and/or")},
        {1560, kPlain, QStringLiteral("  lost files can occur.")},
        {2520, kBand, QStringLiteral("Problems, comments or suggestions?")},
        {2760, kBand, QStringLiteral("Please write to %1").arg(address)},
    };
    for (const NotesLine &line : lines)
        addLabel(this, line.text, twipRect(120, line.top, 4455, 255), line.backColor);
    useProgramFont(this);
}
