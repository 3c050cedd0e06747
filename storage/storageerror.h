#pragma once

#include <QString>

#include "storage/messageerror.h"

// The one failure of the storage layer: a message a person can act on, naming the file and, for a
// damaged file, where reading stopped; and its kind, for code that must tell failures apart.
class StorageError : public MessageError
{
public:
    enum class Kind
    {
        NoFileName,        // no file name was given
        NotFound,          // the file is not there
        FolderNotFound,    // the working folder itself is gone
        PermissionDenied,  // the file or its folder may not be read
        NotRegularFile,    // a folder, pipe, device or socket stands under the name
        AlreadyExists,     // a new list would replace a file that is there
        TooLarge,          // far larger than any list or register
        OutOfMemory,       // the file does not fit in memory
        ReadFailed,        // the system reported an error while reading
        Damaged,           // the bytes are not in the item format
        PastEnd,           // the file ends before the items its layout holds
        NotStorable,       // a typed text holds a character the files cannot hold
        NotWritable,       // the file, or the folder it goes in, cannot be written
        NoSpace,           // the disk or the user's quota is full
        WriteFailed,       // any other failure while saving
        Locked,            // another copy of the program kept the folder busy
        Replaced,          // the file read was put out of place before it could be saved over
        ChangedSinceShown, // a save would overwrite details another program stored after they were shown
    };

    StorageError(Kind kind, QString message);

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// A file, folder or list name as a message shows it: in double quotes, so that blanks at its ends show.
QString quoted(const QString &name);

// The system's own words for an errno value, as messages quote them ("No space left on device").
QString systemErrorText(int error);
