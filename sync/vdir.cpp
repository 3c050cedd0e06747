/*
 * Works on a folder of card files through the directory descriptor that CardFolder opens in its
 * constructor. cards() gives each file a stamp, and replace and remove take that stamp back and
 * act only while the file at the name still has it. create, replace and put differ just in the
 * condition they hand to save, which passes it on to saveFileInFolder. cards() also fills the set
 * of undecodable names that read() consults, so it has to run before read() can refuse them.
 * exportCards writes through the same class, while readCards uses it to list and then opens the
 * files by path.
 */
#include "sync/vdir.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "contacts/importinput.h"
#include "contacts/inputerror.h"
#include "storage/regularfile.h"
#include "storage/safesave.h"
#include "storage/storageerror.h"
#include "vcard/cardlines.h"

namespace {

// The namespace of the file names made from UIDs that are not safe as file names.
const QUuid kFileNameNamespace(QStringLiteral("0b9e4c52-7d1f-4a36-8e2b-5c6f9d3a1e70"));

bool isCardFileName(const char *name)
{
    const qsizetype length = qsizetype(std::strlen(name));
    // The length is tested before the pointer arithmetic: for the name "a", name + 1 - 4 would
    // point before the string. The comparison minds case, so "a.VCF" is no card here.
    return name[0] != '.' && length > kCardFileExtension.size() &&
           QLatin1StringView(name + length - kCardFileExtension.size()) == kCardFileExtension;
}

// Stamps from a listing, from a single look and from a save all go through here, so they can be
// compared byte for byte.
QByteArray fileStamp(const struct stat &status)
{
    return cardStamp(FileStamp::of(status));
}

} // namespace

// Made for every card of every sync, so without an allocation for each number.
QByteArray cardStamp(const FileStamp &stamp)
{
    // Three numbers of up to 20 characters, three separators and nine digits of nanoseconds make
    // 72, so the text fits with its closing null. Inode 12, size 345 and a change at 1700000000 s
    // and 5 ns give "12:345:1700000000.000000005".
    char text[96];
    const int length =
        std::snprintf(text, sizeof text, "%llu:%lld:%lld.%09ld", qulonglong(stamp.inode), qlonglong(stamp.size),
                      qlonglong(stamp.changed.tv_sec), long(stamp.changed.tv_nsec));
    return QByteArray(text, length);
}

bool eachCardEntry(int folder, const std::function<void(const char *name, const struct stat &status)> &take)
{
    // Listed through a descriptor of its own, as listing through a copy would move the offset of
    // the one kept.
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // fdopendir takes over the descriptor, and closedir then closes it; only when fdopendir fails
    // is it still ours to close.
    DIR *entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        // close may set errno itself, so the error that the caller will report is kept across it.
        const int error = errno;
        if (listed >= 0)
            ::close(listed);
        errno = error;
        return false;
    }
    while (const struct dirent *entry = ::readdir(entries)) {
        // The name is tested first, so other files cost no fstatat. An entry that vanished since
        // readdir named it fails the fstatat and is passed over.
        struct stat status;
        // A pipe, a device or a folder is no card; its name is passed over, also for a new card.
        if (isCardFileName(entry->d_name) && ::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)))
            take(entry->d_name, status);
    }
    ::closedir(entries);
    return true;
}

