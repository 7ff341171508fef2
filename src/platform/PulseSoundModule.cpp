// The sound module: one output stream to the sound server (libpulse's asynchronous API), opened by
// the first sound and kept open while sounds are played, into which the module's own thread mixes
// every sound requested.
// Built as "libtyporia_sound.so" beside the executable, so that nothing but playing a sound maps
// libpulse and the codecs it brings along.
#include "common/Module.h"
#include "common/SoundOutput.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <pulse/pulseaudio.h>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// The stream's buffer: the server holds about this much ahead of what is heard, which is most of
// the delay from a key press to its click. Asked for in small pieces, so a request waits at most
// one piece before it is mixed.
constexpr pa_usec_t kTargetUsec = 8000;
constexpr pa_usec_t kPieceUsec = 2000;
// A request not mixed within this time (the stream still being opened, or the server gone) is
// dropped: a click that late would belong to another key.
constexpr auto kStale = std::chrono::milliseconds(250);
// Requests and sounds at once beyond these are dropped, the oldest first.
constexpr size_t kMaxRequests = 64;
constexpr size_t kMaxVoices = 32;
// How long a server that does not answer is waited for, and the pause before trying again after
// the server went away.
constexpr pa_usec_t kConnectTimeoutUsec = 5'000'000;
constexpr auto kRetryPause = std::chrono::milliseconds(1000);
// An open stream wakes the module's thread every couple of milliseconds to write silence: after
// this long without a sound (the student in the menus, sound switched off) it is closed, and the
// next sound opens it again (a few milliseconds more for that one sound).
constexpr auto kIdleClose = std::chrono::seconds(30);

class TPulseOutput final : public TSoundOutput {
public:
    ~TPulseOutput() { Stop(); }

    bool HasOutput() override { return true; }

    void Play(const TSoundClip& clip) override {
        if (!clip || clip->empty())
            return;
        std::lock_guard<std::mutex> guard(Lock_);
        if (Requests_.size() >= kMaxRequests)
            Requests_.pop_front();
        Requests_.push_back({clip, TClock::now()});
        Wake_.notify_one(); // a closed idle stream opens again
        if (!Started_) {
            Started_ = true;
            try {
                Worker_ = std::thread(&TPulseOutput::Run, this);
            } catch (const std::exception&) {
                Requests_.clear(); // no thread: silent for good
            }
        }
    }

private:
    struct TRequest {
        TSoundClip Clip;
        TClock::time_point At;
    };
    struct TVoice {
        TSoundClip Clip;
        size_t Pos = 0;
    };

    void Stop() {
        {
            std::lock_guard<std::mutex> guard(Lock_);
            Stopping_ = true;
            if (Loop_)
                pa_mainloop_wakeup(Loop_);
        }
        Wake_.notify_all();
        if (Worker_.joinable())
            Worker_.join();
    }

    // The module's thread: connect, play until the server goes away, pause, connect again.
    void Run() {
        pa_mainloop* loop = pa_mainloop_new();
        if (!loop)
            return;
        {
            std::lock_guard<std::mutex> guard(Lock_);
            Loop_ = loop;
        }
        while (!Stopping()) {
            Failed_ = false;
            Idle_ = false;
            LastSound_ = TClock::now();
            if (Connect(loop))
                while (!Failed_ && !Idle_ && !Stopping())
                    if (pa_mainloop_iterate(loop, 1, nullptr) < 0)
                        break;
            Disconnect(loop);
            Voices_.clear();
            std::unique_lock<std::mutex> lock(Lock_);
            if (Idle_)
                Wake_.wait(lock, [this] { return Stopping_ || !Requests_.empty(); });
            else
                Wake_.wait_for(lock, kRetryPause, [this] { return Stopping_; });
        }
        {
            std::lock_guard<std::mutex> guard(Lock_);
            Loop_ = nullptr;
        }
        pa_mainloop_free(loop);
    }

    bool Stopping() {
        std::lock_guard<std::mutex> guard(Lock_);
        return Stopping_;
    }

