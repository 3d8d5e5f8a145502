/*
 * Copies the packaged bundles into the writable local folder on Android and answers path, name and
 * manifest questions about both. Initialize hands out a shared record and starts CopyRoutine,
 * which reports into that record through callbacks. The routine and Update work as a pair: the
 * routine enqueues jobs and waits on them, while Update, once per frame, polls the HTTP client,
 * starts queued jobs and drops finished ones. Files gather in the staging folder and reach the
 * local folder in one swap at the end, so a failed download leaves the local set untouched.
 */
#include "assets/StreamingAssetsAssetBundleHelper.h"

#include "assets/AssetBundleUtilities.h"
#include "assets/AssetBundleWrapper.h"
#include "platform/engine/Engine.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace Modules {

namespace fs = std::filesystem;
using Platform::Engine::AssetBundleManifest;
using Platform::Http::HttpRequest;
using Platform::Http::RequestState;

namespace {

std::string Join(std::string_view a, std::string_view b) {
    std::string out(a);
    out += '/';
    out += b;
    return out;
}

// Initial counts as not done, so a request that has not got going yet keeps its waiter waiting.
// Error states count as done; RequestError tells them apart from an answer.
bool IsDone(const HttpRequest& r) { return r.State() != RequestState::Processing && r.State() != RequestState::Initial; }

// Empty when the request answered; otherwise never empty, so a failure is never taken for success.
std::string RequestError(const HttpRequest& r) {
    if (r.State() == RequestState::Finished) {
        const auto* response = r.Response();
        if (response && !response->IsSuccess()) return "HTTP status " + std::to_string(response->StatusCode);
        return {};
    }
    if (!r.ErrorText().empty()) return r.ErrorText();
    return "request ended in state " + std::to_string(static_cast<int>(r.State()));
}

// The span points into the response body and copies nothing, so it is valid only while the request
// keeps that response.
std::span<const std::uint8_t> BodyBytes(const HttpRequest& r) {
    const std::string& body = r.Response()->Body;
    return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
}

bool IsAndroid(Platform::Engine::Engine& engine) { return engine.GetDevice().PlatformName() == "Android"; }

// "<local>.new" and "<local>.old" beside the local folder: the swap renames within one parent.
fs::path Sibling(const fs::path& local, std::string_view suffix) {
    fs::path p = local;
    p += std::string(suffix);
    return p;
}

// An interrupted swap left the local folder set aside: put it back.
void RecoverInterruptedSwap(const fs::path& local) {
    // Errors are ignored here: if the set-aside folder cannot be put back, the run simply finds no
    // local manifest and copies everything. The ".new" folder is dropped even if it looks full,
    // because a cut-off copy from another file system leaves a partial one.
    std::error_code ec;
    const fs::path old = Sibling(local, ".old");
    if (!fs::exists(local, ec) && fs::exists(old, ec)) fs::rename(old, local, ec);
    fs::remove_all(Sibling(local, ".new"), ec);
}

bool EmptyFolder(const fs::path& folder) {
    std::error_code ec;
    // Removing a folder that does not exist is no error, so a first run passes this step too.
    fs::remove_all(folder, ec);
    if (ec) return false;
    fs::create_directories(folder, ec);
    return !ec;
}

bool SwapIntoPlace(const fs::path& staging, const fs::path& local) {
    std::error_code ec;
    fs::create_directories(local.parent_path(), ec);
    if (ec) return false;
    const fs::path fresh = Sibling(local, ".new");
    const fs::path old = Sibling(local, ".old");
    // A leftover ".new" would make the rename fail or mix its files into the recursive copy below.
    fs::remove_all(fresh, ec);
    fs::rename(staging, fresh, ec);
    if (ec) {
        // Staging may lie on another file system: copy next to the target, then rename there.
        ec.clear();
        fs::copy(staging, fresh, fs::copy_options::recursive, ec);
        if (ec) {
            // A partial copy must not stay beside the target. The local folder has not been
            // touched at this point, so the old set is still in use.
            fs::remove_all(fresh, ec);
            return false;
        }
        fs::remove_all(staging, ec);
    }
    const bool hadLocal = fs::exists(local, ec);
    if (hadLocal) {
        // The target of a folder rename has to be absent or empty, so an ".old" left by an earlier
        // run goes first. This is also why the local folder is set aside rather than overwritten.
        fs::remove_all(old, ec);
        fs::rename(local, old, ec);
        if (ec) return false;
    }
    fs::rename(fresh, local, ec);
    if (ec) {
        // A separate error code keeps the undo step apart from the failure that caused it. The
        // result is false even when the old set is back in place.
        std::error_code back;
        if (hadLocal) fs::rename(old, local, back);
        return false;
    }
    // A failure to delete the old set does not fail the swap: the new set is already in place, and
    // the next swap removes the remains.
    fs::remove_all(old, ec);
    return true;
}

}  // namespace

