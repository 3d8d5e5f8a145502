#pragma once
// The one web API request queue.
//
// Requests enter at the tail (possibly absorbing the request queued just before them), wait until due
// and leave from the head; exactly one is in flight, and the next leaves only after the answer to the
// current one has been classified. Each answer ends in: done (the next may go), an automatic resend of
// the same bytes after 0.5, 1 and 2 s (only within 8 s of the send), a dialog that asks to resend, or
// a dialog that clears the queue and returns to the title. While such a dialog is open the request
// stays in flight, so nothing else is sent; a dialog name the host cannot open falls back to the
// generic fatal dialog, and failing that the queue clears and returns to the title at once, so the
// queue always moves on.
//
// Times are device-clock instants in 100-ns ticks (the injected clock's UTC reading). Update() runs
// once per frame on the main thread: HTTP completions, due one-shot timers, the maintenance stop, then
// the queue step. Nothing here blocks or runs on another thread.

#include "foundation/Clock.h"
#include "platform/http/HttpClient.h"
#include "webapi/EnvironmentConstants.h"
#include "webapi/ResponseBehaviour.h"
#include "webapi/WebAPIBase.h"
#include "webapi/WebAPIHost.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Modules {

struct HttpUtilitiesConfig {
    // 64 hexadecimal digits whose ASCII bytes key the request hash; shared with the game server.
    std::string SigningKey = std::string(EnvironmentConstants::RequestSigningKey);
    // Transport time-outs of every request, seconds (tests shorten them to reach the time-out states).
    double ConnectionToServerTimeout = 6.0;
    double RequestToFinishTimeout = 60.0;
    Platform::Http::HttpClientOptions Http;
};

class HttpUtilities {
public:
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    // Waits before the first, second and third automatic resend, milliseconds.
    static constexpr std::array<std::int64_t, 3> RetryDelays{500, 1000, 2000};
    static constexpr double ConnectionToServerTimeout = 6.0;
    static constexpr double RequestToFinishTimeout = 60.0;
    // Automatic resends only within 8 s of the send; later failures ask the player.
    static constexpr std::int64_t RetryTimeout = 80'000'000;
    // Assumed duration of one request: the head leaves early enough for a later one to leave on time.
    static constexpr std::int64_t EstimatedTimeSpanToSend = 5'000'000;
    // A logged-on player away this long since the last answer goes back to the title on resume.
    static constexpr std::int64_t ResumeToTitleTicks = 3600 * TicksPerSecond;
    // Wait before the resend the retry dialog asks for.
    static constexpr std::int64_t QueryRetryDelayMs = 500;
    static constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::max();

    // Creation: sets the signing key, empties the queue and counts now as the last answer. Becomes the
    // instance endpoint objects queue into; the clock, host and sink must outlive it.
    HttpUtilities(const Common::IClock& clock, WebAPIHost& host, ISyncDataSink* syncData, HttpUtilitiesConfig config = {});
    ~HttpUtilities();
    HttpUtilities(const HttpUtilities&) = delete;
    HttpUtilities& operator=(const HttpUtilities&) = delete;

    // The live queue, or null when none exists.
    static HttpUtilities* Instance();
    // The API base URL endpoint objects prefix their path with.
    static std::string UriPrefix();

    // Once per frame.
    void Update();
    // Pause and resume both make every queued request due; a resume after an hour without an answer
    // sends a logged-on player to the title, with the queue cleared first.
    void OnApplicationPause(bool paused);

    void AddMessage(const std::shared_ptr<WebAPIBase>& message);
    // Removes and answers the tail when it is of the same endpoint as next and neither has its own
    // completion callback; releases the tail's input lock.
    std::shared_ptr<WebAPIBase> RemoveTailIfMergable(const WebAPIBase& next);
    // Makes every queued request due now.
    void Flush();
    // Drops every queued request and the one in flight (its answer will be ignored).
    void Clear();
    void UpdateLastApiSucceedTime();

    // Debug send delay, seconds (the debug preference sets 1 or 0).
    double APIDelay() const { return _apiDelay; }
    void SetAPIDelay(double seconds) { _apiDelay = seconds; }

    std::int64_t Now() const { return _clock.UtcNow().Ticks(); }
    std::int64_t TimeToSend() const { return _timeToSend; }
    std::int64_t TimeToQueryRetry() const { return _timeToQueryRetry; }
    std::int64_t LastUpdateTicks() const { return _lastUpdateTicks; }
    std::int64_t LastApiSucceedTicks() const { return _lastApiSucceedTicks; }
    int NumRetry() const { return _numRetry; }
    const WebAPIBase* SendingMessageForDebug() const { return _sending.get(); }
    const std::list<std::shared_ptr<WebAPIBase>>& QueueForDebug() const { return _queue; }

    WebAPIHost& Host() { return _host; }
    ISyncDataSink* SyncDataSink() { return _syncData; }
    Platform::Http::HttpClient& Client() { return _client; }
    // A random integer in [10000, 99999) for input-lock keys.
    int NextInputMaskNumber();

private:
    struct Timer {
        std::int64_t Due;
        std::uint64_t Generation;
        std::function<void()> Fn;
    };

    void UpdateQueue();
    void SendMessage(const std::shared_ptr<WebAPIBase>& message);
    void OnRequestFinished(Platform::Http::HttpRequest& request, const Platform::Http::HttpResponse* response);
    void ActOn(ResponseBehaviour result, const std::shared_ptr<WebAPIBase>& message);
    void RecomputeTimeToSend();
    // A one-shot timer that a Clear drops.
    void After(std::int64_t ticks, std::function<void()> fn);
    void RunTimers();
    // Opens the dialog, falling back to the generic fatal one; the fallback's button clears the queue
    // and returns to the title, and with no dialog at all that happens at once.
    void OpenDialogOrFallBack(std::string_view name, std::function<void(ButtonCode)> onButton);
    void ClearAndGoTitle();
    void LogAnswer(const WebAPIBase& message, const Platform::Http::HttpRequest& request,
                   const Platform::Http::HttpResponse* response);

    const Common::IClock& _clock;
    WebAPIHost& _host;
    ISyncDataSink* _syncData;
    HttpUtilitiesConfig _config;
    Platform::Http::HttpClient _client;

    std::list<std::shared_ptr<WebAPIBase>> _queue;
    std::shared_ptr<WebAPIBase> _sending;
    int _numRetry = 0;
    std::int64_t _timeToSend = Never;
    std::int64_t _timeToQueryRetry = 0;
    std::int64_t _lastUpdateTicks = 0;
    std::int64_t _lastApiSucceedTicks = 0;
    double _apiDelay = 0;
    std::vector<Timer> _timers;
    std::uint64_t _generation = 0;
    std::minstd_rand _random;
};

}  // namespace Modules
