#pragma once
// The three screens that lead into a battle. Each loads the battle field first (its battle-room
// client is needed, and the loader hands the battle to it), or uses the one already loaded, then
// starts its work: ranked matching (MatchingScene), the guild battle's matching for the inviting
// player or the invited partner (GuildMatchingScene), and the tutorial and practice battles
// against the computer (ComBattleMatchingScene). A matched or loaded battle opens the battle
// screen; a failed matching is cancelled and shows "BattleMatchingError", whose first button
// leads home.
//
// While a ranked or guild matching runs the screen shows a random card of the active deck (its
// unit, name and character type), a status text and, from the first room info, the 20-second
// countdown; when the players are met or the countdown runs out the countdown fades and the
// loader's loading picture shows.

#include "foundation/Event.h"
#include "frame/SceneSingleton.h"
#include "matching/BattleLoader.h"
#include "matching/MatchingBehaviour.h"
#include "matching/MatchingPartnerBehaviour.h"
#include "matching/MatchingProgress.h"
#include "platform/engine/Component.h"
#include "schema/BattleMatching.h"
#include "webapi/WebAPIHost.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>

namespace Platform::Engine {
class Animator;
class Button;
class Text;
}  // namespace Platform::Engine

namespace Modules::UnitModels {
class UnitPreviewer;
}

namespace Zorvane::Common::Network {
class BattleNetwork;
}

namespace Modules::Matching {

// Guild chat-room commands between members.
enum class GuildCommandId : std::int32_t {
    PartnerRequest = 0,
    PartnerRequestSucceeded = 1,
    PartnerRequestFailed = 2,
    BattleCreated = 3,
    Ping = 4
};

// What the screens take from the guild chat room and the dialogs. Unbound guild hooks do nothing
// (no guild room); an unbound error dialog opens the data-driven "BattleMatchingError".
struct MatchingSceneServices {
    std::function<void()> GuildDisconnect;  // GuildManager.Disconnect
    std::function<void(std::int32_t playerId, GuildCommandId command, const std::string& content)> SendEventToPlayer;
    // Listens to GuildManager.OnGuildRoomMessage; the answer stops listening.
    std::function<std::function<void()>(
        std::function<void(std::int32_t senderId, GuildCommandId command, const std::string& content)>)>
        ListenGuildRoom;
    std::function<void(std::function<void(ButtonCode)> onButton)> ShowMatchingError;
    // The web API the screens' matchings send through; unbound: the request queue's wrappers.
    std::function<MatchingWebApi()> WebApi;

    static MatchingSceneServices& Current();
    static void Reset();
};

// What ranked and guild matching screens share: the card preview, the countdown's fade and the
// error dialog.
class MatchingScreenParts {
public:
    static constexpr std::int32_t _matchingLimitSec = 20;
    static constexpr std::string_view ProgressFadeOut = "ProgressFadeOut";

    MatchingProgress* _matchingProgress = nullptr;
    BattleLoader* _battleLoader = nullptr;
    Platform::Engine::Text* _infoText = nullptr;
    Platform::Engine::Text* _cardNameText = nullptr;
    Platform::Engine::Text* _cardTypeText = nullptr;
    Platform::Engine::Animator* _screenAnimator = nullptr;
    UnitModels::UnitPreviewer* _unitPreviewer = nullptr;

    // How often "ProgressFadeOut" was played.
    int ProgressFadeOuts() const { return _progressFadeOuts; }
    const std::string& ShownCardName() const { return _shownCardName; }

protected:
    MatchingScreenParts();
    void CopyParts(const MatchingScreenParts& other);
    void SetupCardPreview(std::uint32_t seed);
    // The countdown from the limit; at its end onTimeup runs, the progress fades and, with
    // showLoader, the loader comes up.
    void StartCountdown(std::function<void()> onTimeup, bool showLoader);
    // Matched: the loading text, and the progress gives way to the loader unless time ran out first.
    void ShowMatched();
    void FadeOutProgress();
    void ShowLoader();
    void StopProgress();
    // The error dialog; its first button leads home.
    static void ShowMatchingError();
    static std::string Text(std::string_view key);
    static void GuildDisconnect();

