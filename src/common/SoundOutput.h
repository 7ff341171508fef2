// The audio output the lesson sounds and the games' waves are played through. It lives in the
// sound module ("libtyporia_sound.so", Qt Multimedia), loaded by the first sound played.
#pragma once

#include <QString>
#include <memory>

// One wave file ready to be played.
class TSoundVoice {
public:
    virtual ~TSoundVoice() = default;
    // Starts the wave from its beginning without waiting; a voice still sounding starts again.
    virtual void Play() = 0;
    virtual bool Playing() const = 0;
    // The file could not be read as a sound: playing it stays silent.
    virtual bool Broken() const = 0;
};

class TSoundOutput {
public:
    // Raised whenever the interface changes: a module built for another one is not used.
    static constexpr int kVersion = 1;

    // Whether the machine has an audio output at all.
    virtual bool HasOutput() = 0;
    virtual std::unique_ptr<TSoundVoice> CreateVoice(const QString& waveFile) = 0;

protected:
    ~TSoundOutput() = default;
};

// The sound module's output, loaded on the first call; nullptr when the module is missing or
// damaged (then every sound is silent, as without a device).
TSoundOutput* SoundOutput();

inline constexpr char kSoundModuleFile[] = "libtyporia_sound.so";
inline constexpr char kSoundModuleEntry[] = "typoria_sound_output";
using TSoundModuleEntry = TSoundOutput* (*)(int version);
