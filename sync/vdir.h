#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <sys/stat.h>

#include "contacts/contact.h"
#include "storage/descriptor.h"
#include "storage/filestamp.h"
#include "storage/listname.h"
#include "vcard/vcard.h"

// A folder of contacts as vdirsyncer and khard keep it: one card a file, named after the card's
// UID and ending in .vcf; files whose names begin with a dot are no cards (vdirsyncer's and our
// own files in the making).
inline const QString kCardFileExtension = QStringLiteral(".vcf");
// Calls take for each card of the vdir open as folder: each entry whose name is a card file's and
// that is a regular file or a symbolic link, with what fstatat gives for it (a link's own). False,
// with errno set, when the folder cannot be listed.
bool eachCardEntry(int folder, const std::function<void(const char *name, const struct stat &status)> &take);
// A card file's stamp (CardFile::stamp) from the whole stamp of the file.
QByteArray cardStamp(const FileStamp &stamp);

struct CardFile
{
    QString fileName;
    // Changes whenever the file is replaced or written: its inode, size and time of change, as
    // vdirsyncer tells a changed file.
    QByteArray stamp;
    // A symbolic link, which a sync never follows: it is named, and its name is no new card's.
    bool link = false;
};

// What a write of a card found: done, or the file was not the one the sync read (another program,
// such as vdirsyncer, which takes no lock, changed, removed or put it there meanwhile), and nothing
// was written.
enum class CardWrite
{
    Done,
    ChangedMeanwhile
};

// A vdir, open for as long as this lives: every card is read, made, replaced and removed through
// the folder's own descriptor and never through a link, so that nothing outside the folder is read
// as a card or written, whatever links stand in it or take its place meanwhile.
class CardFolder
{
public:
    // Throws InputError when vdir is not a folder that can be read.
    explicit CardFolder(const QDir &vdir);

    // The cards by file name, the links among them too.
    QList<CardFile> cards();
    // What stands at fileName now, as cards() stamps it; empty when nothing does.
    QByteArray stamp(const QString &fileName) const { return stampAt(QFile::encodeName(fileName)); }
    // A card file's bytes; throws InputError for a link (naming where it leads) or a file whose name
    // is not UTF-8, and StorageError for anything else that is no regular file or is larger than
    // any card a list could take, known by its size before anything is read.
    QByteArray read(const QString &fileName) const;
    // A new card, only where nothing at all stands at fileName (a card, a link that leads nowhere,
    // a pipe, a folder): ChangedMeanwhile otherwise, and the caller picks another name. stamp, when
    // given, gets the new file's stamp (empty when another program replaced it already).
    [[nodiscard]] CardWrite create(const QString &fileName, QByteArrayView bytes, QByteArray *stamp = nullptr);
    // Replaces the card only while it is still the file of readStamp, looked at right before the
    // new file takes its place.
    [[nodiscard]] CardWrite replace(const QString &fileName, QByteArrayView bytes, const QByteArray &readStamp,
                                    QByteArray *stamp = nullptr);
    // Removes the card only while it is still the file of readStamp; a card already gone is Done.
    [[nodiscard]] CardWrite remove(const QString &fileName, const QByteArray &readStamp);
    // Makes or replaces the card whatever file holds its name, as export does; throws InputError
    // when a link or anything else that is no regular file stands there.
    void put(const QString &fileName, QByteArrayView bytes);

    // How a card file is named in messages.
    QString shown(const QString &fileName) const { return m_dir.filePath(fileName); }
    // The folder's descriptor, which lists it as every card is read and written.
    int descriptor() const { return m_folder.fd(); }

private:
    QByteArray stampAt(const QByteArray &name) const;
    // Saves through storage's saveFileInFolder, which asks stillAsRead about what stands at the name.
    CardWrite save(const QString &fileName, QByteArrayView bytes,
                   const std::function<bool(const struct stat *)> &stillAsRead, QByteArray *stamp = nullptr);

    QDir m_dir;
    Descriptor m_folder;
    // Names of cards() that are not UTF-8, as they were decoded: they lead to no file.
    QSet<QString> m_undecodable;
};

// A card's file name from its UID: the UID itself where it is safe in a file name on every system
// (without a leading urn:uuid:), else a name made from it.
QString cardFileName(const QString &uid);

// Writes each contact as one card file into vdir, one file after another; returns the files.
QStringList exportCards(const QList<Contact> &contacts, VCardVersion version, const ListName &list, const QDir &vdir);
// Gives the contacts of every card file in folder to sink, in file name order, as import reads a
// file.
void readCards(const QString &folder, const ContactSink &sink);
