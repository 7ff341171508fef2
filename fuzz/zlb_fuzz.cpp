// Fuzz target: any bytes as an archive file. The reader may only answer with its own errors.
#include "ZlbFuzzInput.h"
#include "resources/ZLIBArchive.h"

#include <QBuffer>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The reader works on files, so every input goes into one in-memory file.
int InputFile() {
    static const int fd = memfd_create("zlb_fuzz", 0);
    if (fd < 0)
        std::abort();
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = InputFile();
    const std::string file = ZlbFuzzArchive(data, size);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, file.data(), file.size(), 0) != ssize_t(file.size()))
        std::abort();
    static const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);

    TZLBArchive archive;
    try {
        archive.OpenFile(path);
    } catch (const EZLBError&) {
        return 0;
    }
    const int count = archive.Count();
    for (int i = 0; i < count && i < 64; ++i) {
        const TZLBEntry entry = archive.GetEntry(i);
        for (bool check : {false, true}) {
            archive.CheckCRC = check;
            QBuffer target;
            target.open(QIODevice::ReadWrite);
            try {
                archive.ExtractByIndex(i, target);
                if (target.size() != entry.UnpackedSize)
                    std::abort(); // a successful extraction yields exactly the stated size
            } catch (const EZLBError&) {
            }
        }
        try {
            const int found = archive.IndexOf(entry.EntryPath + entry.EntryName);
            if (found < 0 || found > i)
                std::abort(); // every entry's own name finds it or an earlier duplicate
            archive.Extract(entry.EntryPath + entry.EntryName);
        } catch (const EZLBError&) {
        }
    }
    return 0;
}