CardFolder::CardFolder(const QDir &vdir)
    : m_dir(vdir),
      m_folder(::open(QFile::encodeName(vdir.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    // A path that leads to a file ends here too, as O_DIRECTORY refuses anything but a folder.
    if (m_folder.fd() < 0)
        throw InputError(QStringLiteral("Cannot read the folder %1: %2").arg(vdir.path(), systemErrorText(errno)));
}

QList<CardFile> CardFolder::cards()
{
    QList<CardFile> files;
    const bool listed = eachCardEntry(m_folder.fd(), [&](const char *fileName, const struct stat &status) {
        const QString name = QFile::decodeName(fileName);
        // The way there and back shows a name that decoding altered: a byte 0xFF becomes U+FFFD,
        // which is encoded as three other bytes. The card stays in the list, and read() refuses it
        // by this set.
        if (QFile::encodeName(name) != fileName)
            m_undecodable.insert(name);
        files.append({name, fileStamp(status), S_ISLNK(status.st_mode)});
    });
    if (!listed)
        throw InputError(QStringLiteral("Cannot read the folder %1: %2").arg(m_dir.path(), systemErrorText(errno)));
    // readdir promises no order; sorting makes the order of the cards the same from run to run.
    std::sort(files.begin(), files.end(), [](const CardFile &a, const CardFile &b) { return a.fileName < b.fileName; });
    return files;
}

QByteArray CardFolder::read(const QString &fileName) const
{
    // Its name, decoded, would lead nowhere, and could not be kept in the sync's status.
    if (m_undecodable.contains(fileName))
        throw InputError(QStringLiteral("its file name is not UTF-8; rename it to sync it"));
    const QByteArray name = QFile::encodeName(fileName);
    struct stat status;
    // A link is looked for first to give it a message of its own. When fstatat fails, as for a
    // card that is gone, the error is left to readRegularFileIn.
    if (::fstatat(m_folder.fd(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(m_folder.fd(), name.constData(), target.data(), std::size_t(target.size()));
        // readlinkat writes no closing null, so its result alone says where the target ends. A
        // failure gives -1, which becomes an empty target instead of a negative size.
        target.resize(std::max<ssize_t>(length, 0));
        throw InputError(QStringLiteral("a symbolic link to %1, not a card file: a sync reads and writes the folder's "
                                        "own files, never through a link")
                             .arg(quoted(QFile::decodeName(target))));
    }
    // A card larger than an import takes is refused by its size, before a byte of it is read.
    return readRegularFileIn(m_folder.fd(), m_dir.absolutePath(), fileName, shown(fileName), kLargestInput)
        .view()
        .toByteArray();
}

QByteArray CardFolder::stampAt(const QByteArray &name) const
{
    // Empty stands for a failed fstatat and cannot be mistaken for a stamp, since the text of a
    // stamp has at least its separators.
    struct stat status;
    return ::fstatat(m_folder.fd(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 ? fileStamp(status)
                                                                                         : QByteArray();
}

CardWrite CardFolder::save(const QString &fileName, QByteArrayView bytes,
                           const std::function<bool(const struct stat *)> &stillAsRead, QByteArray *stamp)
{
    // Read only after a write that went through; on Changed the function returns first and the
    // caller's stamp keeps its old value.
    struct stat saved;
    if (saveFileInFolder(m_folder.fd(), m_dir.absolutePath(), fileName, shown(fileName), bytes, stillAsRead, &saved) ==
        FolderSave::Changed)
        return CardWrite::ChangedMeanwhile;
    // Inode 0 is taken to mean that no status of the new file is known. The empty stamp then given
    // equals that of no existing file, so a later replace with it does not overwrite what stands
    // there.
    if (stamp)
        *stamp = saved.st_ino != 0 ? fileStamp(saved) : QByteArray();
    return CardWrite::Done;
}

CardWrite CardFolder::create(const QString &fileName, QByteArrayView bytes, QByteArray *stamp)
{
    return save(
        fileName, bytes, [](const struct stat *found) { return found == nullptr; }, stamp);
}

CardWrite CardFolder::replace(const QString &fileName, QByteArrayView bytes, const QByteArray &readStamp,
                              QByteArray *stamp)
{
    // A card removed meanwhile comes as null and is not made anew. The test for a regular file is
    // needed beside the stamp, because cards() stamps links too and an unchanged link would match
    // its own.
    return save(
        fileName, bytes,
        [&](const struct stat *found) { return found && S_ISREG(found->st_mode) && fileStamp(*found) == readStamp; },
        stamp);
}

CardWrite CardFolder::remove(const QString &fileName, const QByteArray &readStamp)
{
    const QByteArray name = QFile::encodeName(fileName);
    const QByteArray now = stampAt(name);
    if (now.isEmpty())
        return CardWrite::Done;
    // Looked at right before: what another program wrote there since it was read stays.
    if (now != readStamp)
        return CardWrite::ChangedMeanwhile;
    // ENOENT means that the card went away between the look and the unlink, which is the result
    // wanted.
    if (::unlinkat(m_folder.fd(), name.constData(), 0) != 0 && errno != ENOENT)
        throw InputError(QStringLiteral("Cannot remove the card %1: %2").arg(shown(fileName), systemErrorText(errno)));
    return CardWrite::Done;
}

void CardFolder::put(const QString &fileName, QByteArrayView bytes)
{
    const CardWrite result =
        save(fileName, bytes, [](const struct stat *found) { return found == nullptr || S_ISREG(found->st_mode); });
    if (result == CardWrite::ChangedMeanwhile)
        throw InputError(QStringLiteral("Cannot write the card %1: something that is no card file (a link, a pipe, a "
                                        "folder) stands at its name")
                             .arg(shown(fileName)));
}

QString cardFileName(const QString &uid)
{
    QString name = uid;
    // The prefix is nine characters long and is cut off in any case of letters: "URN:UUID:ab-1"
    // gives "ab-1.vcf".
    if (name.startsWith(QStringLiteral("urn:uuid:"), Qt::CaseInsensitive))
        name = name.sliced(9);
    // The characters let through are all ASCII, so 200 of them are 200 bytes, and with the
    // extension 204, below the 255 that common file systems allow for a name.
    const bool safe = !name.isEmpty() && name.size() <= 200 && !name.startsWith(u'.') &&
                      std::all_of(name.begin(), name.end(), [](QChar c) {
                          return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                                 c == u'-' || c == u'_' || c == u'.' || c == u'@' || c == u'+';
                      });
    // Made from the whole UID, prefix included, and the same for the same UID in every run, so
    // "a/b" finds its earlier file again. Another namespace would give all such cards new names.
    if (!safe)
        name = QUuid::createUuidV5(kFileNameNamespace, uid).toString(QUuid::WithoutBraces);
    return name + kCardFileExtension;
}

QStringList exportCards(const QList<Contact> &contacts, VCardVersion version, const ListName &list, const QDir &vdir)
{
    CardFolder folder(vdir);
    QStringList written;
    for (const Contact &contact : contacts) {
        const QByteArray card = writeVCards({contact}, version, list);
        // The UID is read back from the card just written, so the file name agrees with the UID in
        // its bytes.
        const QString fileName = cardFileName(readCardLines(card, list.text()).uid);
        folder.put(fileName, card);
        written.append(fileName);
    }
    return written;
}

void readCards(const QString &folder, const ContactSink &sink)
{
    const QDir vdir(folder);
    // cards() returns its list by value, so the loop does not need the temporary CardFolder or its
    // descriptor.
    for (const CardFile &file : CardFolder(vdir).cards()) {
        // An import reads a card that a link leads to, as a file named on its command line would be.
        const QString shown = vdir.filePath(file.fileName);
        // isFile follows the link: one that leads nowhere or to a folder is skipped without a
        // message.
        if (file.link && !QFileInfo(shown).isFile())
            continue;
        ImportInput input = ImportInput::fromBytes(readRegularFile(shown, shown).view().toByteArray(), shown);
        readVCards(input, sink);
    }
}
