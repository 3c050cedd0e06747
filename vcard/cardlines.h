#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// One card of a vdir file as its lines, so that a change to a few properties leaves every other
// one as it was written.
struct CardLine
{
    // The property's name in upper case, without a group ("TEL" for "item1.TEL;TYPE=CELL:...").
    QString name;
    // Its group in upper case ("ITEM1" for "item1.TEL"), which Apple's labels (X-ABLABEL) name;
    // empty when it has none.
    QString group;
    // Whether it is a NICKNAME that holds an alias (TYPE=x-alias).
    bool alias = false;
    // The line's physical lines (a folded line has several), without their line ends.
    QList<QByteArray> physical;
    // Where its first physical line is in the file, from 1.
    int line = 0;
};

// The line's text with its folds undone, as bytes.
QByteArray unfolded(const CardLine &line);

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
