#include "title/TitleSteps.h"

#include "assets/AssetsUtility.h"
#include "platform/engine/Component.h"

namespace Modules::Title {

BundleCopyRun::BundleCopyRun(Platform::Engine::Engine& engine)
    : _record(StreamingAssetsAssetBundleHelper::Initialize(engine, /*forceCopyAll=*/false)) {}

QzSyncDownloadRun::QzSyncDownloadRun(Platform::Engine::Component& host, QzSync::Options options) {
    AssetsUtility::UpdateServerEnvironment();
    _sync = std::make_unique<QzSync>(AssetsUtility::ServerPath(), AssetsUtility::LocalDownloadPath(), std::move(options));
    host.StartRoutine(_sync->perform(/*check_hash=*/false));
}

// The title forgets a run only once it has ended, so the routine no longer uses the mirror here.
QzSyncDownloadRun::~QzSyncDownloadRun() = default;

}  // namespace Modules::Title