    bool Connect(pa_mainloop* loop) {
        pa_mainloop_api* api = pa_mainloop_get_api(loop);
        Context_ = pa_context_new(api, "Typoria");
        if (!Context_)
            return false;
        pa_context_set_state_callback(Context_, &TPulseOutput::ContextState, this);
        // Never start a sound server of our own: no server is silence.
        if (pa_context_connect(Context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        timeval tv;
        Timeout_ = api->time_new(api, pa_timeval_add(pa_gettimeofday(&tv), kConnectTimeoutUsec),
                                 &TPulseOutput::ConnectTimeout, this);
        return true;
    }

    void Disconnect(pa_mainloop* loop) {
        if (Timeout_) {
            pa_mainloop_get_api(loop)->time_free(Timeout_);
            Timeout_ = nullptr;
        }
        if (Stream_) {
            pa_stream_set_state_callback(Stream_, nullptr, nullptr);
            pa_stream_set_write_callback(Stream_, nullptr, nullptr);
            pa_stream_disconnect(Stream_);
            pa_stream_unref(Stream_);
            Stream_ = nullptr;
        }
        if (Context_) {
            pa_context_set_state_callback(Context_, nullptr, nullptr);
            pa_context_disconnect(Context_);
            pa_context_unref(Context_);
            Context_ = nullptr;
        }
    }

    static void ConnectTimeout(pa_mainloop_api* api, pa_time_event* e, const timeval*, void* self) {
        auto* out = static_cast<TPulseOutput*>(self);
        api->time_free(e);
        out->Timeout_ = nullptr;
        if (!out->Stream_ || pa_stream_get_state(out->Stream_) != PA_STREAM_READY)
            out->Failed_ = true;
    }

    static void ContextState(pa_context* c, void* self) {
        auto* out = static_cast<TPulseOutput*>(self);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY:
            out->OpenStream();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            out->Failed_ = true;
            break;
        default:
            break;
        }
    }

    void OpenStream() {
        const pa_sample_spec spec{PA_SAMPLE_S16NE, uint32_t(kRate), 1};
        Stream_ = pa_stream_new(Context_, "sounds", &spec, nullptr);
        if (!Stream_) {
            Failed_ = true;
            return;
        }
        pa_stream_set_state_callback(Stream_, &TPulseOutput::StreamState, this);
        pa_stream_set_write_callback(Stream_, &TPulseOutput::Write, this);
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(pa_usec_to_bytes(kTargetUsec, &spec));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(pa_usec_to_bytes(kPieceUsec, &spec));
        attr.fragsize = uint32_t(-1);
        if (pa_stream_connect_playback(Stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) <
            0)
            Failed_ = true;
    }

    static void StreamState(pa_stream* s, void* self) {
        const pa_stream_state_t state = pa_stream_get_state(s);
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
            static_cast<TPulseOutput*>(self)->Failed_ = true;
    }

    // The server wants `bytes` more: the sounding voices mixed, silence where nothing sounds.
    static void Write(pa_stream* s, size_t bytes, void* self) {
        void* data = nullptr;
        if (pa_stream_begin_write(s, &data, &bytes) < 0 || !data || bytes < sizeof(int16_t))
            return;
        bytes -= bytes % sizeof(int16_t);
        static_cast<TPulseOutput*>(self)->Mix(static_cast<int16_t*>(data), bytes / sizeof(int16_t));
        pa_stream_write(s, data, bytes, nullptr, 0, PA_SEEK_RELATIVE);
    }

    void Mix(int16_t* out, size_t samples) {
        const TClock::time_point now = TClock::now();
        {
            std::lock_guard<std::mutex> guard(Lock_);
            for (TRequest& r : Requests_)
                if (now - r.At <= kStale)
                    Voices_.push_back({std::move(r.Clip), 0});
            Requests_.clear();
        }
        if (!Voices_.empty())
            LastSound_ = now;
        else if (now - LastSound_ > kIdleClose)
            Idle_ = true; // silence written this once more, then the stream is closed
        if (Voices_.size() > kMaxVoices)
            Voices_.erase(Voices_.begin(), Voices_.end() - std::ptrdiff_t(kMaxVoices));
        Sum_.assign(samples, 0);
        for (TVoice& v : Voices_) {
            const size_t n = std::min(samples, v.Clip->size() - v.Pos);
            const int16_t* in = v.Clip->data() + v.Pos;
            for (size_t i = 0; i < n; ++i)
                Sum_[i] += in[i];
            v.Pos += n;
        }
        Voices_.erase(std::remove_if(Voices_.begin(), Voices_.end(),
                                     [](const TVoice& v) { return v.Pos >= v.Clip->size(); }),
                      Voices_.end());
        for (size_t i = 0; i < samples; ++i)
            out[i] = int16_t(std::clamp<int32_t>(Sum_[i], -32768, 32767));
    }

    // Shared with the GUI thread, which only ever holds the lock to queue a request.
    std::mutex Lock_;
    std::condition_variable Wake_;
    std::deque<TRequest> Requests_;
    bool Started_ = false;
    bool Stopping_ = false;
    pa_mainloop* Loop_ = nullptr;
    std::thread Worker_;

    // The module's thread only.
    pa_context* Context_ = nullptr;
    pa_stream* Stream_ = nullptr;
    pa_time_event* Timeout_ = nullptr;
    bool Failed_ = false;
    bool Idle_ = false;
    TClock::time_point LastSound_;
    std::vector<TVoice> Voices_;
    std::vector<int32_t> Sum_;
};

} // namespace

TYPORIA_MODULE_ENTRY TSoundOutput* typoria_sound_output(int version) {
    static TPulseOutput output;
    return version == TSoundOutput::kVersion ? &output : nullptr;
}
