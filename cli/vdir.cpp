/*
 * Keeps contacts as card files in one folder: lists, names, reads, writes and removes the files,
 * and moves whole contact lists out and in on top of that. The listing and the single-file stamp
 * share one formatter, so their stamps compare byte for byte. Export renders a contact, reads the
 * UID back from those bytes and names the file after it; import walks the sorted listing and
 * passes each file's bytes to the card reader. No state stays in memory between calls.
 */
#include "cli/vdir.h"

#include <QFile>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/cardlines.h"
#include "cli/clierror.h"
#include "cli/importinput.h"
#include "storage/regularfile.h"
#include "storage/safesave.h"
#include "storage/storageerror.h"

namespace {

// The namespace of the file names made from UIDs that are not safe as file names.
const QUuid kFileNameNamespace(QStringLiteral("0b9e4c52-7d1f-4a36-8e2b-5c6f9d3a1e70"));

// Made for every card of every sync, so without an allocation for each number.
QByteArray stampOf(const struct stat &status)
{
    // Three numbers of up to 20 characters, nine digits of nanoseconds, three separators and the
    // final null need 73 bytes, so the text is not cut.
    char text[96];
    const int length =
        std::snprintf(text, sizeof text, "%llu:%lld:%lld.%09ld", qulonglong(status.st_ino), qlonglong(status.st_size),
                      qlonglong(status.st_ctim.tv_sec), long(status.st_ctim.tv_nsec));
    return QByteArray(text, length);
}

bool isCardName(const char *name)
{
    const qsizetype length = qsizetype(std::strlen(name));
    // The length test must come before the subtraction: for "a" the pointer would start three
    // bytes before the name. Case counts, so "a.VCF" is no card.
    return name[0] != '.' && length > kCardFileExtension.size() &&
           QLatin1StringView(name + length - kCardFileExtension.size()) == kCardFileExtension;
}

} // namespace

QList<CardFile> listCardFiles(const QDir &vdir)
{
    const QByteArray folder = QFile::encodeName(vdir.absolutePath());
    DIR *entries = ::opendir(folder.constData());
    if (!entries)
        throw CliError(QStringLiteral("Cannot read the folder %1: %2").arg(vdir.path(), systemErrorText(errno)));
    QList<CardFile> files;
    while (const struct dirent *entry = ::readdir(entries)) {
        if (!isCardName(entry->d_name))
            continue;
        struct stat status;
        // Flag 0 follows symbolic links, so a link to a regular file is listed. An entry that
        // vanished since readdir is skipped.
        if (::fstatat(::dirfd(entries), entry->d_name, &status, 0) != 0 || !S_ISREG(status.st_mode))
            continue;
        files.append({QFile::decodeName(entry->d_name), stampOf(status)});
    }
    ::closedir(entries);
    // readdir promises no order; sorting by code unit makes it repeatable, with "B.vcf" before
    // "a.vcf".
    std::sort(files.begin(), files.end(), [](const CardFile &a, const CardFile &b) { return a.fileName < b.fileName; });
    return files;
}

QByteArray cardFileStamp(const QDir &vdir, const QString &fileName)
{
    struct stat status;
    if (::stat(QFile::encodeName(vdir.filePath(fileName)).constData(), &status) != 0)
        return QByteArray();
    return stampOf(status);
}

QString cardFileName(const QString &uid)
{
    QString name = uid;
    if (name.startsWith(QStringLiteral("urn:uuid:"), Qt::CaseInsensitive))
        name = name.sliced(9);
    // Barring the slash keeps the file inside the folder, and a leading dot would hide it from
    // isCardName.
    const bool safe = !name.isEmpty() && name.size() <= 200 && !name.startsWith(u'.') &&
                      std::all_of(name.begin(), name.end(), [](QChar c) {
                          return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                                 c == u'-' || c == u'_' || c == u'.' || c == u'@' || c == u'+';
                      });
    // Hashes the whole UID, prefix included, so "a/b" gets the same name on every call.
    if (!safe)
        name = QUuid::createUuidV5(kFileNameNamespace, uid).toString(QUuid::WithoutBraces);
    return name + kCardFileExtension;
}

QByteArray readCardFile(const QDir &vdir, const QString &fileName)
{
    const FileBuffer bytes = readRegularFile(vdir.filePath(fileName), vdir.filePath(fileName));
    return bytes.view().toByteArray();
}

void writeCardFile(const QDir &vdir, const QString &fileName, QByteArrayView bytes)
{
    saveFileAtomically(vdir.absoluteFilePath(fileName), vdir.filePath(fileName), bytes);
}

void removeCardFile(const QDir &vdir, const QString &fileName)
{
    const QByteArray path = QFile::encodeName(vdir.absoluteFilePath(fileName));
    // A file already gone counts as removed, so a repeated call succeeds.
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        throw CliError(
            QStringLiteral("Cannot remove the card %1: %2").arg(vdir.filePath(fileName), systemErrorText(errno)));
}

QStringList exportCards(const QList<Contact> &contacts, VCardVersion version, const QString &list, const QDir &vdir)
{
    QStringList written;
    for (const Contact &contact : contacts) {
        const QByteArray card = writeVCards({contact}, version, list);
        // Exporting an unchanged contact under the same list name yields the same UID, and so
        // replaces its earlier file.
        const QString fileName = cardFileName(readCardLines(card, list).uid);
        writeCardFile(vdir, fileName, card);
        written.append(fileName);
    }
    return written;
}

void readCards(const QString &folder, const ContactSink &sink)
{
    const QDir vdir(folder);
    // An exception from one file ends the walk; later files stay unread.
    for (const CardFile &file : listCardFiles(vdir)) {
        const QString shown = vdir.filePath(file.fileName);
        ImportInput input = ImportInput::fromBytes(readRegularFile(shown, shown).view().toByteArray(), shown);
        readVCards(input, sink);
    }
}
