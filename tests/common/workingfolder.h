/*
 * Gives a test a temporary directory and reaches files in it by name.
 */
#pragma once

#include <QDir>
#include <QTemporaryDir>

#include "tests/common/listbuilder.h"

// A fresh, empty working folder for one test.
class WorkingFolder
{
public:
    bool isValid() const { return m_dir.isValid(); }
    QDir dir() const { return QDir(m_dir.path()); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QByteArray bytes(const QString &name) const { return fileBytes(path(name)); }
    bool write(const QString &name, const QByteArray &bytes) const { return writeBytes(path(name), bytes); }

private:
    // Deletes the folder on destruction, so this object must outlive every use of its paths.
    QTemporaryDir m_dir;
};
