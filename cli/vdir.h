#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>

#include "cli/contact.h"
#include "cli/vcard.h"

// A folder of contacts as vdirsyncer and khard keep it: one card a file, named after the card's
// UID and ending in .vcf; files whose names begin with a dot are no cards (vdirsyncer's and our
// own files in the making).
inline const QString kCardFileExtension = QStringLiteral(".vcf");

struct CardFile
{
    QString fileName;
    // Changes whenever the file is replaced or written: its inode, size and time of change, as
    // vdirsyncer tells a changed file.
    QByteArray stamp;
};

// The cards of vdir, by file name.
QList<CardFile> listCardFiles(const QDir &vdir);
// The stamp of one card file; empty when it is not there.
QByteArray cardFileStamp(const QDir &vdir, const QString &fileName);

// A card's file name from its UID: the UID itself where it is safe in a file name on every system
// (without a leading urn:uuid:), else a name made from it.
QString cardFileName(const QString &uid);

QByteArray readCardFile(const QDir &vdir, const QString &fileName);
// Replaces or makes the file in one step, as every save does.
void writeCardFile(const QDir &vdir, const QString &fileName, QByteArrayView bytes);
// Throws CliError when the file is there and cannot be removed.
void removeCardFile(const QDir &vdir, const QString &fileName);

// Writes each contact as one card file into vdir, one file after another; returns the files.
QStringList exportCards(const QList<Contact> &contacts, VCardVersion version, const QString &list, const QDir &vdir);
// Gives the contacts of every card file in folder to sink, in file name order, as import reads a
// file.
void readCards(const QString &folder, const ContactSink &sink);
