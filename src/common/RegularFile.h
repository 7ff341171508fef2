// Reading plain files without surprises: a path is read only when it is a regular file after
// following links (a FIFO, a device, a socket or a folder is refused before anything could block),
// the open never waits, and every read is bounded so a huge or endless file cannot eat memory.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

enum class TFileStatus {
    Ok,
    Missing,    // no such file (or a dangling link)
    NotRegular, // a folder, FIFO, device or socket
    TooLarge,   // longer than the reader's bound
    Unreadable, // exists but cannot be opened or read (rights, I/O error)
};

// What `path` is after following links, without opening it: Ok for a regular file, NotRegular,
// Missing (a dangling link too) or Unreadable (the path cannot be searched).
TFileStatus RegularFileStatus(const QString& path);

// The whole file into `bytes` when it is regular and at most `maxBytes` long; `bytes` is empty
// unless the result is Ok.
TFileStatus ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes);

// At most the first `headBytes` of a regular file, whatever its length; `truncated` (optional)
// tells whether the file goes on past them.
TFileStatus ReadRegularFileHead(const QString& path, qint64 headBytes, QByteArray& bytes,
                                bool* truncated = nullptr);

// Opens `file` for unbuffered reading on a regular file without ever blocking, for readers that
// stream (archives); the status says why it was not opened.
TFileStatus OpenRegularFile(QFile& file, const QString& path);
