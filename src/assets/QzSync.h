#pragma once
// The resource mirror: keeps the local folder <local>/data identical to <remote>/data on the
// resource server, as listed by the server's "qzsync.manifest" (path TAB size TAB Git-blob SHA-1 LF).
//
// One run (`perform`) is eight steps in order: fetch and parse the remote manifest, scan the local
// data folder, delete unlisted files, read the local manifest, decide what is current, rewrite the
// local manifest with the retained rows, download the rest one file at a time, remove empty folders.
// The sequencing and the HTTP waits run as a routine on the main thread, which polls the HTTP client
// and the current work item each frame; the file work runs on the mirror's own worker thread, one
// item at a time. The local manifest gets a file's row only after that file is in place (and on
// disk), so an interrupted run resumes where it stopped.
//
// Downloads: one request at a time, in manifest order. A finished request starts the next at once,
// and within a frame's slice of real time the mirror keeps polling, so small files do not cost a
// frame each. Received files queue for the worker, which writes them in order, a batch per item,
// while the next ones download; the main thread reads the download list meanwhile, the worker only
// the batch it was handed. Files received before a failure or a cancel are still written.
//
// Safety at the border: a manifest path that could leave the data folder (a ".." or "." segment, an
// empty segment, an absolute path, a backslash, a drive prefix, a NUL) makes the manifest malformed,
// and a malformed remote manifest ends the run before anything on disk is touched. Each download is
// checked against the listed size and hash, written to a numbered file in a staging folder beside
// the data folder (so neither a long name nor a listed name can meet it), flushed to disk and
// renamed into place. The local manifest is never written through a link: it is rewritten through
// a new file renamed over it, and appended to only when it is a plain file. Only a 2xx answer is a
// manifest or a file. The Basic credential is sent, never logged.

#include "assets/AsyncTask.h"
#include "foundation/Clock.h"
#include "platform/engine/Routine.h"
#include "platform/http/HttpClient.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Modules {

struct qzsyncFileInfo {
    std::uint32_t size = 0;
    std::string hash;  // empty for scanned files

    bool operator==(const qzsyncFileInfo&) const = default;
};

// Path -> info, walked in the order each path was first added; a later add replaces the value in place.
class QzSyncFileMap {
public:
    using Entry = std::pair<std::string, qzsyncFileInfo>;

    void Set(const std::string& path, qzsyncFileInfo info);
    const qzsyncFileInfo* Find(const std::string& path) const;
    bool Contains(const std::string& path) const { return Find(path) != nullptr; }
    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    void clear();
    std::vector<Entry>::const_iterator begin() const { return _entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return _entries.end(); }

private:
    std::vector<Entry> _entries;
    std::unordered_map<std::string, std::size_t> _index;
};

class QzSync {
public:
    static constexpr std::string_view ManifestName = "qzsync.manifest";
    static constexpr std::string_view DataSubDirName = "data";
    // Folder beside the data folder where downloads are written before they are renamed into place.
    static constexpr std::string_view StagingDirName = "qzsync.staging";

    struct Options {
        // The client the run sends through and polls once per frame; null: the mirror's own.
        Platform::Http::HttpClient* Client = nullptr;
        // Options of the mirror's own client.
        Platform::Http::HttpClientOptions Http;
        // For "?nocache=", the download stopwatch and the stall time-out; null: the system clock.
        const Common::IClock* Clock = nullptr;
        // A transfer that receives no byte for this long ends the run with ErrorNetwork; zero: never.
        Common::TimeSpan StallTimeout = Common::TimeSpan::FromTicks(30 * Common::TimeSpan::TicksPerSecond);
        // Real time each frame may spend receiving files one after the other, so many small files
        // need not cost a frame each; zero: one look per frame.
        std::chrono::microseconds FrameSlice{4000};
        // Called on the main thread when a run ends failed (not canceled), with `failure()`.
        std::function<void(const std::string&)> OnFailure = nullptr;
    };

    QzSync(std::string remote_uri, std::string local_uri);
    QzSync(std::string remote_uri, std::string local_uri, Options options);
    ~QzSync();
    QzSync(const QzSync&) = delete;
    QzSync& operator=(const QzSync&) = delete;

    // Optional HTTP Basic credential, sent only when both are set.
    std::optional<std::string> BasicAuthUserName;
    std::optional<std::string> BasicAuthPassword;

    // The routine of one whole run; run it on a component. The mirror must outlive the routine.
    // A mirror serves one run.
    Platform::Engine::Routine perform(bool check_hash);
    // Asks the run to stop soon; it ends Canceled unless it had already failed.
    void cancel();

