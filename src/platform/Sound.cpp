/*
 * Keeps decoded waves in the order they were added and hands them by index to the sound module.
 * Initialize must have succeeded on the device first, otherwise Play does nothing.
 */
#include "Sound.h"

#include "resources/ZLIBArchive.h"

bool TSoundDevice::Initialize() {
    TSoundOutput* output = SoundOutput();
    Initialized_ = output && output->HasOutput();
    return Initialized_;
}

TWaveList::TWaveList(TSoundDevice& device) : Device_(device) {}

TWaveList::~TWaveList() = default;

bool TWaveList::Add(const QByteArray& wave) {
    TSoundClip clip = DecodeWave(wave.constData(), size_t(wave.size()));
    // A refused wave takes no index, so the waves added after it sit one lower.
    if (!clip)
        return false;
    Waves_.push_back(std::move(clip));
    return true;
}

bool TWaveList::LoadFromArchive(TZLBArchive& archive, const std::string& member) {
    try {
        const std::string bytes = archive.Extract(member);
        return Add(QByteArray(bytes.data(), qsizetype(bytes.size())));
    } catch (const EZLBError&) {
        return false;
    }
}

void TWaveList::Clear() {
    Waves_.clear();
}

void TWaveList::Play(int index) {
    if (!Device_.Initialized() || index < 0 || index >= Count())
        return;
    SoundOutput()->Play(Waves_[size_t(index)]); // Initialized: the module is there
}
