#pragma once
// The replay's own controls on its hand panel: who played (name, guild, rating, ranking a slot),
// the playback speed (x1/2, x1, x2, x4 on the offline turn clock) and pause. Slot 0 is the local
// player of the record, slot 1 the opponent (two players) or the partner (four), slots 2 and 3
// the enemies in player order. Every set-up starts at x1, playing.

#include "foundation/Event.h"
#include "battle_view/scene/BattleObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Graphic.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Modules::BattleCore {
class PlayerInfo;
}

namespace Modules::BattleView {

class BattleReplayController : public Platform::Engine::Cloneable<BattleReplayController, BattleObject> {
public:
    static constexpr std::array<float, 4> SpeedRates{0.5f, 1.0f, 2.0f, 4.0f};
    static constexpr std::int32_t DefaultSpeedRate = 1;
    static constexpr const char* InvalidTurnManager = "Invalid turn manager instance";

    // Content: the speed button's label, the pause button's picture, one entry a shown slot.
    Platform::Engine::ObjectRef<Platform::Engine::Text> ChangeSpeedButtonText;
    Platform::Engine::ObjectRef<Platform::Engine::Image> PauseButtonImage;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Text>> PlayerNameTexts;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Text>> GuildNameTexts;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Text>> OrbPointTexts;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Text>> OrbRankingTexts;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Image>> GuildIcons;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Image>> OrbRankingIcons;
    std::shared_ptr<Platform::Engine::Sprite> _pauseSprite;
    std::shared_ptr<Platform::Engine::Sprite> _playSprite;

    std::int32_t SpeedRate = DefaultSpeedRate;
    bool IsPaused = false;
    // The content's button listeners; a copy keeps none.
    std::vector<Common::Connection> _clicks;

    BattleReplayController() = default;
    BattleReplayController(const BattleReplayController& other);

    void ChangeSpeedButtonOnClick();
    void PauseButtonOnClick();
    void UpdateSpeed();
    void SetNames();
    void SetGuildInfo(int id, const BattleCore::PlayerInfo& playerInfo);
    std::string GetChangeSpeedButtonText() const;

protected:
    void OnSetup() override;
    void OnReSetup() override {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;
};

}  // namespace Modules::BattleView
