/*
 * Locks single bytes of a file, one byte per slot, through two separately opened descriptions. Fd_
 * takes and drops the locks, while TestFd_ only asks, because a description never conflicts with
 * its own locks. Acquire polls with a sleep between tries, and LockedByNobody changes nothing.
 */
#include "SharedLocks.h"

#include "LockSleep.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

int OpenLockFile(const QString& path) {
    // O_CLOEXEC: a child process (a URL opener, a help viewer) must not inherit and keep our locks.
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw std::runtime_error("cannot open lock file " + path.toStdString() + ": " + std::strerror(errno));
    return fd;
}

struct flock Range(short type, off_t slot) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = slot;
    fl.l_len = 1;
    fl.l_pid = 0; // required by the OFD calls
    return fl;
}

} // namespace

TSharedLockFile::TSharedLockFile(const QString& path) {
    Fd_ = OpenLockFile(path);
    // The destructor does not run when a constructor throws, so Fd_ has to be closed here.
    try {
        TestFd_ = OpenLockFile(path);
    } catch (...) {
        ::close(Fd_);
        throw;
    }
}

TSharedLockFile::~TSharedLockFile() {
    ::close(TestFd_);
    ::close(Fd_);
}

bool TSharedLockFile::Acquire(off_t slot, int tries, int waitMs) {
    for (int i = 0; i < tries; ++i) {
        struct flock fl = Range(F_WRLCK, slot);
        if (::fcntl(Fd_, F_OFD_SETLK, &fl) == 0)
            return true;
        // Only a lock held elsewhere or an interrupted call is worth another try.
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            return false;
        // No sleep follows the last try: 15 tries make 14 waits of 100 ms, about 1.4 seconds.
        if (i + 1 < tries)
            LockSleep(waitMs);
    }
    return false;
}

void TSharedLockFile::Release(off_t slot) {
    struct flock fl = Range(F_UNLCK, slot);
    ::fcntl(Fd_, F_OFD_SETLK, &fl);
}

bool TSharedLockFile::LockedByNobody(off_t slot) const {
    struct flock fl = Range(F_WRLCK, slot);
    if (::fcntl(TestFd_, F_OFD_GETLK, &fl) != 0)
        return false; // cannot tell: treat the session as alive rather than purge it
    // The kernel sets l_type to F_UNLCK when the lock could be placed, and otherwise describes the
    // lock in the way.
    return fl.l_type == F_UNLCK;
}
