#pragma once
// The preinstalled bundle copy and the local bundle folder.
//
// On Android the bundles shipped in the package ("<streaming assets>/AssetBundles") are copied to
// "<persistent data>/AssetBundles" and opened from there; elsewhere they are opened in place and the
// copy succeeds at once. A copy run: fetch the manifest bundle into the staging folder
// ("<temporary cache>/AssetBundles"), compare it with the local one (equal: done, nothing copied),
// else fetch every bundle and "assetbundlenames.txt" through the download queue, then put the
// staging folder in place of the local one.
//
// Crash safety: the staging folder is emptied at the start of every run, so no file of an earlier
// run can move into place; the swap is by rename (old set aside, new renamed in, old removed), and a
// run that finds the local folder missing but the set-aside one present puts that back first, so an
// interrupted swap leaves the old or the new set, never none.
//
// Download queue: at most one request starts per frame and at most MaxParallelDownloads run at once.
// Bundle names come from the manifest and are checked before use: a name that could leave the
// folder (empty, absolute, "." or ".." parts, characters outside [A-Za-z0-9_.-/]) fails the run as
// an unreadable manifest. Main thread only.

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Component.h"
#include "platform/http/HttpClient.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Engine {
class Engine;
}

namespace Modules {

class StreamingAssetsAssetBundleHelper : public Platform::Engine::Cloneable<StreamingAssetsAssetBundleHelper> {
public:
    static constexpr std::string_view AssetBundleDirName = "AssetBundles";
    static constexpr std::string_view AssetBundleNamesFile = "assetbundlenames.txt";
    static constexpr std::string_view ObjectName = "AssetBundleManager";
    // Enough to overlap file reads without flooding the package reader.
    static constexpr std::size_t MaxParallelDownloads = 5;

    static constexpr std::string_view ErrorSaveAssets = "File I/O Error on Save assets";
    static constexpr std::string_view ErrorMoveAssets = "File I/O Error on Move assets";
    static constexpr std::string_view ErrorLoadManifest = "Failed to load manifest file.";

    class DownloadJob {
    public:
        explicit DownloadJob(std::string url) : Url(std::move(url)) {}
        const std::string Url;
        // Absent until the queue starts the job.
        const std::shared_ptr<Platform::Http::HttpRequest>& Request() const { return _request; }
        bool IsDisposed() const { return _disposed; }
        // Still to wait for: not disposed, and not started or not done.
        bool KeepWaiting() const;
        // Releases the request (stopping it when it runs); once.
        void Dispose();

    private:
        friend class StreamingAssetsAssetBundleHelper;
        std::shared_ptr<Platform::Http::HttpRequest> _request;
        Platform::Http::HttpClient* _client = nullptr;
        bool _disposed = false;
    };

    struct Initialization {
        bool IsDone = false;
        float Progress = 0;
        std::optional<std::string> Error;
    };

    // Starts a copy run on the instance and returns its record at once.
    static std::shared_ptr<Initialization> Initialize(Platform::Engine::Engine& engine, bool forceCopyAll);
    // The one instance, made on first use as the object "AssetBundleManager" of the active scene
    // (the root scene, which stays for the run).
    static StreamingAssetsAssetBundleHelper& Instance(Platform::Engine::Engine& engine);
    static StreamingAssetsAssetBundleHelper* CurrentInstance() { return _instance; }

    static std::string GetLocalAssetBundleDir(Platform::Engine::Engine& engine);
    // Null for a name that could leave the folder.
    static std::optional<std::string> GetLocalAssetBundlePath(Platform::Engine::Engine& engine, std::string_view name);
    static std::string GetDownloadDir(Platform::Engine::Engine& engine);
    static std::optional<std::string> GetDownloadAssetBundlePath(Platform::Engine::Engine& engine, std::string_view name);
    // The package folder as a URL ("file://" in front of an absolute path).
    static std::string GetSourceDir(Platform::Engine::Engine& engine);
    // A relative bundle name that stays inside its folder.
    static bool IsSafeBundleName(std::string_view name);

    // Same sorted names, and for each the hash `a` records equals the one `b` records.
    static bool EqualsManifest(const Platform::Engine::AssetBundleManifest& a, const Platform::Engine::AssetBundleManifest& b);
    // From the staging folder or the local folder; null when missing or unreadable.
    static std::shared_ptr<Platform::Engine::AssetBundleManifest> LoadManifest(Platform::Engine::Engine& engine,
                                                                               bool byDownloadDir);
    static bool SaveDownloadedAssetBundle(Platform::Engine::Engine& engine, std::string_view name,
                                          std::span<const std::uint8_t> bytes);

    // Puts a job into the queue; the per-frame step starts it.
    void Enqueue(std::shared_ptr<DownloadJob> job);
    std::size_t QueuedCount() const { return _queue.size(); }
    std::size_t InProgressCount() const { return _inProgress.size(); }
    // Jobs started since the instance was made.
    std::size_t StartedCount() const { return _started; }

    StreamingAssetsAssetBundleHelper() = default;
    StreamingAssetsAssetBundleHelper(const StreamingAssetsAssetBundleHelper& other);
    ~StreamingAssetsAssetBundleHelper() override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Callbacks {
        std::function<void()> OnSuccess;
        std::function<void(float)> OnProgress;
        std::function<void(std::string)> OnError;
    };
    Platform::Engine::Routine CopyRoutine(std::shared_ptr<Callbacks> callbacks, bool forceCopyAll);
    void StartRequest(const std::shared_ptr<Platform::Http::HttpRequest>& request);

    inline static StreamingAssetsAssetBundleHelper* _instance = nullptr;
    std::unique_ptr<Platform::Http::HttpClient> _client;
    std::deque<std::shared_ptr<DownloadJob>> _queue;
    std::vector<std::shared_ptr<DownloadJob>> _inProgress;
    std::size_t _started = 0;
};

}  // namespace Modules
