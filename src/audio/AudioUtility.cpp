/*
 * Answers questions about a sound from its asset name, and draws by percentage from the master
 * data whether a sound plays. Folder prefixes are cut off first and the rest is split into pieces;
 * the loop and bundle rules both ask IsBgm whether the music or the effect case applies. The only
 * changing state is one random generator, which the draw advances and SetRandomSeed resets.
 */
#include "audio/AudioUtility.h"

#include "masterdata/MasterData.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <random>
#include <vector>

namespace Modules {

namespace {

// Matched as substrings, so numbered variants are covered too: "Bgm_Battle_League2" contains the
// first entry and does not loop.
constexpr std::array<std::string_view, 5> BgmNoLoop = {"Bgm_Battle_League", "Bgm_Battle_Finish", "Bgm_BattleGame0",
                                                       "Bgm_BattleGame1", "Bgm_BattleGame2"};

std::mt19937& Random() {
    static std::mt19937 random(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return random;
}

std::string_view LastPart(std::string_view name) {
    const auto slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// Empty pieces are kept and the result has at least one entry, even for empty text, which is why
// callers may read pieces[0] unchecked. The pieces are views into s and must not outlive its text.
std::vector<std::string_view> Split(std::string_view s, std::string_view separators) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const auto end = s.find_first_of(separators, start);
        out.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

}  // namespace

void AudioUtility::SetRandomSeed(std::uint32_t seed) { Random().seed(seed); }

bool AudioUtility::IsPlayByRatio(std::string_view audioId) {
    const MasterData* data = MasterData::Instance();
    const auto* row = data ? data->AudioidList()->GetByAudioId(audioId) : nullptr;
    if (row == nullptr || row->AudioRatio > 99) return true;
    // A ratio of 30 passes for r from 0 to 29, thus 30 values in 100.
    const int r = std::uniform_int_distribution<int>(0, 99)(Random());
    return r + 1 <= row->AudioRatio;
}

bool AudioUtility::IsBgm(std::string_view assetName) {
    const auto pieces = Split(LastPart(assetName), "_.");
    return pieces[0].find("Bgm") != std::string_view::npos;
}

bool AudioUtility::IsLoop(std::string_view assetName) {
    const std::string_view name = LastPart(assetName);
    if (IsBgm(name)) {
        return std::none_of(BgmNoLoop.begin(), BgmNoLoop.end(),
                            [&](std::string_view n) { return name.find(n) != std::string_view::npos; });
    }
    const auto pieces = Split(name, "_");
    return pieces.size() > 2 && pieces[2].find("Loop") != std::string_view::npos;
}

std::string AudioUtility::GetAssetBundleName(std::string_view assetName) {
    const auto pieces = Split(LastPart(assetName), "_.");
    // The min keeps short names in range. "Bgm_Battle_League2_1" gives "Bgm_Battle_League2", and
    // "Se_UIBook_Open1" gives "Se_UIBook".
    const std::size_t count = std::min<std::size_t>(IsBgm(assetName) ? 3 : 2, pieces.size());
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += '_';
        out += pieces[i];
    }
    return out;
}

std::string AudioUtility::GetAssetBundleTag(std::string_view assetName) {
    std::string name = GetAssetBundleName(assetName);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "audios/" + name;
}

}  // namespace Modules
