/*
 * Builds the benchmarks' input in a temporary folder: each list is generated from its entry number
 * as seed, turned into file bytes once, and written to the list folders. The registers are filled
 * along the way and written last, and the texts the search benchmarks look for are picked out of
 * two of the lists. Because TextSource is deterministic, those texts and the file contents are the
 * same in each run. A step that fails throws, so no benchmark starts on half a fixture.
 */
#include "bench/fixturefolder.h"

#include <QFile>

#include <stdexcept>

#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/windows1252.h"

namespace {

constexpr int kRegisteredLists = kRegisterEntries;
constexpr int kTenLists = 10;

// splitmix64: a fixed sequence from a seed, so every run measures the same files.
class TextSource
{
public:
    explicit TextSource(quint64 seed) : m_state(seed) {}

    // The length is drawn first, then one number for each character. next() % 33 is 0 to 32, so
    // scale 1 gives 8 to 40 characters and scale 10 gives 80 to 400 in steps of ten.
    QByteArray text(int scale)
    {
        // Commas and spaces as people type them, a few Windows-1252 letters; never a double quote.
        static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ,.-@'"
                                            "\xe9\xe8\xfc\xf1";
        // Leaves out the literal's closing zero, which would otherwise turn up inside texts.
        constexpr int kAlphabetSize = sizeof(kAlphabet) - 1;
        const int length = (8 + int(next() % 33)) * scale;
        QByteArray text(length, Qt::Uninitialized);
        for (char &c : text)
            c = kAlphabet[next() % kAlphabetSize];
        return text;
    }

private:
    // Every call moves the state on, so an added or reordered draw changes all the texts after it.
    quint64 next()
    {
        quint64 z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    quint64 m_state;
};

// The order of the draws is part of the fixture: for each record the name, then its details, then
// its aliases.
ListFile fullList(quint64 seed, int scale)
{
    TextSource source(seed);
    ListFile list = NewListFile();
    list.WindowColor = 0x00C0FFEE;
    for (NameRecord &record : list.Names) {
        record.Name = list.holdBytes(source.text(scale));
        for (StoredText NameRecord::*detail : NameRecord::kDetails)
            record.*detail = list.holdBytes(source.text(scale));
        for (StoredText &alias : record.Aliases)
            alias = list.holdBytes(source.text(scale));
    }
    return list;
}

// Fixtures are written plainly: the atomic save is measured, not used to set up.
void writeFile(const QDir &dir, const QString &fileName, const QByteArray &bytes)
{
    // The flush brings out write errors that QFile's buffer would hide until the file is closed.
    QFile file(dir.filePath(fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error("cannot write fixture " + fileName.toStdString() + ": " +
                                 file.errorString().toStdString());
}

// Pads to three digits: entry 7 is list007, entry 100 is list100.
QString registeredName(int entry)
{
    return QStringLiteral("list%1").arg(entry, 3, 10, QLatin1Char('0'));
}

} // namespace

FixtureFolder::FixtureFolder(const std::vector<int> &scales)
{
    if (!m_root.isValid())
        throw std::runtime_error("cannot make a temporary folder: " + m_root.errorString().toStdString());
    const QDir root(m_root.path());
    for (const QString &folder :
         {QStringLiteral("work"), QStringLiteral("work10"), QStringLiteral("scaled"), QStringLiteral("out")}) {
        if (!root.mkdir(folder))
            throw std::runtime_error("cannot make folder " + folder.toStdString());
    }

    std::vector<QDir> listDirs{workingDir(), tenListsDir()};
    if (m_memoryRoot.isValid())
        listDirs.push_back(memoryWorkingDir());
    ListRegister listRegister;
    ListRegister tenLists;
    for (int entry = 1; entry <= kRegisteredLists; ++entry) {
        const QString name = registeredName(entry);
        const ListFile list = fullList(entry, 1);
        // Serialized once, so the copies in the folders are byte for byte the same. The ten-list
        // folder gets all the list files as well; only its register stops at the tenth.
        const QByteArray bytes = listFileBytes(list);
        for (const QDir &dir : listDirs)
            writeFile(dir, name + QStringLiteral(".lst"), bytes);
        listRegister.Entries[entry - 1] = listRegister.holdBytes(encodeText(name));
        if (entry <= kTenLists)
            tenLists.Entries[entry - 1] = listRegister.Entries[entry - 1];
        // Sought texts from the middle of the folder, so the search reads most of it before a hit.
        if (entry == 50)
            m_soughtName = decodeText(list.Names[24].Name);
        if (entry == 75)
            m_soughtAlias = decodeText(list.Names[39].Aliases[6]);
    }
    writeFile(workingDir(), kRegisterFileName, registerBytes(listRegister));
    writeFile(tenListsDir(), kRegisterFileName, registerBytes(tenLists));
    if (m_memoryRoot.isValid())
        writeFile(memoryWorkingDir(), kRegisterFileName, registerBytes(listRegister));

    for (int scale : scales)
        writeFile(scaledDir(), scaledListName(scale), listFileBytes(fullList(1, scale)));
}

QString FixtureFolder::scaledListName(int scale)
{
    return QStringLiteral("full%1x.lst").arg(scale);
}
