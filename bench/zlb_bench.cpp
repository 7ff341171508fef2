// Full extraction of a 20 MB archive of mixed members, against plain zlib uncompress of the same
// members in the same run. Prints both rates and their ratio.
#include "ZlbWriter.h"
#include "resources/ZLIBArchive.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <iostream>
#include <map>
#include <random>
#include <zlib.h>

namespace {

// Generates an archive in a temporary folder, then measures how fast TZLBArchive opens and
// extracts it and how fast bare zlib unpacks the same bytes. Fixture builds the file once and also
// works out where each member's packed data lies, so ZlibUncompress can read the members straight
// from memory without the archive class. Both extraction benchmarks count the same unpacked bytes,
// which makes their rates comparable. RatioReporter keeps the rates by benchmark name, and main
// divides one by the other.
constexpr size_t ArchiveTarget = 20u << 20;

// Text of words, a bitmap of gradients with noise, and noise (stored): what the program's archives
// hold (messages and dictionaries, pictures, compressed sounds and JPEGs).
std::string MakeText(std::mt19937& rng, size_t size) {
    // One literal is split after \xB3 because a hex escape takes in all hex digits that follow,
    // and the "ad" of the next letters would become part of it.
    static const char* words[] = {"ala",
                                  "ma",
                                  "kota",
                                  "pisanie",
                                  "klawiatura",
                                  "palce",
                                  "szybko",
                                  "dok\xB3"
                                  "adnie",
                                  "\xBF\xF3\xB3w",
                                  "lekcja",
                                  "\xE6wiczenie",
                                  "wynik"};
    std::string s;
    while (s.size() < size) {
        s += words[rng() % std::size(words)];
        s += rng() % 9 == 0 ? "\r\n" : " ";
    }
    // The loop may overshoot by part of a word or separator; the cut gives exactly the requested
    // size.
    s.resize(size);
    return s;
}

std::string MakeBitmap(std::mt19937& rng, int w, int h) {
    std::string s(size_t(w) * size_t(h) * 3, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            char* p = &s[(size_t(y) * size_t(w) + size_t(x)) * 3];
            // The low two bits of noise keep rows from repeating exactly. Values past 255 wrap
            // around, here and in the next byte.
            p[0] = char(x + (rng() % 4));
            p[1] = char(y);
            // A checkerboard of 16-pixel squares: x = 20, y = 5 gives 1 + 0, odd, so 200; x = 20,
            // y = 20 gives 1 + 1, even, so 30.
            p[2] = char((x / 16 + y / 16) % 2 ? 200 : 30);
        }
    return s;
}

// Random bytes do not shrink under deflate, so these members take the stored path.
std::string MakeNoise(std::mt19937& rng, size_t size) {
    std::string s(size, '\0');
    for (char& c : s)
        c = char(rng());
    return s;
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    std::string file;
    struct Member {
        size_t offset, packedSize, size;
        bool stored;
    };
    std::vector<Member> members;
    size_t totalUnpacked = 0;

    Fixture() {
        // The fixed seed gives the same member data on each run of the program, so results can be
        // compared between runs.
        std::mt19937 rng(12345);
        std::vector<zlbwrite::Member> list;
        size_t packed = 0; // what the members take in the archive, as the writer will store them
        // Goes by packed size, not by the size of the data, and stops after the member that
        // reaches the target, so the total may run over by part of that member.
        for (int i = 0; packed < ArchiveTarget; ++i) {
            zlbwrite::Member m;
            m.Name = "m" + std::to_string(i);
            switch (i % 4) {
            case 0:
                m.Data = MakeText(rng, 20000 + rng() % 400000);
                break;
            case 1:
                m.Data = MakeBitmap(rng, 200 + int(rng() % 600), 100 + int(rng() % 500));
                break;
            case 2:
                m.Data = MakeNoise(rng, 10000 + rng() % 300000);
                break;
            default:
                m.Data = MakeText(rng, 100 + rng() % 3000);
                break;
            }
            // The smaller of raw and deflated size, since a member that deflate does not shrink is
            // kept raw.
            packed += std::min(m.Data.size(), zlbwrite::Deflate(m.Data, zlbwrite::Options().Level).size());
            list.push_back(std::move(m));
        }
        file = zlbwrite::WriteArchive(list);
        path = dir.filePath(QStringLiteral("bench.zlb"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(file.data(), qint64(file.size()));
        f.close();

        TZLBArchive a;
        a.OpenFile(path);
        // Taken from the 4 bytes that start 20 bytes before the end of the file (36 - 16). It
        // serves below as the offset at which the last member's data ends. memcpy avoids an
        // unaligned read.
        const size_t registry = [&] {
            uint32_t v;
            std::memcpy(&v, file.data() + file.size() - 36 + 16, 4);
            return size_t(v);
        }();
        for (int i = 0; i < a.Count(); ++i) {
            const TZLBEntry e = a.GetEntry(i);
            // The packed size stays 0 for now, because it depends on the offset of the next
            // member.
            members.push_back({e.DataOffset, 0, size_t(e.UnpackedSize), e.Stored});
            totalUnpacked += size_t(e.UnpackedSize);
        }
        // A member's packed data runs up to the start of the next one, so entries must come in
        // offset order with nothing between them. Offsets 100 and 250 with registry at 400 give
        // 150 bytes each.
        for (size_t i = 0; i < members.size(); ++i)
            members[i].packedSize =
                (i + 1 < members.size() ? members[i + 1].offset : registry) - members[i].offset;
        std::cerr << "archive: " << file.size() / 1e6 << " MB, " << members.size() << " members, "
                  << totalUnpacked / 1e6 << " MB unpacked\n";
    }
};

// The static is built on the first call and shared by the benchmarks.
Fixture& Data() {
    static Fixture f;
    return f;
}

void ZlbExtractAll(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        // A new object in each iteration, so nothing the archive class holds from one pass can
        // speed up the next.
        TZLBArchive archive;
        archive.OpenFile(f.path); // the whole-file CRC is part of the cost
        for (int i = 0; i < archive.Count(); ++i) {
            const std::string bytes = archive.Extract(archive.GetEntry(i).EntryName);
            benchmark::DoNotOptimize(bytes.data());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.totalUnpacked));
}

void ZlibUncompress(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        for (const auto& m : f.members) {
            // A fresh buffer per member, as extraction gives each member its own.
            std::string out(m.size, '\0');
            if (m.stored) {
                std::memcpy(out.data(), f.file.data() + m.offset, m.size);
            } else {
                // In and out parameter: uncompress reads the buffer's capacity from it and writes
                // back the length produced, so it is set anew for each member.
                uLongf size = uLongf(m.size);
                uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                           reinterpret_cast<const Bytef*>(f.file.data() + m.offset), uLong(m.packedSize));
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.totalUnpacked));
}

// Opening alone (the whole-file CRC), to show how much of a full extraction it takes.
void ZlbOpenOnly(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        TZLBArchive archive;
        archive.OpenFile(f.path);
    }
    // Counts the bytes of the packed file, not the unpacked ones, so this rate is not on the same
    // scale as the other two.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.file.size()));
}

BENCHMARK(ZlbOpenOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlbExtractAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ZlibUncompress)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the rates so the ratio can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rates;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // SetBytesProcessed is what makes the library add this counter; a run without it is passed
        // over.
        for (const Run& r : runs) {
            auto it = r.counters.find("bytes_per_second");
            if (it != r.counters.end())
                rates[r.benchmark_name()] = it->second.value;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Builds the fixture now, so that its cost does not fall into the first benchmark's timing.
    Data();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The library appends the MinTime setting to the name, so these keys must change together with
    // the registrations. A name that is not found, as in a filtered run, yields 0 and no ratio is
    // printed.
    const double zlb = reporter.rates["ZlbExtractAll/min_time:2.000"];
    const double plain = reporter.rates["ZlibUncompress/min_time:2.000"];
    if (zlb > 0 && plain > 0)
        std::cout << "zlb extraction " << zlb / 1e6 << " MB/s, plain uncompress " << plain / 1e6
                  << " MB/s, ratio " << zlb / plain << (zlb / plain >= 0.8 ? " (>= 0.8)" : " (BELOW 0.8)")
                  << "\n";
    benchmark::Shutdown();
    return 0;
}
