#pragma once
// Naming rules of audio assets and the play ratio of a sound row.
//
// Names are "_"-separated pieces: music "Bgm_Battle_League2", effects "Se_UIBook_Open1", clips add
// "_" and a number. The bundle of a clip is named by its first pieces (music three, else two), and
// its tag is "audios/" + that name in lower case.

#include <cstdint>
#include <string>
#include <string_view>

namespace Modules {

class AudioUtility {
public:
    AudioUtility() = delete;

    enum class IndexBgm : std::int32_t { Type = 0, Category = 1, Number = 2 };
    enum class IndexSe : std::int32_t { Type = 0, Category = 1, EventName = 2, Number = 3 };

    // The row's AudioRatio in percent: above 99 always, 0 or less never, else a draw of 1..100.
    // A sound without a row (the library knows it from its own set-up) always plays.
    static bool IsPlayByRatio(std::string_view audioId);
    static bool IsBgm(std::string_view assetName);
    // Music loops unless it is one of the no-loop tunes; effects loop when their third piece
    // contains "Loop".
    static bool IsLoop(std::string_view assetName);
    static std::string GetAssetBundleName(std::string_view assetName);
    static std::string GetAssetBundleTag(std::string_view assetName);

    // The run's generator is seeded from the clock; tests fix it.
    static void SetRandomSeed(std::uint32_t seed);
};

}  // namespace Modules
