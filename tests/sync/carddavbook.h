#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QUrl>

#include "tests/common/listbuilder.h"

// One address book on the CardDAV server that tests/sync/with-carddav.sh started, paired by
// vdirsyncer with a local folder of one .vcf a card, and reached over HTTP as a phone reaches it.
class CardDavBook
{
public:
    // A book of its own for each name, made on the server, paired with folder; config and
    // vdirsyncer's status go in work.
    CardDavBook(const QString &name, const QDir &work, const QString &folder)
        : m_url(principalUrl() + name + u'/'), m_work(work), m_folder(folder)
    {
    }

    static QString principalUrl() { return qEnvironmentVariable("QUORVANE_CARDDAV_URL"); }

    // Makes the book on the server, the folder and the pair; false with the tools' output in error.
    bool create(QString *error)
    {
        QDir().mkpath(m_folder);
        const QString body = QStringLiteral(
            "<?xml version=\"1.0\"?><mkcol xmlns=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><set><prop>"
            "<resourcetype><collection/><C:addressbook/></resourcetype></prop></set></mkcol>");
        if (http({"-X", "MKCOL", "-H", "Content-Type: application/xml", "--data", body}, m_url) != "201") {
            *error = QStringLiteral("MKCOL %1 failed").arg(m_url);
            return false;
        }
        const QString config = QStringLiteral("[general]\n"
                                              "status_path = \"%1/status/\"\n"
                                              "[pair phone]\n"
                                              "a = \"local\"\n"
                                              "b = \"server\"\n"
                                              "collections = null\n"
                                              "conflict_resolution = \"b wins\"\n"
                                              "[storage local]\n"
                                              "type = \"filesystem\"\n"
                                              "path = \"%2\"\n"
                                              "fileext = \".vcf\"\n"
                                              "[storage server]\n"
                                              "type = \"carddav\"\n"
                                              "url = \"%3\"\n"
                                              "username = \"quorvane\"\n"
                                              "password = \"unused\"\n")
                                   .arg(m_work.absolutePath(), m_folder, m_url);
        QFile file(configPath());
        if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0) {
            *error = QStringLiteral("cannot write %1").arg(configPath());
            return false;
        }
        file.close();
        return vdirsyncer({QStringLiteral("discover")}, error);
    }

    // One vdirsyncer sync of the folder with the server.
    bool sync(QString *error) { return vdirsyncer({QStringLiteral("sync")}, error); }

    // One vdirsyncer sync while the server cannot be reached: the pair's configuration with the
    // server's address on a port where nothing listens. False, with its output in error, when that
    // sync does not fail.
    bool syncUnreachable(QString *error) const
    {
        QString config = QString::fromUtf8(fileBytes(configPath()));
        const QUrl url(m_url);
        QUrl closed = url;
        // Port 1 (tcpmux) has no listener on any system this runs on.
        closed.setPort(1);
        config.replace(url.toString(), closed.toString());
        const QString unreachable = m_work.filePath(QStringLiteral("unreachable.conf"));
        QString output;
        if (!writeBytes(unreachable, config.toUtf8()))
            *error = QStringLiteral("cannot write %1").arg(unreachable);
        else if (run(QStringLiteral("vdirsyncer"), {"-c", unreachable, "sync"}, &output))
            *error = QStringLiteral("vdirsyncer synced with %1: %2").arg(closed.toString(), output);
        else
            return true;
        return false;
    }

    // The names of the server's cards as khard reads them from a second folder that a pair of its
    // own brings down from the server, as another computer would; empty with error set on failure.
    QStringList namesElsewhere(const QString &folder, QString *error) const
    {
        QDir().mkpath(folder);
        QString config = QString::fromUtf8(fileBytes(configPath()));
        config.replace(QStringLiteral("/status/"), QStringLiteral("/status-elsewhere/"))
            .replace(QStringLiteral("path = \"%1\"").arg(m_folder), QStringLiteral("path = \"%1\"").arg(folder));
        const QString elsewhere = m_work.filePath(QStringLiteral("elsewhere.conf"));
        const QString khard = m_work.filePath(QStringLiteral("khard.conf"));
        if (!writeBytes(elsewhere, config.toUtf8()) ||
            !writeBytes(khard, "[addressbooks]\n[[elsewhere]]\npath = " + folder.toUtf8() +
                                   "\n[general]\neditor = /bin/false\nmerge_editor = /bin/false\n[contact "
                                   "table]\ndisplay = formatted_name\n")) {
            *error = QStringLiteral("cannot write the configurations");
            return {};
        }
        QString output;
        if (!run(QStringLiteral("vdirsyncer"), {"-c", elsewhere, "discover"}, &output) ||
            !run(QStringLiteral("vdirsyncer"), {"-c", elsewhere, "sync"}, &output) ||
            !run(QStringLiteral("khard"), {"-c", khard, "list", "--parsable"}, &output)) {
            *error = output;
            return {};
        }
        QStringList names;
        for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts))
            names.append(line.section(u'\t', 1, 1));
        names.sort();
        return names;
    }

    // What a phone does: a card put under its own resource name, deleted, read.
    QString put(const QString &resource, const QByteArray &card) const
    {
        QTemporaryFile body;
        if (!body.open() || body.write(card) != card.size())
            return QStringLiteral("cannot write the body");
        body.flush();
        return http(
            {"-X", "PUT", "-H", "Content-Type: text/vcard; charset=utf-8", "--data-binary", u'@' + body.fileName()},
            m_url + resource);
    }
    QString remove(const QString &resource) const { return http({"-X", "DELETE"}, m_url + resource); }
    QByteArray get(const QString &resource) const
    {
        QByteArray body;
        http({}, m_url + resource, &body);
        return body;
    }
    // The resource names of the book's cards, by a depth 1 PROPFIND.
    QStringList resources() const
    {
        QByteArray body;
        http({"-X", "PROPFIND", "-H", "Depth: 1", "-H", "Content-Type: application/xml", "--data",
              "<?xml version=\"1.0\"?><propfind xmlns=\"DAV:\"><prop><getetag/></prop></propfind>"},
             m_url, &body);
        QStringList names;
        const QByteArray path = QUrl(m_url).path().toUtf8();
        for (qsizetype at = body.indexOf(path); at >= 0; at = body.indexOf(path, at + 1)) {
            const qsizetype end = body.indexOf('<', at);
            const QString name = QString::fromUtf8(body.mid(at + path.size(), end - at - path.size()));
            if (!name.isEmpty() && !names.contains(name))
                names.append(name);
        }
        names.sort();
        return names;
    }