// Disposal ends the wait even for a job that was never started; otherwise a waiter on a job
// dropped from the queue would wait forever.
bool StreamingAssetsAssetBundleHelper::DownloadJob::KeepWaiting() const {
    return !_disposed && (!_request || !IsDone(*_request));
}

void StreamingAssetsAssetBundleHelper::DownloadJob::Dispose() {
    if (_disposed) return;
    _disposed = true;
    // The client pointer is null until Update starts the job, so disposing a queued job aborts
    // nothing. After this call Request() is null, and callers must check IsDisposed() before using
    // it.
    if (_request && _client && !IsDone(*_request)) _client->Abort(_request);
    _request.reset();
}

// Only the base part is copied. The clone starts with its own empty queue and no client, since
// jobs and requests belong to the instance that started them.
StreamingAssetsAssetBundleHelper::StreamingAssetsAssetBundleHelper(const StreamingAssetsAssetBundleHelper& other)
    : Cloneable(other) {}

StreamingAssetsAssetBundleHelper::~StreamingAssetsAssetBundleHelper() {
    if (_instance == this) _instance = nullptr;
}

void StreamingAssetsAssetBundleHelper::Awake() {
    Platform::Http::HttpClientOptions options;
    options.AllowFileUrls = true;
    _client = std::make_unique<Platform::Http::HttpClient>(options);
    if (_instance == nullptr) _instance = this;
}

void StreamingAssetsAssetBundleHelper::OnDestroy() {
    // Jobs keep a plain pointer to the client, so they are disposed here while the client still
    // exists. A routine or caller that still holds a job then sees it as disposed.
    for (auto& job : _inProgress) job->Dispose();
    for (auto& job : _queue) job->Dispose();
    _inProgress.clear();
    _queue.clear();
    if (_instance == this) _instance = nullptr;
}

StreamingAssetsAssetBundleHelper& StreamingAssetsAssetBundleHelper::Instance(Platform::Engine::Engine& engine) {
    // An instance that belongs to another engine is not reused; a new one is made and takes its
    // place.
    if (_instance != nullptr && &_instance->GetEngine() == &engine) return *_instance;
    auto& object = engine.CreateGameObject(std::string(ObjectName));
    auto& helper = object.AddComponent<StreamingAssetsAssetBundleHelper>();
    _instance = &helper;
    return helper;
}

std::shared_ptr<StreamingAssetsAssetBundleHelper::Initialization> StreamingAssetsAssetBundleHelper::Initialize(
    Platform::Engine::Engine& engine, bool forceCopyAll) {
    // The callbacks share ownership of the record, so it stays valid even if the caller drops it
    // early. IsDone becomes true on success and on failure alike; Error holds a value only after a
    // failure.
    auto record = std::make_shared<Initialization>();
    auto callbacks = std::make_shared<Callbacks>();
    callbacks->OnSuccess = [record] { record->IsDone = true; };
    callbacks->OnProgress = [record](float p) { record->Progress = p; };
    callbacks->OnError = [record](std::string error) {
        record->IsDone = true;
        record->Error = std::move(error);
    };
    auto& helper = Instance(engine);
    helper.StartRoutine(helper.CopyRoutine(std::move(callbacks), forceCopyAll));
    return record;
}

std::string StreamingAssetsAssetBundleHelper::GetLocalAssetBundleDir(Platform::Engine::Engine& engine) {
    const auto& r = engine.GetResources();
    return Join((IsAndroid(engine) ? r.PersistentDataPath() : r.StreamingAssetsPath()).string(), AssetBundleDirName);
}

std::optional<std::string> StreamingAssetsAssetBundleHelper::GetLocalAssetBundlePath(Platform::Engine::Engine& engine,
                                                                                   std::string_view name) {
    if (!IsSafeBundleName(name)) return std::nullopt;
    return Join(GetLocalAssetBundleDir(engine), name);
}

std::string StreamingAssetsAssetBundleHelper::GetDownloadDir(Platform::Engine::Engine& engine) {
    return Join(engine.GetResources().TemporaryCachePath().string(), AssetBundleDirName);
}

std::optional<std::string> StreamingAssetsAssetBundleHelper::GetDownloadAssetBundlePath(Platform::Engine::Engine& engine,
                                                                                      std::string_view name) {
    if (!IsSafeBundleName(name)) return std::nullopt;
    return Join(GetDownloadDir(engine), name);
}

std::string StreamingAssetsAssetBundleHelper::GetSourceDir(Platform::Engine::Engine& engine) {
    std::string source = engine.GetResources().StreamingAssetsPath().string() + "/" + std::string(AssetBundleDirName);
    if (source.starts_with("/")) source = "file://" + source;
    return source;
}

