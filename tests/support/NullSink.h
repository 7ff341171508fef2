// A private sound server with a null sink, for hearing what the program plays: a PulseAudio daemon
// of its own (its own runtime folder and socket in a temporary folder, no system daemon, no D-Bus),
// the sink's monitor recorded by parec, and the onsets found in the recording. Used by the sound
// tests and sound_bench; POSIX only, so it runs beside any Qt application or none.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace nullsink {

using TClock = std::chrono::steady_clock;
constexpr int kRate = 44100; // what the monitor is recorded at (mono, 16-bit)

// A child process started with its own environment, ended (SIGTERM, then SIGKILL) and reaped
// when the object goes.
class TChild {
public:
    TChild() = default;
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;
    ~TChild() { Stop(); }

    // `out`: the descriptor the child's standard output goes to (-1: /dev/null); standard error
    // goes to `errFile`.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out,
               const std::string& errFile) {
        std::vector<char*> args, envp;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (out >= 0)
            posix_spawn_file_actions_adddup2(&actions, out, 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const int rc = posix_spawnp(&Pid_, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            Pid_ = -1;
        return rc == 0;
    }

    bool Running() {
        if (Pid_ <= 0)
            return false;
        int status;
        if (waitpid(Pid_, &status, WNOHANG) == Pid_) {
            Pid_ = -1;
            return false;
        }
        return true;
    }

    void Stop() {
        if (Pid_ <= 0)
            return;
        kill(Pid_, SIGTERM);
        for (int i = 0; i < 300; ++i) { // up to 3 s, then for sure
            int status;
            if (waitpid(Pid_, &status, WNOHANG) == Pid_) {
                Pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(Pid_, SIGKILL);
        waitpid(Pid_, nullptr, 0);
        Pid_ = -1;
    }

private:
    pid_t Pid_ = -1;
};

inline std::string ReadFile(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// The private server. It ends by itself 20 s after its last client went, so a test killed by a
// timeout leaves no daemon behind. PulseAudio refuses nothing as root in this mode (it warns "not
// intended to be run as root" and runs as a per-user daemon), but it would look for the user's
// home, runtime folder and D-Bus session: all of them point into the temporary folder or nowhere.
class TServer {
public:
    TServer() {
        char dir[] = "/tmp/typoria-pulse-XXXXXX";
        if (mkdtemp(dir))
            Dir_ = dir;
    }
    TServer(const TServer&) = delete;
    TServer& operator=(const TServer&) = delete;
    ~TServer() {
        StopRecording();
        Daemon_.Stop();
        if (!Dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(Dir_, ignored);
        }
    }

    // What PULSE_SERVER must say to reach this server.
    std::string Address() const { return "unix:" + Dir_ + "/native"; }

    // Starts the daemon and waits (up to 10 s) until its socket is there; false with the reason.
    bool Start(std::string* why) {
        if (Dir_.empty()) {
            *why = "no temporary folder";
            return false;
        }
        mkdir((Dir_ + "/run").c_str(), 0700);
        const std::vector<std::string> argv = {
            "pulseaudio",
            "-n",
            "--daemonize=no",
            "--exit-idle-time=20",
            "--disable-shm=yes",
            "--use-pid-file=no",
            "--realtime=no",
            "--high-priority=no",
            "--load=module-null-sink sink_name=nullsink rate=44100 channels=1 norewinds=1",
            "--load=module-native-protocol-unix auth-anonymous=1 socket=" + Dir_ + "/native"};
        if (!Daemon_.Start(argv, Environment(), -1, Dir_ + "/pulseaudio.log")) {
            *why = "pulseaudio cannot be started (is it installed? scripts/deps.sh)";
            return false;
        }
        const std::string socket = Dir_ + "/native";
        for (int i = 0; i < 1000; ++i) {
            struct stat st;
            if (stat(socket.c_str(), &st) == 0)
                return true;
            if (!Daemon_.Running()) {
                *why = "pulseaudio ended at once: " + ReadFile(Dir_ + "/pulseaudio.log");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        *why = "pulseaudio did not open its socket within 10 s";
        return false;
    }

    // Ends the server as if it crashed or was restarted by the user.
    void Kill() { Daemon_.Stop(); }

    // Starts parec on the sink's monitor and waits (up to 5 s) until the first samples come.
    bool StartRecording() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        const std::vector<std::string> argv = {
            "parec",          "-d",           "nullsink.monitor", "--raw",
            "--format=s16le", "--rate=44100", "--channels=1",     "--latency-msec=2"};
        const bool started = Recorder_.Start(argv, Environment(), fds[1], Dir_ + "/parec.log");
        close(fds[1]);
        if (!started) {
            close(fds[0]);
            return false;
        }
        Pipe_ = fds[0];
        Reading_ = true;
        Reader_ = std::thread([this] { Read(); });
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard<std::mutex> guard(Lock_);
                if (!Samples_.empty())
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // What the monitor heard since StartRecording.
    std::vector<int16_t> StopRecording() {
        if (!Reading_)
            return {};
        SinkAhead_ =
            std::chrono::microseconds(2 * ConfiguredSinkLatencyUsec()); // while the streams still run
        Recorder_.Stop();
        Reader_.join(); // the pipe ends with parec
        close(Pipe_);
        Reading_ = false;
        std::lock_guard<std::mutex> guard(Lock_);
        return Samples_;
    }

    // Waits (at most `timeout`) until the recording holds what was played up to `until`; false
    // when the time ran out first.
    bool RecordedUpTo(TClock::time_point until,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> guard(Lock_);
        return Arrived_.wait_for(guard, timeout, [&] {
            return !Samples_.empty() &&
                   Start_ + std::chrono::duration_cast<TClock::duration>(
                                std::chrono::duration<double>(double(Samples_.size()) / kRate)) >=
                       until;
        });
    }

    // When sample 0 of the recording was played, as a bound from above. The null sink renders
    // ahead of its clock (as a sound card's buffer is filled ahead of what it plays): until it is
    // one configured latency ahead, in pieces of at most that size, so at most two configured
    // latencies; and the monitor hands a sample to parec only after it was rendered. So every read
    // gives start <= (arrival of the read's last sample) - k / rate + twice that latency. The smallest of
    // these over the recording is taken. Onset times computed from it are never earlier than the real ones:
    // latencies come out too long by at most the recording's own delay, never too short.
    TClock::time_point RecordingStart() const { return Start_ + SinkAhead_; }
    std::chrono::microseconds SinkAhead() const { return SinkAhead_; }

private:
    // "configured N usec" of the sink as pactl lists it; 0 when it cannot be read.
    long ConfiguredSinkLatencyUsec() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return 0;
        TChild pactl;
        const bool started =
            pactl.Start({"pactl", "list", "sinks"}, Environment(), fds[1], Dir_ + "/pactl.log");
        close(fds[1]);
        std::string out;
        char buf[4096];
        ssize_t n;
        while (started && (n = read(fds[0], buf, sizeof buf)) > 0)
            out.append(buf, size_t(n));
        close(fds[0]);
        const size_t at = out.find("configured ");
        return at == std::string::npos ? 0 : std::atol(out.c_str() + at + std::strlen("configured "));
    }

    std::vector<std::string> Environment() const {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string s = *e;
            bool keep = true;
            for (const char* drop : {"DISPLAY=", "WAYLAND_DISPLAY=", "DBUS_SESSION_BUS_ADDRESS=", "HOME=",
                                     "XDG_RUNTIME_DIR=", "PULSE_", "XDG_CONFIG_HOME="})
                keep = keep && s.rfind(drop, 0) != 0;
            if (keep)
                env.push_back(s);
        }
        env.push_back("HOME=" + Dir_);
        env.push_back("XDG_RUNTIME_DIR=" + Dir_);
        env.push_back("XDG_CONFIG_HOME=" + Dir_ + "/config");
        env.push_back("PULSE_RUNTIME_PATH=" + Dir_ + "/run");
        env.push_back("PULSE_SERVER=" + Address());
        env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + Dir_ + "/no-bus");
        return env;
    }

    void Read() {
        char buf[4096];
        std::string carry;
        bool first = true;
        size_t total = 0;
        for (;;) {
            const ssize_t n = read(Pipe_, buf, sizeof buf);
            if (n <= 0)
                break;
            const TClock::time_point now = TClock::now();
            carry.append(buf, size_t(n));
            std::lock_guard<std::mutex> guard(Lock_);
            const size_t whole = carry.size() / 2;
            for (size_t i = 0; i < whole; ++i)
                Samples_.push_back(int16_t(uint16_t(uint8_t(carry[2 * i])) |
                                           uint16_t(uint16_t(uint8_t(carry[2 * i + 1])) << 8)));
            carry.erase(0, whole * 2);
            total = Samples_.size();
            const auto bound = now - std::chrono::duration_cast<TClock::duration>(
                                         std::chrono::duration<double>(double(total) / kRate));
            if (first || bound < Start_)
                Start_ = bound;
            first = false;
            Arrived_.notify_all();
        }
    }

    std::string Dir_;
    TChild Daemon_;
    TChild Recorder_;
    int Pipe_ = -1;
    bool Reading_ = false;
    std::thread Reader_;
    mutable std::mutex Lock_;
    std::condition_variable Arrived_;
    std::vector<int16_t> Samples_;
    TClock::time_point Start_{};
    std::chrono::microseconds SinkAhead_{0};
};

// Onsets in a recording, in seconds from its start: the moments where the sound's level, taken as
// the peak of each millisecond, jumps above twice the loudest of the few milliseconds before (a
// new sound over one still fading) and above a floor well over the silence.
inline std::vector<double> Onsets(const std::vector<int16_t>& rec, int rate = kRate) {
    const int hop = rate / 1000;
    std::vector<int> peak(rec.size() / size_t(hop));
    for (size_t f = 0; f < peak.size(); ++f)
        for (int i = 0; i < hop; ++i)
            peak[f] = std::max(peak[f], std::abs(int(rec[f * size_t(hop) + size_t(i)])));
    constexpr int kFloor = 600;
    constexpr size_t kLookBack = 6;
    std::vector<double> onsets;
    size_t last = 0;
    for (size_t f = kLookBack + 1; f < peak.size(); ++f) {
        int before = 0;
        for (size_t b = f - kLookBack - 1; b < f - 1; ++b)
            before = std::max(before, peak[b]);
        if (peak[f] > kFloor && peak[f] > 2 * before + kFloor / 2 && (onsets.empty() || f - last > 3)) {
            // The first sample of the millisecond (or the one before) that rose above the floor.
            size_t s = (f - 1) * size_t(hop);
            while (s < (f + 1) * size_t(hop) && std::abs(int(rec[s])) <= kFloor / 2 + before)
                ++s;
            onsets.push_back(double(s) / rate);
            last = f;
        }
    }
    return onsets;
}

// Requests matched to onsets in time order: each request takes the first onset not yet taken
// that lies from `early` before it to `window` after it. Latencies (s) of the matched requests.
inline std::vector<double> Match(const std::vector<double>& requests, const std::vector<double>& onsets,
                                 double window = 0.06, double early = 0.002) {
    std::vector<double> latencies;
    size_t next = 0;
    for (double r : requests) {
        while (next < onsets.size() && onsets[next] < r - early)
            ++next;
        if (next < onsets.size() && onsets[next] <= r + window) {
            latencies.push_back(onsets[next] - r);
            ++next;
        }
    }
    return latencies;
}

// Onsets of known sounds: the output mixes by adding samples and the null sink and its monitor
// pass them on unchanged (same format, full volume), so the recording is the sum of the clips
// played. Requests are taken in time order; each one's clip is looked for where its first 5 ms
// best fit what is left of the recording, from `early` before the request to `window` after it.
// A fit leaving less than a tenth of the clip's energy is its onset, and the whole clip is then
// taken out of the recording, so a later sound is found also over one still ringing. Latencies
// (s) of the requests whose clip was found; `recording` is used up.
inline std::vector<double> MatchClips(std::vector<int16_t> recording, const std::vector<double>& requests,
                                      const std::vector<const std::vector<int16_t>*>& clips,
                                      double window = 0.06, double early = 0.003, int rate = kRate) {
    std::vector<int32_t> rest(recording.begin(), recording.end());
    std::vector<double> latencies;
    const size_t head = size_t(rate) / 200;
    for (size_t i = 0; i < requests.size(); ++i) {
        const std::vector<int16_t>& clip = *clips[i];
        const size_t n = std::min(head, clip.size());
        double energy = 0;
        for (size_t j = 0; j < n; ++j)
            energy += double(clip[j]) * clip[j];
        if (energy <= 0)
            continue;
        const long from = std::max(0L, long((requests[i] - early) * rate));
        const long to = long((requests[i] + window) * rate);
        double best = -1;
        long at = -1;
        for (long o = from; o <= to && size_t(o) + n <= rest.size(); ++o) {
            double err = 0;
            for (size_t j = 0; j < n && (best < 0 || err < best); ++j) {
                const double d = double(rest[size_t(o) + j]) - clip[j];
                err += d * d;
            }
            if (best < 0 || err < best) {
                best = err;
                at = o;
            }
        }
        if (at < 0 || best > 0.1 * energy)
            continue;
        for (size_t j = 0; j < clip.size() && size_t(at) + j < rest.size(); ++j)
            rest[size_t(at) + j] -= clip[j];
        latencies.push_back(double(at) / rate - requests[i]);
    }
    return latencies;
}

} // namespace nullsink
