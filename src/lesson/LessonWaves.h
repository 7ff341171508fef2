// TLessonWaves: the lesson page's four sounds, read from "sounds.zlb" and played on the one
// output stream.
#pragma once

#include "common/SoundOutput.h"

#include <array>
#include <string>

// The four lesson sounds (0 metronome, 1 error, 2 Enter, 3 key), decoded once when they are read.
// The audio output (the sound module) is loaded by the first Play: a lesson with sound off never
// starts the audio system. Without an output every Play is silent.
class TLessonWaves {
public:
    static constexpr int kCount = 4;
    // Member names in wave order for a machine type ("metronom1.wav", "error%d.wav", ...).
    static std::array<std::string, kCount> MemberNames(int machineType);

    TLessonWaves();
    ~TLessonWaves();
    TLessonWaves(const TLessonWaves&) = delete;
    TLessonWaves& operator=(const TLessonWaves&) = delete;

    // Reads the members from "sounds.zlb" in the program folder; a missing archive or member
    // leaves that sound silent. Returns how many sounds are ready.
    int Load(int machineType);
    bool Loaded(int index) const;
    // Whether the audio system was started (by the first Play of a loaded sound).
    bool Started() const { return Started_; }
    // Starts the sound without waiting, over whatever still sounds (the same sound too).
    void Play(int index);

private:
    bool Started_ = false;
    TSoundOutput* Output_ = nullptr;
    std::array<TSoundClip, kCount> Clips_;
};
