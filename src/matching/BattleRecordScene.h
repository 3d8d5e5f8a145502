#pragma once
// The replay list, the full screen "BattleRecord": the player's own two-player and four-player
// replays from the local store, and recommended two-player replays fetched league by league, each
// league after half a second on it and at most once per visit. One item per replay; a small panel
// with a player's name opens the player's profile. Opened with the tab to show; items reach it as
// the screen singleton. The footer's replay launcher is bound to it (BindBattleRecordLauncher).

#include "frame/SceneSingleton.h"
#include "frame/menu/MenuServices.h"
#include "matching/BattleRecordItems.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/anim/Animator.h"
#include "schema/BattleRecord.h"
#include "schema/CommonBattleReplayDefinitionsBattleReplay.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Modules::Matching {

class BattleRecordScene : public eng::Cloneable<BattleRecordScene, Scene1Arg<BattleRecordScene, RecordType>> {
public:
    static constexpr std::string_view TypeName = "BattleRecordScene";
    // The wait on a league before its replays are asked for.
    static constexpr double RecommendRequestDelay = 0.5;
    static constexpr std::size_t TabCount = 3;

    // Content, built in code by Register.
    eng::ObjectRef<eng::GameObject> LeagueSellectObject;
    eng::ObjectRef<eng::Text> LeagueText;
    eng::ObjectRef<eng::GameObject> RecordScrollViewObject;
    eng::ObjectRef<eng::GameObject> RecommendRecordScrollViewObject;
    std::vector<eng::ObjectRef<eng::GameObject>> RecordContents;  // one item parent per tab
    eng::ObjectRef<eng::GameObject> PlayerDetailObject;
    eng::ObjectRef<eng::Text> PlayerDetailPlayerNameText;
    eng::ObjectRef<eng::GameObject> SpinnerObject;
    eng::ObjectRef<eng::GameObject> NoticeTextObject;

    void SceneSetup(RecordType recordType) override;
    // The tab the screen was opened with.
    RecordType GivenRecordType() const { return _givenRecordType; }
    void SceneTerminate() override {}
    // A top screen of the footer: the back key offers to quit, as home's does.
    void OnBackKeyPressed() override { QueryExit(); }

    void OnSwitchTab(std::int32_t id);
    void SetUI();
    // The own replays of a local tab that read and pass their checks, in stored order.
    static std::vector<JS::BattleRecord> GetBattleRecord(RecordType type);
    void BattleRecordStatusChanged();
    void NextLeagueButtonOnClick();
    void PrevLeagueButtonOnClick();
    void ShowPlayerDetailObject(float posY, std::int32_t playerId, std::string playerName);
    void ClosePlayerDetailObject();
    void PlayerDetailButtonOnClick();

    std::int32_t CurrentId() const { return _CurrentId; }
    std::int32_t SelectLeague() const { return _SelectLeague; }
    std::int32_t DisplayLeague() const { return _DisplayLeague; }
    // One a tab ("TabButtonON"/"TabButtonOFF" with the tab's suffix), and the name panel's
    // entrance ("descriptionIn"); either may be absent.
    std::array<eng::ObjectRef<eng::Animator>, 3> TabAnimators;
    eng::ObjectRef<eng::Animator> PlayerDetailOpenAnimator;
    std::vector<Common::Connection> _tabClicks;
    // The tab's animator state: "TabButtonON" / "TabButtonOFF", then "", "_Tag" or "_Recommend".
    static std::string TabStateName(std::size_t tab, bool on);
    std::optional<float> _playerDetailPosY;
    std::optional<std::int32_t> PlayerDetailPlayerId() const { return _playerDetailObjectPlayerId; }
    std::vector<BattleRecordSingleObject*> SingleObjects() const;
    std::vector<BattleRecordTagObject*> TagObjects() const;
    // The recommended items still on the screen, shown or hidden.
    std::vector<BattleRecordRecommendSingleObject*> RecommendSingleObjects() const;
    bool IsRecommendGetCalled(std::int32_t league) const;

    // Registers the scene "BattleRecord", and the share dialog's popup.
    static void Register(eng::Engine& engine);

    BattleRecordScene() = default;
    BattleRecordScene(const BattleRecordScene& o);

protected:
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    RecordType _givenRecordType = RecordType::Single;
    eng::Routine SetLocalRecord(std::vector<JS::BattleRecord> records, RecordType type);
    eng::Routine SetRecommendRecord(std::vector<JS::CommonBattleReplayDefinitionsBattleReplay> records);
    eng::Routine GetRecommendRecord();
    void OnRecommendAnswer(std::int32_t league, const std::vector<JS::CommonBattleReplayDefinitionsBattleReplay>* replays);
    eng::Transform* Content(std::size_t tab) const;
    bool TabHasItems(std::size_t tab) const;
    std::int32_t MaxLeague() const { return static_cast<std::int32_t>(_IsRecommendGetCalled.size()); }

    std::int32_t _CurrentId = -1;
    std::int32_t _SelectLeague = 1;
    std::int32_t _DisplayLeague = -1;
    std::optional<std::int32_t> _playerDetailObjectPlayerId;
    std::vector<eng::ObjectRef<BattleRecordSingleObject>> _SingleObjects;
    std::vector<eng::ObjectRef<BattleRecordTagObject>> _TagObjects;
    std::vector<eng::ObjectRef<BattleRecordRecommendSingleObject>> _RecommendSingleObjects;
    std::vector<bool> _IsRecommendGetCalled;
    std::map<std::int32_t, std::vector<JS::CommonBattleReplayDefinitionsBattleReplay>> _RecommendSingleReplays;
    std::uint64_t _visit = 0;
    static inline std::uint64_t _visits = 0;
};

// The footer's replay launcher opens this screen on the tab it asks for.
void BindBattleRecordLauncher();
// Binds the battle screen's replay-list exit and its record store to this screen and the replay
// store; called at start-up (and by tests). Unbind returns them to their unbound answers.
void BindBattleSceneHooks();
void UnbindBattleSceneHooks();

}  // namespace Modules::Matching
