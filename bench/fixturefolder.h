#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <vector>

// Files for the benchmarks, made once per run in a temporary folder: full lists, every name and
// alias slot used, with pseudo-random texts that are the same in every run.
class FixtureFolder
{
public:
    // Text lengths are 8 to 40 characters times each scale.
    explicit FixtureFolder(const std::vector<int> &scales);

    // Lists.dat and 100 registered full lists at scale 1.
    QDir workingDir() const { return QDir(m_root.filePath(QStringLiteral("work"))); }
    // One full list at each scale, file name from scaledListName.
    QDir scaledDir() const { return QDir(m_root.filePath(QStringLiteral("scaled"))); }
    // Empty, for the benchmarks that write.
    QDir outputDir() const { return QDir(m_root.filePath(QStringLiteral("out"))); }

    // A name and an alias that stand in the registered lists.
    const QString &soughtName() const { return m_soughtName; }
    const QString &soughtAlias() const { return m_soughtAlias; }

    static QString scaledListName(int scale);

private:
    QTemporaryDir m_root;
    QString m_soughtName;
    QString m_soughtAlias;
};