    int _progressFadeOutHash;
    int _progressFadeOuts = 0;
    bool _isTimeup = false;
    std::string _shownCardName;
    Common::Connection _timeup;
};

class MatchingScene : public Platform::Engine::Cloneable<MatchingScene, Scene0Arg<MatchingScene>>, public MatchingScreenParts {
public:
    static constexpr std::string_view TypeName = "MatchingScene";
    static constexpr std::int32_t _matchingPlayerMax = 2;

    Platform::Engine::Button* _cancelButton = nullptr;

    MatchingScene() = default;
    MatchingScene(const MatchingScene& other);
    void SceneSetup() override;
    void SceneTerminate() override;

    MatchingBehaviour* Behaviour() const { return _matchingBehaviour.get(); }

protected:
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    void StartMatching(BattleView::BattleScene& field);
    // Before the matching: it keeps the field's battle-room client for as long as the matching lives.
    std::shared_ptr<Zorvane::Common::Network::BattleNetwork> _network;
    std::unique_ptr<MatchingBehaviour> _matchingBehaviour;
    Common::Connection _cancel;
    bool _cancelTaken = false;
};

class GuildMatchingScene
    : public Platform::Engine::Cloneable<GuildMatchingScene,
                                         Scene3Arg<GuildMatchingScene, Zorvane::JsonSchema::BattleCreateResponse, bool,
                                                   std::int32_t>>,
      public MatchingScreenParts {
public:
    static constexpr std::string_view TypeName = "GuildMatchingScene";
    static constexpr std::int32_t _matchingPlayerMax = 4;

    GuildMatchingScene() = default;
    GuildMatchingScene(const GuildMatchingScene& other);
    void SceneSetup(Zorvane::JsonSchema::BattleCreateResponse response, bool isHost, std::int32_t otherId) override;
    void SceneTerminate() override;

    MatchingBehaviour* Behaviour() const { return _matchingBehaviour.get(); }
    MatchingPartnerBehaviour* PartnerBehaviour() const { return _matchingPartnerBehaviour.get(); }

protected:
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    void StartHost(BattleView::BattleScene& field);
    void StartPartner(BattleView::BattleScene& field);
    void OnGuildRoomMessage(std::int32_t senderId, GuildCommandId command, const std::string& content);
    std::shared_ptr<Zorvane::Common::Network::BattleNetwork> _network;
    std::unique_ptr<MatchingBehaviour> _matchingBehaviour;
    std::unique_ptr<MatchingPartnerBehaviour> _matchingPartnerBehaviour;
    Zorvane::JsonSchema::BattleCreateResponse _response;
    std::int32_t _otherId = 0;
    std::function<void()> _stopListening;
};

enum class ComBattleType : std::int32_t { Tutorial1 = 0, Tutorial2 = 1, Computer = 2 };

class ComBattleMatchingScene
    : public Platform::Engine::Cloneable<ComBattleMatchingScene, Scene1Arg<ComBattleMatchingScene, ComBattleType>> {
public:
    static constexpr std::string_view TypeName = "ComBattleMatchingScene";

    BattleLoader* _battleLoader = nullptr;

    ComBattleMatchingScene() = default;
    ComBattleMatchingScene(const ComBattleMatchingScene& other) : Cloneable(other), _battleLoader(other._battleLoader) {}
    void SceneSetup(ComBattleType type) override;
    void SceneTerminate() override {}

private:
    void StartBattle(ComBattleType type);
};

// Registers "Matching", "GuildMatching" and "ComBattleMatching", built in code.
void RegisterMatchingScenes(Platform::Engine::Engine& engine);

}  // namespace Modules::Matching
