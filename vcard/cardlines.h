#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ImportInput;

// One property of a card, a content line, read once: its name, group and parameters, its value as
// the file holds it, and the physical lines it was written in, so that a change to a few properties
// leaves every other one as it was written. Import reads a contact from these lines, and the card
// patch changes a kept card on them.
struct CardLine
{
    // Where its first physical line is in the file, from 1.
    int line = 0;
    // The property's name in upper case, without a group ("TEL" for "item1.TEL;TYPE=CELL:...");
    // empty when the line is not a property: it has no colon outside quotes, or no name made of
    // letters, digits and dashes.
    QString name;
    // Its group in upper case ("ITEM1" for "item1.TEL"), which Apple's labels (X-ABLABEL) name;
    // empty when it has none.
    QString group;
    // The values of its TYPE parameters (or bare types, as 2.1 and 3.0 allow), in lower case.
    QStringList types;
    // ENCODING and CHARSET in upper case, VALUE in lower case.
    QByteArray encoding;
    QByteArray charset;
    QString valueType;
    // The X-QUORVANE-SLOT and X-QUORVANE-BREAKS parameters, when there are.
    QString slot;
    QString breaks;
    // The line unfolded, and where its value's colon is in it (-1 when it is not a property); a
    // property of several physical lines keeps only what comes before the colon here, as its
    // value and its physical lines hold the rest.
    QByteArray text;
    qsizetype colon = -1;
    // The value as the file holds it, still encoded: unfolded, and a quoted-printable or base64
    // value of vCard 2.1 joined from the lines it goes on in.
    QByteArray value;
    // The line's physical lines (a folded line has several), without their line ends; import,
    // which writes no line back, keeps none.
    QList<QByteArray> physical;

    bool isProperty() const { return !name.isEmpty(); }
    // What comes before the value's colon: the group, the name and the parameters as the file
    // writes them; the whole text when the line is not a property.
    QByteArrayView head() const { return isProperty() ? QByteArrayView(text).first(colon) : QByteArrayView(text); }
    // Whether it is a NICKNAME that holds an alias (TYPE=x-alias).
    bool isAlias() const;
};

// The property that text, one unfolded line, is, on line; its physical line is text.
CardLine cardLine(QByteArrayView text, int line = 0);

// The line's text with its folds undone, as bytes.
QByteArray unfolded(const CardLine &line);

// The physical lines of a card file, one at a time: each with its line end (LF or CR LF; the last
// may have none) and its number from 1; false at the end.
using PhysicalLines = std::function<bool(QByteArrayView &line, int &number)>;

// The properties of a card file, one at a time: folded lines joined (a line that begins with a
// space or a tab goes on the one before), and the value lines of vCard 2.1 joined too, where a
// quoted-printable line ends in "=" and a base64 value goes on in lines of its own. A line that
// ends in CR CR LF is read as one that ends in CR LF, and keeps its physical line.
class CardLineReader
{
public:
    CardLineReader(PhysicalLines lines, QString shownName, bool keepPhysical = true);
    // The lines of an import's input, without their physical lines.
    explicit CardLineReader(ImportInput &input);

    // false at the end of the input; throws InputError at a line that continues no property.
    bool next(CardLine &line);

private:
    struct Physical
    {
        // As the file holds it, without LF and one CR before it.
        QByteArray stored;
        // As it is read.
        QByteArray text;
        int number = 0;
    };

    bool take(Physical &physical);
    void shrinkText(CardLine &line) const;
    void putBack(Physical &&physical);

    PhysicalLines m_lines;
    QString m_shownName;
    bool m_keepPhysical = true;
    bool m_held = false;
    Physical m_heldLine;
};

// Folds one line of a card as its bytes come, a piece at a time, so that a long text need not be
// held whole: lines of more than 75 octets go on in lines that begin with a space, never inside a
// UTF-8 sequence. The writer and the card patch fold through it.
class LineFolder
{
public:
    explicit LineFolder(QByteArray &out) : m_out(out) {}

    // Appends to out every physical line that bytes fill, each followed by CR LF and a space.
    void add(QByteArrayView bytes);
    // Appends the rest of the line, then CR LF.
    void end();

private:
    static constexpr qsizetype kOctets = 75;

    QByteArray &m_out;
    QByteArray m_pending;
    qsizetype m_room = kOctets;
};

// line with value in place of its own, its group, name and parameters as they were, folded as the
// writer folds.
CardLine withValue(const CardLine &line, QByteArrayView value);

struct CardLines
{
    // The properties between BEGIN:VCARD and END:VCARD, in file order.
    QList<CardLine> lines;
    QString version;
    QString uid;
    // Where BEGIN:VCARD and END:VCARD are in the file, from 1.
    int begin = 0;
    int end = 0;

    // The card with its lines, CR LF after each.
    QByteArray bytes() const;
};

// The one card of a vdir file; throws InputError, naming shownName and the line, when the bytes are
// not UTF-8, hold no card or more than one, or a line is not a property.
CardLines readCardLines(QByteArrayView bytes, const QString &shownName);
