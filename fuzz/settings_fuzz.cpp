// Fuzz target: any bytes as "typoria.ini". Every key reads within its range or as its default, and
// a value written reads back exactly while the lines the write did not touch keep their bytes.
#include "common/Cp1250.h"
#include "common/OptionKeys.h"
#include "common/OptionsReg.h"

#include <QByteArrayView>
#include <QFile>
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
        return QString::fromLocal8Bit(dir) + QStringLiteral("/typoria.ini");
    }();
    // The last bytes (after the last 0xFF, if any) are the value to write; the rest is the file.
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
    for (const TIntKey& key : kIntKeys) {
        const int v = reg.Read(key);
        if (v != key.Default && (v < key.Min || v > key.Max))
            std::abort();
    }
    reg.Read(OptKeys::UseBackspace);
    reg.Read(OptKeys::LessonFont);
    reg.Read(OptKeys::DBPath);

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
