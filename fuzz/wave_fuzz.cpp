// Fuzz target: any bytes as a wave archive member. The decoder either refuses them or gives a
// clip with samples, and that clip, written out as a wave in the output's own format, decodes to
// the same samples.
#include "common/SoundOutput.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Le(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TSoundClip clip = DecodeWave(reinterpret_cast<const char*>(data), size);
    if (!clip)
        return 0;
    if (clip->empty())
        std::abort();
    if (clip->size() > 4'000'000)
        return 0; // a long clip is no fault, but too slow to write out again here
    std::string wav = "RIFF";
    Le(wav, uint32_t(36 + clip->size() * 2), 4);
    wav += "WAVEfmt ";
    Le(wav, 16, 4);
    Le(wav, 1, 2);
    Le(wav, 1, 2);
    Le(wav, TSoundOutput::kRate, 4);
    Le(wav, TSoundOutput::kRate * 2, 4);
    Le(wav, 2, 2);
    Le(wav, 16, 2);
    wav += "data";
    Le(wav, uint32_t(clip->size() * 2), 4);
    for (int16_t s : *clip)
        Le(wav, uint16_t(s), 2);
    const TSoundClip again = DecodeWave(wav.data(), wav.size());
    if (!again || *again != *clip)
        std::abort();
    return 0;
}
