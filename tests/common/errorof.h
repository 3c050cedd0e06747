#pragma once

#include <QMetaType>
#include <QString>
#include <QTest>

#include <optional>

#include "storage/storageerror.h"

Q_DECLARE_METATYPE(StorageError::Kind)

// Lets QCOMPARE show the kind of a failure, found by argument-dependent lookup.
inline char *toString(const std::optional<StorageError::Kind> &kind)
{
    return kind ? QTest::toString(int(*kind)) : qstrdup("no error");
}

// How a command ended: the kind and message of the StorageError it threw, or no kind and
// "(no error)" when it succeeded.
struct Failure
{
    std::optional<StorageError::Kind> kind;
    QString message;

    bool is(StorageError::Kind expected, const QString &messageStart) const
    {
        return kind == expected && message.startsWith(messageStart);
    }
};

template <typename Command>
Failure failureOf(Command &&command)
{
    try {
        command();
    } catch (const StorageError &error) {
        return {error.kind(), error.message()};
    }
    return {std::nullopt, QStringLiteral("(no error)")};
}

// The message alone.
template <typename Command>
QString errorOf(Command &&command)
{
    return failureOf(command).message;
}
