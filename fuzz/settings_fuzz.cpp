// Fuzz target: any bytes as "typoria.ini". Every key reads within its range or as its default, and
// a value written reads back exactly while the lines the write did not touch keep their bytes.
#include "common/Cp1250.h"
#include "common/OptionKeys.h"
#include "common/OptionsReg.h"

#include <QByteArrayView>
#include <QFile>
#include <QHash>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

const TIntKey kIntKeys[] = {OptKeys::ScrollStyle, OptKeys::EndLineMode,    OptKeys::Keyboard,
                            OptKeys::BcgColor,    OptKeys::TmpColor,       OptKeys::ErrColor,
                            OptKeys::CorColor,    OptKeys::LessonFontSize, OptKeys::SoundMachineType,
                            OptKeys::Autopause,   OptKeys::MetronomSpeed,  OptKeys::LastID_STUDENT,
                            OptKeys::LastID_GROUP};

// The number keys, then a flag and two texts.
constexpr size_t IntKeyCount = sizeof kIntKeys / sizeof kIntKeys[0];
constexpr size_t KeyCount = IntKeyCount + 3;
constexpr size_t KeysPerInput = 3;

// Reads key `index`: a number within its range or as its default.
void ReadKey(const TPrgReg& reg, size_t index) {
    if (index < IntKeyCount) {
        const TIntKey& key = kIntKeys[index];
        const int v = reg.Read(key);
        if (v != key.Default && (v < key.Min || v > key.Max))
            std::abort();
    } else if (index == IntKeyCount) {
        reg.Read(OptKeys::UseBackspace);
    } else if (index == IntKeyCount + 1) {
        reg.Read(OptKeys::LessonFont);
    } else {
        reg.Read(OptKeys::DBPath);
    }
}

// Removed when the run ends; a crash leaves them, and the artifact names the input anyway.
std::string inputFolder, inputName;
void RemoveInput() {
    unlink(inputName.c_str());
    rmdir(inputFolder.c_str());
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return f.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The store replaces its file on a write, so the input lives in a real file of its own.
    static const QString path = [] {
        // tmpfs: the store saves through a temporary file and a rename on every write.
        char dir[] = "/dev/shm/settings_fuzz.XXXXXX";
        if (!mkdtemp(dir))
            std::abort();
        inputFolder = dir;
        inputName = inputFolder + "/typoria.ini";
        std::atexit(RemoveInput);
        return QString::fromStdString(inputName);
    }();
    // The last bytes (after the last 0xFF) are the value to write; the rest is the file. An input
    // without 0xFF is a file that is only read: the write, with its save through a temporary file
    // and a rename and two more reads of the whole file, cost as much as all the reads before it.
    size_t split = size;
    while (split > 0 && data[split - 1] != 0xFF)
        --split;
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(split > 0 ? split - 1 : size));
    const std::string valueBytes(reinterpret_cast<const char*>(data) + split, split > 0 ? size - split : 0);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(file) != file.size())
            std::abort();
    }

    TPrgReg reg(path);
    // The store reads the whole file again for every key, and the keys of a kind differ only in
    // name and range: each input reads a few keys in turn, starting where a hash of the file says,
    // so every key still meets every kind of file across inputs.
    const size_t first = size_t(qHash(file));
    for (size_t k = 0; k < KeysPerInput; ++k)
        ReadKey(reg, (first + k) % KeyCount);

    if (split == 0)
        return 0;
    const QString value = cp1250::Decode(valueBytes);
    if (!reg.WriteString(QStringLiteral("Options"), QStringLiteral("FuzzKey"), value))
        return 0;
    QString expected = value;
    expected.replace(QLatin1String("\r\n"), QLatin1String(" "));
    expected.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (reg.ReadString(QStringLiteral("Options"), QStringLiteral("FuzzKey"), QStringLiteral("\x01")) !=
        expected)
        std::abort();
    // Everything before the first line the write could have touched is kept byte for byte (a
    // cp1250 file may have to become UTF-8 as a whole to hold the new value).
    if (!QByteArrayView(file).isValidUtf8())
        return 0;
    const QByteArray after = FileBytes(path);
    const qsizetype section = file.indexOf("[");
    const qsizetype kept = section < 0 ? file.size() : section;
    if (after.left(kept) != file.left(kept))
        std::abort();
    return 0;
}
