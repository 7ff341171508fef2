#include "RegularFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TFileStatus StatusOfErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return TFileStatus::Missing;
    default:
        return TFileStatus::Unreadable;
    }
}

class TFd {
public:
    explicit TFd(int fd) : Fd_(fd) {}
    ~TFd() {
        if (Fd_ >= 0)
            ::close(Fd_);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int get() const { return Fd_; }

private:
    int Fd_;
};

// Reads up to `limit` bytes (fewer at the end of the file) into `bytes`.
bool ReadUpTo(int fd, qint64 limit, qint64 sizeHint, QByteArray& bytes) {
    bytes.clear();
    // The size on disk is only a hint (the file may change); reserving it avoids regrowth.
    bytes.reserve(qsizetype(std::clamp<qint64>(sizeHint, 0, limit)));
    char buffer[65536];
    qint64 total = 0;
    while (total < limit) {
        const size_t want = size_t(std::min<qint64>(qint64(sizeof buffer), limit - total));
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            bytes.clear();
            return false;
        }
        if (got == 0)
            break;
        bytes.append(buffer, qsizetype(got));
        total += got;
    }
    return true;
}

// Opens a regular file for reading without ever blocking; -1 with `status` set otherwise.
int OpenRegular(const QString& path, TFileStatus& status, struct stat& st) {
    status = TFileStatus::Ok;
    // No file has a NUL in its name: the system would open the name cut short at it, a file the
    // caller never checked.
    if (path.isEmpty() || path.contains(QChar(0))) {
        status = TFileStatus::Missing;
        return -1;
    }
    const QByteArray name = QFile::encodeName(path);
    // Checked before the open as well, so a device is never even opened.
    if (::stat(name.constData(), &st) != 0) {
        status = StatusOfErrno(errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        status = TFileStatus::NotRegular;
        return -1;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        status = StatusOfErrno(errno);
        return -1;
    }
    // The name may have been swapped for something else between the two looks.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        status = TFileStatus::NotRegular;
        return -1;
    }
    return fd;
}

} // namespace

TFileStatus RegularFileStatus(const QString& path) {
    struct stat st;
    if (path.isEmpty() || path.contains(QChar(0)))
        return TFileStatus::Missing;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return StatusOfErrno(errno);
    return S_ISREG(st.st_mode) ? TFileStatus::Ok : TFileStatus::NotRegular;
}

TFileStatus ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes) {
    bytes.clear();
    TFileStatus status;
    struct stat st;
    const TFd fd(OpenRegular(path, status, st));
    if (fd.get() < 0)
        return status;
    if (st.st_size > maxBytes)
        return TFileStatus::TooLarge;
    // One byte past the bound tells a file that grew since fstat.
    if (!ReadUpTo(fd.get(), maxBytes + 1, st.st_size, bytes))
        return TFileStatus::Unreadable;
    if (bytes.size() > maxBytes) {
        bytes.clear();
        bytes.squeeze();
        return TFileStatus::TooLarge;
    }
    return TFileStatus::Ok;
}

TFileStatus ReadRegularFileHead(const QString& path, qint64 headBytes, QByteArray& bytes, bool* truncated) {
    bytes.clear();
    if (truncated)
        *truncated = false;
    TFileStatus status;
    struct stat st;
    const TFd fd(OpenRegular(path, status, st));
    if (fd.get() < 0)
        return status;
    if (!ReadUpTo(fd.get(), headBytes + 1, st.st_size, bytes))
        return TFileStatus::Unreadable;
    if (bytes.size() > headBytes) {
        bytes.truncate(qsizetype(headBytes));
        if (truncated)
            *truncated = true;
    }
    return TFileStatus::Ok;
}

TFileStatus OpenRegularFile(QFile& file, const QString& path) {
    TFileStatus status;
    struct stat st;
    const int fd = OpenRegular(path, status, st);
    if (fd < 0)
        return status;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return TFileStatus::Unreadable;
    }
    return TFileStatus::Ok;
}
