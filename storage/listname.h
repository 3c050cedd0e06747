#pragma once

#include <QString>

#include <utility>

// Two texts that name one list and must not be mixed up: a list's bare name, as Lists.dat holds
// it, Add List reads it from txtList and the companion takes it ("Friends"), and the name of its
// file in the working folder, which every other list command opens as txtList holds it
// ("Friends.lst"). Each is a type of its own, so that a call given the one for the other, or a
// plain text, does not compile; the text inside is taken as it is, with nothing added or taken
// away.
template <typename Meaning>
class ListText
{
public:
    explicit ListText(QString text) : m_text(std::move(text)) {}
    const QString &text() const { return m_text; }
    bool operator==(const ListText &) const = default;

private:
    QString m_text;
};

using ListName = ListText<struct ListNameMeaning>;
using ListFileName = ListText<struct ListFileNameMeaning>;

// A list's file is its name followed by this extension, in the working folder.
inline const QString kListFileExtension = QStringLiteral(".lst");

inline ListFileName listFileName(const ListName &list)
{
    return ListFileName(list.text() + kListFileExtension);
}