bool StreamingAssetsAssetBundleHelper::IsSafeBundleName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c == '/';
        if (!ok) return false;
    }
    std::size_t start = 0;
    // Checks each part between slashes. For "a/../b" the first part is "a", then start is 2 and
    // the part is "..", which is refused. After the last part, end equals the size, so start
    // passes it and the loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

bool StreamingAssetsAssetBundleHelper::EqualsManifest(const AssetBundleManifest& a, const AssetBundleManifest& b) {
    auto namesA = a.GetAllAssetBundles();
    auto namesB = b.GetAllAssetBundles();
    // Sorting makes the order in which the manifests list their bundles irrelevant. Once the name
    // lists match, every name looked up below exists in both.
    std::sort(namesA.begin(), namesA.end());
    std::sort(namesB.begin(), namesB.end());
    if (namesA != namesB) return false;
    for (const auto& name : namesA) {
        if (a.GetAssetBundleHash(name) != b.GetAssetBundleHash(name)) return false;
    }
    return true;
}

std::shared_ptr<AssetBundleManifest> StreamingAssetsAssetBundleHelper::LoadManifest(Platform::Engine::Engine& engine,
                                                                                    bool byDownloadDir) {
    const auto name = AssetBundleUtilities::GetManifestAssetBundleName(engine);
    if (!name) return nullptr;
    const auto path = byDownloadDir ? GetDownloadAssetBundlePath(engine, *name) : GetLocalAssetBundlePath(engine, *name);
    if (!path) return nullptr;
    auto bundle = AssetBundleWrapper::LoadFromFile(*path, *name);
    if (!bundle) return nullptr;
    auto manifest = bundle->LoadAsset<AssetBundleManifest>(AssetBundleManifest::AssetName);
    // The manifest is loaded before the bundle is unloaded and is still handed out afterwards,
    // hence the false argument.
    bundle->Unload(false);
    return manifest;
}

bool StreamingAssetsAssetBundleHelper::SaveDownloadedAssetBundle(Platform::Engine::Engine& engine, std::string_view name,
                                                                 std::span<const std::uint8_t> bytes) {
    const auto path = GetDownloadAssetBundlePath(engine, name);
    if (!path) return false;
    std::error_code ec;
    const fs::path file(*path);
    // A bundle name may contain slashes, so its subfolder has to exist before the file can be
    // opened.
    fs::create_directories(file.parent_path(), ec);
    if (ec) return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a write error that shows up only then, such as a full
    // disk, still turns the result false.
    out.close();
    return static_cast<bool>(out);
}

void StreamingAssetsAssetBundleHelper::Enqueue(std::shared_ptr<DownloadJob> job) { _queue.push_back(std::move(job)); }

void StreamingAssetsAssetBundleHelper::StartRequest(const std::shared_ptr<HttpRequest>& request) {
    _client->Send(request);
}

