#pragma once

#include <QByteArray>
#include <QString>

// The sender of a mail message, as its From: header gives it.
struct MailSender
{
    // The display name, its RFC 2047 encoded words decoded; empty when the header gives none.
    QString name;
    QString address;
};

// Reads the From: header of a message's header block (the lines up to the first empty one), unfolding
// its continuation lines and decoding its encoded words, B and Q, in any charset that Qt's
// QStringDecoder reads or Windows-1252. Throws InputError when there is no From: header, it holds no
// address, or an encoded word names a charset that cannot be read.
MailSender mailSender(const QByteArray &header);

// Decodes the RFC 2047 encoded words of an unstructured header text (=?utf-8?B?...?=,
// =?iso-8859-1?Q?...?=); white space between two encoded words is dropped, as the RFC has it.
QString decodedHeaderText(const QByteArray &text);
