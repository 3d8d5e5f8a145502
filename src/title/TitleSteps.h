#pragma once
// The title's two background steps as the state machine sees them, and their runs on the client's own
// pieces: the preinstalled-bundle copy of StreamingAssetsAssetBundleHelper and the resource mirror QzSync.

#include "assets/AsyncTask.h"
#include "assets/QzSync.h"
#include "assets/StreamingAssetsAssetBundleHelper.h"

#include <cstdint>
#include <memory>

namespace Platform::Engine {
class Component;
class Engine;
}  // namespace Platform::Engine

namespace Modules::Title {

// One preinstalled-bundle copy.
class IBundleCopyRun {
public:
    virtual ~IBundleCopyRun() = default;
    virtual bool IsDone() const = 0;
    virtual float Progress() const = 0;
    virtual bool Failed() const = 0;
};

// One resource mirror run. After Cancel it still runs until it ends; Done says when it has.
class IResourceDownloadRun {
public:
    virtual ~IResourceDownloadRun() = default;
    virtual void Cancel() = 0;
    virtual bool Done() const = 0;
    virtual ResultType Result() const = 0;
    virtual std::uint64_t TotalSize() const = 0;
    virtual std::uint64_t CurrentSize() const = 0;
};

// StreamingAssetsAssetBundleHelper::Initialize without force.
class BundleCopyRun final : public IBundleCopyRun {
public:
    explicit BundleCopyRun(Platform::Engine::Engine& engine);
    bool IsDone() const override { return _record->IsDone; }
    float Progress() const override { return _record->Progress; }
    bool Failed() const override { return _record->Error.has_value(); }

private:
    std::shared_ptr<StreamingAssetsAssetBundleHelper::Initialization> _record;
};

// QzSync from AssetsUtility::ServerPath into AssetsUtility::LocalDownloadPath, after
// AssetsUtility::UpdateServerEnvironment; its routine runs on `host`, which must outlive the run.
class QzSyncDownloadRun final : public IResourceDownloadRun {
public:
    QzSyncDownloadRun(Platform::Engine::Component& host, QzSync::Options options);
    ~QzSyncDownloadRun() override;
    void Cancel() override { _sync->cancel(); }
    bool Done() const override { return _sync->done(); }
    ResultType Result() const override { return _sync->result(); }
    std::uint64_t TotalSize() const override { return _sync->total_size(); }
    std::uint64_t CurrentSize() const override { return _sync->current_size(); }

private:
    std::unique_ptr<QzSync> _sync;
};

}  // namespace Modules::Title
