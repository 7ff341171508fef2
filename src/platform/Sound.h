// The games' sound device and wave lists: waves read from archives, played without waiting,
// several at once (the sound server mixes them); everything is silent when there is no device.
#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

class TSoundVoice;
class TZLBArchive;

class TSoundDevice {
public:
    // True when the machine has an audio output (the sound module is loaded to find out); a
    // failure leaves the device silent.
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

    // Adds a RIFF/WAVE file's bytes as the next wave; false (nothing added) when they are not one.
    bool Add(const QByteArray& wave);
    // Adds an archive member; false when it is missing, unreadable or not a wave.
    bool LoadFromArchive(TZLBArchive& archive, const std::string& member);
    int Count() const { return int(Waves_.size()); }
    void Clear();

    // Starts wave `index` and returns at once. The same wave may sound several times at once.
    void Play(int index);

    // Voices per wave: how many copies of one wave can overlap.
    static constexpr int kVoices = 4;

private:
    struct TWave {
        QString File;
        std::vector<std::unique_ptr<TSoundVoice>> Voices; // made on first play
        int Next = 0;
    };

    TSoundDevice& Device_;
    std::unique_ptr<QTemporaryDir> Dir_;
    std::vector<TWave> Waves_;
};

// A RIFF/WAVE header with a "fmt " chunk: what the sound server can be given.
bool LooksLikeWave(const QByteArray& bytes);