void StreamingAssetsAssetBundleHelper::Update() {
    // Polling comes first, so requests that finish in this step leave the running list in the
    // sweep below. The slots they free count from the next frame on.
    _client->Poll();
    // Disposed while still queued: nothing to start.
    while (!_queue.empty() && _queue.front()->IsDisposed()) _queue.pop_front();
    // An if, not a loop, is what limits starts to one per frame: twelve queued jobs need at least
    // twelve frames to start.
    if (!_queue.empty() && _inProgress.size() < MaxParallelDownloads) {
        auto job = std::move(_queue.front());
        _queue.pop_front();
        job->_request = std::make_shared<HttpRequest>(Platform::Http::Method::Get, job->Url);
        // Needed by Dispose to abort a running request.
        job->_client = _client.get();
        StartRequest(job->_request);
        _inProgress.push_back(std::move(job));
        ++_started;
    }
    // Walks backwards so that an erase shifts only entries already visited. Erasing drops just the
    // list's hold on the job; the copy routine keeps its own and still reads the response from it.
    for (std::size_t i = _inProgress.size(); i-- > 0;) {
        const auto& job = _inProgress[i];
        if (job->IsDisposed() || (job->_request && IsDone(*job->_request))) {
            _inProgress.erase(_inProgress.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

Platform::Engine::Routine StreamingAssetsAssetBundleHelper::CopyRoutine(std::shared_ptr<Callbacks> callbacks,
                                                                       bool forceCopyAll) {
    Platform::Engine::Engine& engine = GetEngine();
    const auto manifestName = AssetBundleUtilities::GetManifestAssetBundleName(engine);
    if (!IsAndroid(engine) || !manifestName) {
        callbacks->OnProgress(1.0f);
        callbacks->OnSuccess();
        co_return;
    }
    const fs::path local(GetLocalAssetBundleDir(engine));
    // Must run before the local manifest is loaded, so that a set put back here takes part in the
    // comparison.
    RecoverInterruptedSwap(local);
    // Stale files of an earlier run must never move into place with this one.
    if (!EmptyFolder(GetDownloadDir(engine))) {
        callbacks->OnError(std::string(ErrorSaveAssets));
        co_return;
    }

    const std::string source = GetSourceDir(engine);
    const std::string manifestUrl = Join(source, *manifestName);
    auto manifestRequest = std::make_shared<HttpRequest>(Platform::Http::Method::Get, manifestUrl);
    StartRequest(manifestRequest);
    callbacks->OnProgress(0.1f);
    // The predicates capture plain pointers: the frame's own pointers keep the objects alive.
    auto manifestDone = Platform::Engine::WaitUntil([r = manifestRequest.get()] { return IsDone(*r); });
    co_await manifestDone;

    const std::string manifestError = RequestError(*manifestRequest);
    if (!manifestError.empty()) {
        callbacks->OnError(manifestError + " on " + manifestUrl);
        co_return;
    }
    if (!SaveDownloadedAssetBundle(engine, *manifestName, BodyBytes(*manifestRequest))) {
        callbacks->OnError(std::string(ErrorSaveAssets));
        co_return;
    }
    // From here on the manifest is read from the staging file, so the response is no longer
    // needed. That file stays in staging and moves into place together with the bundles.
    manifestRequest.reset();

    // Stays null when everything is to be copied or no local manifest can be loaded; both cases
    // lead to a full copy.
    std::shared_ptr<AssetBundleManifest> current = forceCopyAll ? nullptr : LoadManifest(engine, false);
    const std::shared_ptr<AssetBundleManifest> fresh = LoadManifest(engine, true);
    bool usable = fresh != nullptr;
    if (usable) {
        // All names are checked before the first job is queued, so one bad name fails the run
        // without fetching a single bundle.
        for (const auto& name : fresh->GetAllAssetBundles()) usable = usable && IsSafeBundleName(name);
    }
    if (!usable) {
        callbacks->OnError(std::string(ErrorLoadManifest));
        co_return;
    }
    // Only the manifests are compared, not the bundle files. That is enough because the swap
    // brings a manifest and its bundles into place together.
    if (!forceCopyAll && current && EqualsManifest(*current, *fresh)) {
        callbacks->OnProgress(1.0f);
        callbacks->OnSuccess();
        co_return;
    }

    std::vector<std::pair<std::string, std::shared_ptr<DownloadJob>>> jobs;
    for (const auto& name : fresh->GetAllAssetBundles()) {
        jobs.emplace_back(name, std::make_shared<DownloadJob>(Join(source, name)));
        Enqueue(jobs.back().second);
    }
    // If the manifest already lists this file, a second job would fetch and save it twice.
    if (std::none_of(jobs.begin(), jobs.end(), [](const auto& j) { return j.first == AssetBundleNamesFile; })) {
        jobs.emplace_back(std::string(AssetBundleNamesFile),
                          std::make_shared<DownloadJob>(Join(source, AssetBundleNamesFile)));
        Enqueue(jobs.back().second);
    }

    // The names file guarantees at least one job, so the division is never by zero. With three
    // bundles plus that file the step is 0.2, and progress goes 0.3, 0.5, 0.7, 0.9; the last tenth
    // is reported after the swap.
    const float step = 0.8f / static_cast<float>(jobs.size());
    float progress = 0.1f;
    std::string failure;
    // Jobs are awaited in list order though several may run at once, so progress can pause on a
    // slow one and then jump. After a failure the loop keeps going without waiting, just to
    // dispose the remaining jobs.
    for (auto& [name, job] : jobs) {
        if (failure.empty()) {
            auto jobDone = Platform::Engine::WaitUntil([j = job.get()] { return !j->KeepWaiting(); });
            co_await jobDone;
            if (!job->IsDisposed()) {
                failure = RequestError(*job->Request());
                if (failure.empty() && !SaveDownloadedAssetBundle(engine, name, BodyBytes(*job->Request()))) {
                    failure = std::string(ErrorSaveAssets);
                }
            }
            if (failure.empty()) {
                progress += step;
                callbacks->OnProgress(progress);
            }
        }
        // Frees the response once its file is saved. After a failure it also aborts running jobs
        // and marks queued ones, which Update then discards without starting them.
        job->Dispose();
    }
    if (!failure.empty()) {
        callbacks->OnError(failure);
        co_return;
    }

    // Reached only when no job reported a failure, so a set with a failed download is not moved
    // into place.
    if (!SwapIntoPlace(fs::path(GetDownloadDir(engine)), local)) {
        callbacks->OnError(std::string(ErrorMoveAssets));
        co_return;
    }
    callbacks->OnProgress(1.0f);
    callbacks->OnSuccess();
}

}  // namespace Modules
