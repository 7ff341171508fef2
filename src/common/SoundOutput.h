// The audio output the lesson sounds and the games' waves are played through: one stream, opened by
// the first sound and mixed in the sound module ("libtyporia_sound.so"), which that sound loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A wave decoded into the stream's format: signed 16-bit mono samples at TSoundOutput::kRate.
using TSoundClip = std::shared_ptr<const std::vector<int16_t>>;

class TSoundOutput {
public:
    // Raised whenever the interface changes: a module built for another one is not used.
    static constexpr int kVersion = 2;
    // The stream's format; every clip is converted to it when it is decoded.
    static constexpr int kRate = 44100;

    // Whether the module could start its sound library at all. A machine without a sound server
    // still has an output: it stays silent until a server appears.
    virtual bool HasOutput() = 0;
    // Starts the clip from its beginning, mixed over whatever is sounding (the same clip too), and
    // returns at once: it never waits for the sound server, also not for the first sound, which
    // opens the stream. Without a server the clip is dropped.
    virtual void Play(const TSoundClip& clip) = 0;

protected:
    ~TSoundOutput() = default;
};

// The sound module's output, loaded on the first call; nullptr when the module is missing or
// damaged (then every sound is silent, as without a device).
TSoundOutput* SoundOutput();

// A RIFF/WAVE file with PCM samples (8, 16, 24 or 32-bit integers or 32-bit floats, any rate, any
// number of channels) converted to the stream's format; nullptr when the bytes are not such a file
// or hold no samples.
TSoundClip DecodeWave(const char* data, size_t size);

inline constexpr char kSoundModuleFile[] = "libtyporia_sound.so";
inline constexpr char kSoundModuleEntry[] = "typoria_sound_output";
using TSoundModuleEntry = TSoundOutput* (*)(int version);
