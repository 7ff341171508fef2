#include "common/SoundOutput.h"

#include "common/Module.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstring>

TSoundOutput* SoundOutput() {
    static TSoundOutput* const output = [] {
        QString error;
        const auto entry = reinterpret_cast<TSoundModuleEntry>(
            ModuleEntry(QString::fromLatin1(kSoundModuleFile), kSoundModuleEntry, &error));
        TSoundOutput* out = entry ? entry(TSoundOutput::kVersion) : nullptr;
        if (!out)
            qWarning("typoria: no sound module, sounds stay silent (%s)", qPrintable(error));
        return out;
    }();
    return output;
}

namespace {

uint32_t Le(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// One sample as a value in [-1, 1].
double Sample(const unsigned char* p, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        const uint32_t v = Le(p, 4);
        std::memcpy(&f, &v, 4);
        return std::isfinite(f) ? std::clamp(double(f), -1.0, 1.0) : 0.0;
    }
    switch (bits) {
    case 8:
        return (int(p[0]) - 128) / 128.0; // 8-bit samples are unsigned
    case 16:
        return int16_t(Le(p, 2)) / 32768.0;
    case 24:
        return int32_t(Le(p, 3) << 8) / 2147483648.0;
    default:
        return int32_t(Le(p, 4)) / 2147483648.0;
    }
}

} // namespace

TSoundClip DecodeWave(const char* data, size_t size) {
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    if (!data || size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        return nullptr;
    // The RIFF length is often wrong in files written by streaming tools: the chunks are walked up
    // to the real end of the bytes instead.
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    const unsigned char* pcm = nullptr;
    size_t pcmBytes = 0;
    for (size_t at = 12; at + 8 <= size;) {
        const uint32_t length = Le(b + at + 4, 4);
        const size_t body = at + 8;
        const size_t avail = std::min<size_t>(length, size - body);
        if (std::memcmp(b + at, "fmt ", 4) == 0 && avail >= 16) {
            format = uint16_t(Le(b + body, 2));
            channels = uint16_t(Le(b + body + 2, 2));
            rate = Le(b + body + 4, 4);
            bits = uint16_t(Le(b + body + 14, 2));
            if (format == kFormatExtensible && avail >= 40)
                format = uint16_t(Le(b + body + 24, 2)); // the sub-format GUID starts with the format
            haveFormat = true;
        } else if (std::memcmp(b + at, "data", 4) == 0 && haveFormat && !pcm) {
            pcm = b + body;
            pcmBytes = avail; // a cut-off data chunk plays as far as it goes
        }
        at = body + size_t(length) + (length & 1); // chunks are padded to even lengths
        if (at < body)
            break;
    }
    const bool isFloat = format == kFormatFloat && bits == 32;
    if (!pcm || channels == 0 || rate < 1000 || rate > 384000 || !(format == kFormatPcm || isFloat) ||
        !(bits == 8 || bits == 16 || bits == 24 || bits == 32))
        return nullptr;
    const size_t frameBytes = size_t(channels) * (bits / 8);
    const size_t frames = pcmBytes / frameBytes;
    if (frames == 0)
        return nullptr;
    // Mono by averaging the channels, then the stream's rate by linear interpolation (the sounds are
    // clicks and beeps, where that is inaudible).
    std::vector<double> mono(frames);
    for (size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += Sample(pcm + f * frameBytes + size_t(c) * (bits / 8), bits, isFloat);
        mono[f] = sum / channels;
    }
    const double step = double(rate) / TSoundOutput::kRate;
    const auto outFrames = size_t(std::ceil(double(frames) / step));
    auto out = std::make_shared<std::vector<int16_t>>(outFrames);
    for (size_t i = 0; i < outFrames; ++i) {
        const double pos = double(i) * step;
        const auto j = size_t(pos);
        const double frac = pos - double(j);
        const double a = mono[std::min(j, frames - 1)];
        const double c = mono[std::min(j + 1, frames - 1)];
        // Scaled back as 16-bit samples were read, so such a wave at the stream's rate stays exact.
        (*out)[i] = int16_t(std::lrint(std::clamp((a + (c - a) * frac) * 32768.0, -32768.0, 32767.0)));
    }
    return out;
}