    bool done() const { return done_; }
    ResultType result() const { return result_; }
    std::uint64_t total_size() const { return total_size_.load(std::memory_order_relaxed); }
    std::uint64_t current_size() const { return current_size_; }
    std::int64_t elapsed() const { return elapsed_; }
    // Why the run failed, in one line without the server's address; empty unless it failed.
    const std::string& failure() const { return failure_; }

    // ---- Manifest format and hashing, shared with the tests and tools.
    // True for a "/"-separated path of plain names that stays inside the data folder.
    static bool IsSafeRelativePath(std::string_view path);
    // Fills `into` row by row; false at the first malformed row (the rows before it stay).
    static bool parse_manifest(std::string_view text, QzSyncFileMap& into);
    // The same; on a malformed row `why` names the row and what is wrong with it.
    static bool parse_manifest(std::string_view text, QzSyncFileMap& into, std::string& why);
    static std::string manifest_row(std::string_view path, const qzsyncFileInfo& info);
    // Git blob SHA-1 ("blob <length>\0" + bytes), 40 lower-case hexadecimal digits; calc_hash reads a file.
    static std::string BlobHash(std::string_view bytes);
    static std::string calc_hash(const std::filesystem::path& file);
    // "%XX" for every byte but the unreserved ones, per segment, so "#", "?" and "%" stay in the name.
    static std::string EscapePath(std::string_view path);
    // The address without any "user:password@" part, for logs.
    static std::string RedactForLog(std::string_view uri);

    // Read-only views for tests.
    const QzSyncFileMap& remote_list() const { return remote_list_; }
    const QzSyncFileMap& download_list() const { return download_list_; }
    const QzSyncFileMap& exist_list() const { return exist_list_; }

private:
    struct Fetch;
    // A file received in full, waiting for the worker.
    struct Received {
        std::string path;
        qzsyncFileInfo info;
        std::string bytes;
    };

    Platform::Engine::Routine perform_internal(bool check_hash);
    Platform::Engine::Routine run_step(int step, bool check_hash);
    bool should_stop();
    Platform::Engine::Routine on_worker(AsyncTaskDelegate func);

    Platform::Engine::Routine load_remote_manifest();
    Platform::Engine::Routine download_files();

    ResultType enum_local_files();
    ResultType delete_unlisted_files();
    ResultType load_local_manifest();
    ResultType make_download_list(AsyncTask& task, bool check_hash);
    ResultType store_manifest_exists();
    ResultType delete_empty_sub_directories();
    ResultType write_received();
    ResultType remove_staging();

    // Sends the request of `uri` and fills `fetch`; `OnProgress` feeds its stall watch.
    void start_fetch(Fetch& fetch, const std::string& uri);
    // True when the fetch has received no byte for the stall time-out.
    bool stalled(Fetch& fetch) const;
    std::shared_ptr<Platform::Http::HttpRequest> make_request(const std::string& uri) const;
    std::string with_nocache(std::string uri) const;

    std::filesystem::path data_dir() const;
    std::filesystem::path manifest_path() const;
    std::filesystem::path staging_dir() const;

    bool done_ = false;
    bool canceled_ = false;
    ResultType result_ = ResultType::Success;
    // Written by the worker only while the main thread waits for its item.
    std::string failure_;
    std::function<void(const std::string&)> _onFailure;
    // Written by the worker while the owner may poll it.
    std::atomic<std::uint64_t> total_size_{0};
    std::uint64_t current_size_ = 0;
    std::int64_t elapsed_ = 0;

    std::string remote_uri_;
    std::string local_uri_;
    QzSyncFileMap remote_list_;
    QzSyncFileMap local_list_;
    QzSyncFileMap local_files_;
    QzSyncFileMap exist_list_;
    QzSyncFileMap download_list_;
    // The received manifest text, handed to the worker.
    std::string remote_manifest_text_;
    // The received files handed to the worker.
    std::vector<Received> write_batch_;
    // Worker only: the staging folder was made afresh this run; the next staging file's number.
    bool staging_ready_ = false;
    std::uint64_t staging_seq_ = 0;

    Common::TimeSpan _stallTimeout;
    std::chrono::microseconds _frameSlice;

    const Common::IClock& _clock;
    std::unique_ptr<Platform::Http::HttpClient> _ownClient;
    Platform::Http::HttpClient& _http;
    std::shared_ptr<Platform::Http::HttpRequest> _inFlight;
    std::unique_ptr<AsyncTask> task_;
    // Declared last: destroyed first, so the worker has stopped before the data it uses goes.
    std::unique_ptr<OneThreadPool> _pool;
};

}  // namespace Modules
