#include "Sound.h"

#include "common/SoundOutput.h"
#include "resources/ZLIBArchive.h"

#include <QFile>

bool TSoundDevice::Initialize() {
    TSoundOutput* output = SoundOutput();
    Initialized_ = output && output->HasOutput();
    return Initialized_;
}

bool LooksLikeWave(const QByteArray& bytes) {
    return bytes.size() >= 44 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE" &&
           bytes.indexOf("fmt ") >= 12;
}

TWaveList::TWaveList(TSoundDevice& device) : Device_(device) {}

TWaveList::~TWaveList() = default;

bool TWaveList::Add(const QByteArray& wave) {
    if (!LooksLikeWave(wave))
        return false;
    // The sound server plays files: each wave is written once into a private folder that lives as
    // long as the list, so playing never waits for anything but starting the effect.
    if (!Dir_) {
        Dir_ = std::make_unique<QTemporaryDir>();
        if (!Dir_->isValid()) {
            Dir_.reset();
            return false;
        }
    }
    const QString file = Dir_->filePath(QStringLiteral("wave%1.wav").arg(Waves_.size()));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(wave) != wave.size())
        return false;
    TWave w;
    w.File = file;
    Waves_.push_back(std::move(w));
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
    Dir_.reset();
}

void TWaveList::Play(int index) {
    if (!Device_.Initialized() || index < 0 || index >= Count())
        return;
    TWave& w = Waves_[size_t(index)];
    // A free voice if there is one, else the one started longest ago.
    TSoundVoice* voice = nullptr;
    for (const auto& v : w.Voices)
        if (!v->Playing()) {
            voice = v.get();
            break;
        }
    if (!voice && int(w.Voices.size()) < kVoices) {
        w.Voices.push_back(SoundOutput()->CreateVoice(w.File)); // Initialized: the module is there
        voice = w.Voices.back().get();
    }
    if (!voice) {
        voice = w.Voices[size_t(w.Next)].get();
        w.Next = (w.Next + 1) % kVoices;
    }
    if (voice->Broken())
        return; // a damaged wave stays silent
    voice->Play();
}
