#pragma once

#include "tests/common/listbuilder.h"

#include <QDir>
#include <QTemporaryDir>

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
    QTemporaryDir m_dir;
};
