// The sound module: the audio output through Qt Multimedia (QSoundEffect), built as
// "libtyporia_sound.so" beside the executable so that nothing but playing a sound maps Multimedia,
// its network library and the sound server's codecs.
#include "common/Module.h"
#include "common/SoundOutput.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {

class TQtVoice final : public TSoundVoice {
public:
    explicit TQtVoice(const QString& file) { Effect_.setSource(QUrl::fromLocalFile(file)); }
    void Play() override {
        Effect_.stop();
        Effect_.play();
    }
    bool Playing() const override { return Effect_.isPlaying(); }
    bool Broken() const override { return Effect_.status() == QSoundEffect::Error; }

private:
    QSoundEffect Effect_;
};

class TQtSoundOutput final : public TSoundOutput {
public:
    bool HasOutput() override { return !QMediaDevices::audioOutputs().isEmpty(); }
    std::unique_ptr<TSoundVoice> CreateVoice(const QString& waveFile) override {
        return std::make_unique<TQtVoice>(waveFile);
    }
};

} // namespace

TYPORIA_MODULE_ENTRY TSoundOutput* typoria_sound_output(int version) {
    static TQtSoundOutput output;
    return version == TSoundOutput::kVersion ? &output : nullptr;
}
