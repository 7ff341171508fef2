// The games' sound device and wave lists: waves read from archives, played without waiting,
// several at once (the sound module's one stream mixes them); everything is silent without a device.
#pragma once

#include "common/SoundOutput.h"

#include <QByteArray>
#include <string>
#include <vector>

class TZLBArchive;

class TSoundDevice {
public:
    // True when the sound module is there and could start its sound library (it is loaded to find
    // out); a failure leaves the device silent. A missing sound server is no failure: the output
    // stays silent until one appears.
    bool Initialize();
    void Finalize() { Initialized_ = false; }
    bool Initialized() const { return Initialized_; }

private:
    bool Initialized_ = false;
};

class TWaveList {
public:
    explicit TWaveList(TSoundDevice& device);
    ~TWaveList();
    TWaveList(const TWaveList&) = delete;
    TWaveList& operator=(const TWaveList&) = delete;

    // Adds a RIFF/WAVE file's bytes as the next wave, decoded once into the output's format; false
    // (nothing added) when they are not a PCM wave.
    bool Add(const QByteArray& wave);
    // Adds an archive member; false when it is missing, unreadable or not a wave.
    bool LoadFromArchive(TZLBArchive& archive, const std::string& member);
    int Count() const { return int(Waves_.size()); }
    void Clear();

    // Starts wave `index` and returns at once. The same wave may sound several times at once.
    void Play(int index);

private:
    TSoundDevice& Device_;
    std::vector<TSoundClip> Waves_;
};
