#pragma once
// The free-battle room screen: the room number, the slot views, the countdown and the start and
// cancel buttons. It loads the battle field, or uses the one already loaded, runs the room
// protocol on the field's battle-room client and hands the matched battle to the loader as a
// free battle. The device stays awake while the screen is open and gets its own sleep setting
// back on the way home. Every failure stops the countdown and shows its dialog, whose first
// button leads home.
//
// The countdown is an integer count that stops at 0 and then sends Start once; the host also
// sends Start as soon as every slot is taken. A guest asks for a slot only while it holds none.

#include "foundation/Event.h"
#include "frame/CommonDialog.h"
#include "frame/SceneSingleton.h"
#include "matching/BattleLoader.h"
#include "matching/FreeBattleCountdown.h"
#include "matching/FreeBattleMatchingBehaviour.h"
#include "matching/FreeBattlePlayer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "schema/BattleMatching.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Engine {
class Button;
class Engine;
class GameObject;
class Text;
}  // namespace Platform::Engine

namespace Zorvane::Common::Network {
class BattleNetwork;
}

namespace Modules::Matching {

// What the free-battle screens and popups take from outside. Unbound: the data-driven dialog of
// that name, the request queue's web API (the popups' room creation under the input lock) and the
// frame's toast.
struct FreeBattleSceneServices {
    std::function<void(std::string_view dialogName, std::function<void(ButtonCode)> onButton)> ShowDialog;
    std::function<MatchingWebApi()> WebApi;
    std::function<void(const std::string& message, Platform::Engine::Color color)> Toast;

    static FreeBattleSceneServices& Current();
    static void Reset();
};

class FreeBattleMatchingScene
    : public Platform::Engine::Cloneable<
          FreeBattleMatchingScene,
          Scene2Arg<FreeBattleMatchingScene, bool, Zorvane::JsonSchema::BattleCreateResponse>> {
public:
    static constexpr std::string_view TypeName = "FreeBattleMatchingScene";
    static constexpr std::int32_t _matchingLimitSec = 300;
    // Held from set-up until the room answers the entry, a failure, or the screen's end.
    static constexpr std::string_view _loadingMaskKey = "FreeBattleMatchingLoading";

    BattleLoader* _battleLoader = nullptr;
    Platform::Engine::Text* _countText = nullptr;
    Platform::Engine::Text* _numberText = nullptr;
    Platform::Engine::Button* _startButton = nullptr;
    Platform::Engine::Button* _cancelButton = nullptr;
    Platform::Engine::Button* _ruleButton = nullptr;
    Platform::Engine::Button* _numberButton = nullptr;
    Platform::Engine::GameObject* _timerGO = nullptr;
    Platform::Engine::GameObject* _1vs1PlayersGO = nullptr;
    Platform::Engine::GameObject* _2vs2PlayersGO = nullptr;
    std::vector<FreeBattlePlayer*> _1vs1Players;
    std::vector<FreeBattlePlayer*> _2vs2Players;

    FreeBattleMatchingScene() = default;
    FreeBattleMatchingScene(const FreeBattleMatchingScene& other);
    void SceneSetup(bool isHost, Zorvane::JsonSchema::BattleCreateResponse response) override;
    void SceneTerminate() override;

    void SetupTimer(std::int32_t seconds);
    // The rules popup, and the popup that shows the room number large.
    void RuleButtonOnClick();
    void NumberButtonOnClick();
    void UpdatePlayers(const MatchingSlots& slots);
    void GoHome();

    FreeBattleMatchingBehaviour* Behaviour() const { return _matchingBehaviour.get(); }
    const FreeBattleCountdown* Countdown() const { return _countdown.get(); }
    const std::string& RoomNumber() const { return _roomNumber; }
    std::int32_t PlayerMax() const { return _playerMax; }

protected:
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    void StartRoom(BattleView::BattleScene& field);
    void StopTimer();
    void ShowCount();
    void Failed(std::string_view dialogName);
    void ReleaseLoadingLock();
    void OnSlotClick(std::int32_t slotIndex);

    std::shared_ptr<Zorvane::Common::Network::BattleNetwork> _network;
    std::unique_ptr<FreeBattleMatchingBehaviour> _matchingBehaviour;
    std::unique_ptr<FreeBattleCountdown> _countdown;
    Zorvane::JsonSchema::BattleCreateResponse _response;
    Zorvane::JsonSchema::BattleType _battleType = Zorvane::JsonSchema::BattleType::FreeSingle;
    std::string _roomNumber;
    std::int32_t _playerMax = 2;
    bool _isHost = false;
    bool _isLeaving = false;
    bool _isLoading = false;
    std::optional<int> _sleepTimeout;  // the device's own setting while the screen keeps it awake
    std::vector<FreeBattlePlayer*> _players;
    Common::Connection _start;
    Common::Connection _cancel;
    Common::Connection _rule;
    Common::Connection _number;
};

// Registers "FreeBattleMatching", built in code.
// The data-driven dialog `name`, whose first button closes it and then calls onButton.
void ShowFreeBattleDialog(std::string_view name, std::function<void(ButtonCode)> onButton);

// The room screen and the five free-battle popups.
void RegisterFreeBattleScenes(Platform::Engine::Engine& engine);

}  // namespace Modules::Matching
