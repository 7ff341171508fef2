#include "lesson/LessonWaves.h"

#include "common/ProgramFolder.h"
#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"

#include <QFileInfo>
#include <QIODevice>
#include <algorithm>

std::array<std::string, TLessonWaves::kCount> TLessonWaves::MemberNames(int machineType) {
    const std::string n = std::to_string(machineType);
    return {"metronom1.wav", "error" + n + ".wav", "enter" + n + ".wav", "key" + n + ".wav"};
}

TLessonWaves::TLessonWaves() = default;

TLessonWaves::~TLessonWaves() = default;

int TLessonWaves::Load(int machineType) {
    Clips_ = {};
    Started_ = false;
    const QString archivePath = ProgramFolderPath(QStringLiteral("sounds.zlb"));
    if (!QFileInfo::exists(archivePath))
        return 0;
    try {
        TZLBArchive archive;
        archive.OpenFile(archivePath);
        const auto names = MemberNames(machineType == 1 ? 1 : 2); // any value but 1: electronic
        for (int i = 0; i < kCount; ++i)
            LoadFromArchive(names[size_t(i)], archive, [&](QIODevice& s) {
                const QByteArray bytes = s.readAll();
                Clips_[size_t(i)] = DecodeWave(bytes.constData(), size_t(bytes.size())); // damaged: silent
            });
    } catch (const std::exception&) {
        Clips_ = {}; // a damaged archive: silent
        return 0;
    }
    return int(std::count_if(Clips_.begin(), Clips_.end(), [](const TSoundClip& c) { return c != nullptr; }));
}

bool TLessonWaves::Loaded(int index) const {
    return index >= 0 && index < kCount && Clips_[size_t(index)];
}

// The audio system (the sound module, libpulse, the sound server connection and the module's
// mixing thread) costs a few megabytes; it is started by the first sound actually played, never by
// opening a lesson.
void TLessonWaves::Play(int index) {
    if (!Loaded(index))
        return;
    if (!Started_) {
        Started_ = true;
        TSoundOutput* output = SoundOutput();
        Output_ = output && output->HasOutput() ? output : nullptr;
    }
    if (Output_)
        Output_->Play(Clips_[size_t(index)]);
}
