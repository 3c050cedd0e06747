#pragma once

#include <QObject>
#include <QTest>

#include <memory>

#include "tests/common/workingfolder.h"

// The base of a test class whose every test runs in a fresh, empty working folder: made before
// the test's setUp and removed after its tearDown, with whatever the test left in it.
class WorkingFolderTest : public QObject
{
    Q_OBJECT

protected:
    const WorkingFolder &folder() const { return *m_folder; }
    // What a test class does before each test, in the new folder, and after it.
    virtual void setUp() {}
    virtual void tearDown() {}

private slots:
    void init()
    {
        m_folder = std::make_unique<WorkingFolder>();
        QVERIFY(m_folder->isValid());
        setUp();
    }
    void cleanup()
    {
        tearDown();
        m_folder.reset();
    }

private:
    std::unique_ptr<WorkingFolder> m_folder;
};