private:
    QString configPath() const { return m_work.filePath(QStringLiteral("vdirsyncer.conf")); }

    bool vdirsyncer(const QStringList &arguments, QString *error) const
    {
        QString output;
        if (run(QStringLiteral("vdirsyncer"), QStringList{"-c", configPath()} + arguments, &output))
            return true;
        *error = QStringLiteral("vdirsyncer %1: %2").arg(arguments.join(u' '), output);
        return false;
    }

    // A program's standard output into output, or on failure all it wrote.
    static bool run(const QString &program, const QStringList &arguments, QString *output)
    {
        QProcess process;
        process.start(program, arguments);
        const bool finished = process.waitForFinished(30000);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        const bool done = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        *output = done ? out : program + u' ' + arguments.join(u' ') + QStringLiteral(": ") + out + err;
        return done;
    }

    // The HTTP status, or the body into body when given.
    static QString http(const QStringList &arguments, const QString &url, QByteArray *body = nullptr)
    {
        QProcess curl;
        curl.start(QStringLiteral("curl"),
                   QStringList{"-s", "-u", "quorvane:unused", "-o", body ? QStringLiteral("-") : "/dev/null", "-w",
                               body ? QString() : QStringLiteral("%{http_code}"), "--max-time", "10"} +
                       arguments + QStringList{url});
        if (!curl.waitForFinished(15000))
            return QStringLiteral("curl did not finish");
        const QByteArray out = curl.readAllStandardOutput();
        if (body)
            *body = out;
        return QString::fromUtf8(out);
    }

    QString m_url;
    QDir m_work;
    QString m_folder;
};
