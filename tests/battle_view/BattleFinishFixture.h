/*
 * Runs a battle with a recording object in place of its result display, so a test can read
 * afterwards what the finish handed over and how often. The constructor resets the shared hooks
 * before the test body sets its own, and the destructor resets them again so that none reaches the
 * next test. A battle is started through Load, which connects the recorder once the screen exists.
 */
#pragma once
// The battle fixture with what the end of a battle reads: attached preferences, a result display
// that records what it was given, and the screen's hooks and menu texts reset around each test.

#include "BattleSceneFixture.h"

#include "battle_view/finish/BattleResultDisplay.h"
#include "battle_view/scene/BattleSceneServices.h"
#include "battle_view/finish/MatchAnimator.h"
#include "frame/menu/MenuServices.h"
#include "masterdata/Loader.h"
#include "masterdata/MasterData.h"
#include "platform/engine/anim/Animator.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "webapi/Utilities.h"

#include <optional>
#include <string>
#include <vector>

namespace BattleViewTest {

using Modules::BattleView::BattleReward;
using Modules::BattleView::BattleSceneServices;
using Modules::BattleView::MatchAnimator;

// The sample master data as the instance: the dialog table and the chest list.
inline void LoadSampleMasterData() {
    Modules::MasterDataServices services;
    services.Files = Modules::MasterDataDefs::Loader::FolderSource(ZV_MASTERDATA_SAMPLES);
    services.LoadLocalize = [] {};
    services.Locale = [] { return std::string("en"); };
    services.Os = [] { return 1; };
    // The extra data is loaded before the object becomes the instance, which then owns it.
    auto data = std::make_unique<Modules::MasterData>(std::move(services));
    data->LoadExtra();
    Modules::MasterData::SetInstance(std::move(data));
}

class FakeResult final : public Modules::BattleView::IBattleResultDisplay {
public:
    void Setup(const BattleReward* reward) override {
        ++Setups;
        // The reward is copied, so it can be read after the call. Null becomes an empty optional;
        // Setups tells that apart from no call at all.
        Reward = reward != nullptr ? std::optional<BattleReward>(*reward) : std::nullopt;
    }
    void OnTowerBreakDown(int index) override { Towers.push_back(index); }
    void OnMeterMove() override { ++Meters; }
    int Setups = 0;
    std::optional<BattleReward> Reward;
    std::vector<int> Towers;
    int Meters = 0;
};

class BattleFinishFlow : public BattleSceneFixture {
protected:
    BattleFinishFlow() {
        Modules::PlayerPrefs::Attach(prefsStore, clock, prefsHost);
        BattleSceneServices::Reset();
        Modules::MenuServices::Reset();
        // Texts come back as their keys, so tests compare against keys. The league text alone has
        // a placeholder, to show that the number is filled in.
        Modules::MenuServices::Current().Text = [](std::string_view key) {
            return key == "League_LeagueNumber" ? std::string("League {0}") : std::string(key);
        };
    }
    ~BattleFinishFlow() override {
        BattleSceneServices::Reset();
        Modules::MenuServices::Reset();
        Modules::PlayerDataManager::Kill();
        // Detached here because the store and host are members, destroyed right after this body.
        Modules::PlayerPrefs::Detach();
    }
    void Load(BattleSetupOptions setup) {
        LoadAndSetup(setup);
        // The animator exists only after the set-up, and the pointer must be in place before the
        // battle finishes.
        screen->matchAnimator->_battleResultHUD = &result;
    }
    eng::Animator& MatchController() const { return *screen->matchAnimator->GetComponent<eng::Animator>(); }
    int MatchState() const { return MatchController().GetCurrentAnimatorStateInfo(0).shortNameHash; }
    Platform::PrefStore::MemoryPrefStore prefsStore;
    Modules::WebApiPrefsHost prefsHost;
    FakeResult result;
};


}  // namespace BattleViewTest
