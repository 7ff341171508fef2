// Fuzz target: any bytes as an archive file. The reader may only answer with its own errors.
#include "ZlbFuzzInput.h"
#include "resources/ZLIBArchive.h"

#include <QBuffer>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Members looked at per input. A packed registry of a few bytes can state thousands of entries;
// every entry runs the same code, and each extraction opens and resolves the file again, so
// taking all of them only made each input slower.
constexpr int MaxEntries = 16;

// The reader opens its file by name for every operation, so every input goes into one file on
// tmpfs: a plain name, resolved without the /proc link walk of a memfd and never synced.
struct InputFile {
    QString path;
    int fd = -1;
};

// Removed when the run ends; a crash leaves them, and the artifact names the input anyway.
std::string inputFolder, inputName;
void RemoveInput() {
    unlink(inputName.c_str());
    rmdir(inputFolder.c_str());
}

const InputFile& Input() {
    static const InputFile file = [] {
        char dir[] = "/dev/shm/zlb_fuzz.XXXXXX";
        if (!mkdtemp(dir))
            std::abort();
        InputFile f;
        const std::string name = std::string(dir) + "/input.zlb";
        inputFolder = dir;
        inputName = name;
        std::atexit(RemoveInput);
        f.fd = open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (f.fd < 0)
            std::abort();
        f.path = QString::fromStdString(name);
        return f;
    }();
    return file;
}

// One successful extraction yields exactly the stated size.
void RequireSize(int64_t got, const TZLBEntry& entry) {
    if (got != entry.UnpackedSize)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const InputFile& input = Input();
    const std::string file = ZlbFuzzArchive(data, size);
    if (ftruncate(input.fd, 0) != 0 || pwrite(input.fd, file.data(), file.size(), 0) != ssize_t(file.size()))
        std::abort();

    TZLBArchive archive;
    try {
        archive.OpenFile(input.path);
    } catch (const EZLBError&) {
        return 0;
    }
    // Each entry is taken one of the three ways (into a device without and with the CRC check,
    // or by name into a string); the first byte's free bits pick where the turn starts, so every
    // way meets every entry across inputs.
    const unsigned turn = size > 0 ? data[0] >> 1 : 0;
    const int count = archive.Count();
    for (int i = 0; i < count && i < MaxEntries; ++i) {
        const TZLBEntry entry = archive.GetEntry(i);
        const std::string name = entry.EntryPath + entry.EntryName;
        const int found = archive.IndexOf(name);
        if (found < 0 || found > i)
            std::abort(); // every entry's own name finds it or an earlier duplicate
        const unsigned way = (turn + unsigned(i)) % 3;
        try {
            if (way < 2) {
                archive.CheckCRC = way == 1;
                QBuffer target;
                target.open(QIODevice::ReadWrite);
                archive.ExtractByIndex(i, target);
                RequireSize(target.size(), entry);
            } else {
                archive.CheckCRC = (turn & 0x40) != 0;
                const std::string bytes = archive.Extract(name);
                if (found == i)
                    RequireSize(int64_t(bytes.size()), entry);
            }
        } catch (const EZLBError&) {
        }
    }
    return 0;
}
