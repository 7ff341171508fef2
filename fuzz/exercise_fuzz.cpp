// Fuzz target: any bytes as an exercise text file, read the ways the program reads one: the
// lesson's LoadExerciseText, the chooser's entry (markers from the head), and a short head.
#include "common/TextFile.h"
#include "common/TextUtils.h"
#include "exercises/ExerciseFiles.h"
#include "lesson/TypingLogic.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int InputFile() {
    static const int fd = memfd_create("exercise_fuzz", 0);
    if (fd < 0)
        std::abort();
    return fd;
}

// What every reader promises: lines hold no line break and no NUL.
void CheckLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = InputFile();
    if (ftruncate(fd, 0) != 0 || (size > 0 && pwrite(fd, data, size, 0) != ssize_t(size)))
        std::abort();
    static const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);

    // The width comes from the input so wrapping is tried at many widths.
    const int width = size > 0 ? 1 + data[0] % 90 : 40;
    TTypingLogic logic;
    const int result = logic.LoadExerciseText(path, width);
    if ((result == 0) != (logic.LoadStatus() == TTextStatus::Ok))
        std::abort();
    if (logic.SourceLines())
        CheckLines(*logic.SourceLines());
    CheckLines(logic.ExpectedLines());
    if (result != 0 && logic.HasText())
        std::abort();

    try {
        const TItem item = ReadExerciseItem(path);
        if (item.Title.empty() || item.Title.find_first_of("\r\n") != std::string::npos)
            std::abort();
    } catch (const EExerciseFileError&) {
    }

    // A head that ends inside a character or a line.
    std::vector<std::string> head;
    const qint64 headBytes = size > 1 ? 1 + data[1] % 64 : 8;
    if (ReadTextHeadLines(path, headBytes, head) == TTextStatus::Ok)
        CheckLines(head);
    return 0;
}
