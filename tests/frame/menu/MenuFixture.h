/*
 * Builds the common ground for the menu tests. SetUp puts test services into process-wide holders
 * and boots the frame last; a test then creates objects with the Make helpers, changes the player
 * through SetPlayer and moves time with Step60. The hooks append to sounds and opened or raise
 * currencyRefreshes, which the tests read back. TearDown clears the holders, so one test's
 * services do not reach the next.
 */
#pragma once
// The frame booted to its title screen, with the preferences on an in-memory store and the test
// clock, the sample master data (or the sample cards with many copies), an empty player state,
// the sample string table, and the header's and footer's hooks writing what they are asked.

#include "frame/ScreenFixture.h"
#include "frame/CountUpAnimation.h"
#include "frame/menu/Footer.h"
#include "frame/menu/HeaderLeft.h"
#include "frame/menu/HeaderNotice.h"
#include "frame/menu/HeaderRight.h"
#include "frame/menu/MenuServices.h"
#include "localization/LocalizeList.h"
#include "localization/Localization.h"
#include "masterdata/Loader.h"
#include "masterdata/LocalizeFile.h"
#include "masterdata/MasterData.h"
#include "platform/engine/Transform.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PrefsTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace MenuTesting {

namespace eng = Platform::Engine;
namespace md = Modules::MasterDataDefs;
using Modules::Footer;
using Modules::HeaderLeft;
using Modules::HeaderNotice;
using Modules::HeaderRight;
using Modules::MenuServices;

// Puts the state names for the different animators into one controller, so the same one serves
// whichever animator a test makes. The listed states last 0.5 s; "Push" is added apart because it
// lasts 1 s, a length the notice tests count frames against.
inline std::shared_ptr<const eng::AnimatorController> MenuAnimatorController() {
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorLayerData layer;
    layer.name = "Base";
    for (const char* name : {"Idle", "Show", "Hide", "HeaderLeftGet", "HeaderRightGet", "descriptionIn", "Home",
                             "Character", "Shop", "Guild", "Record", "DeactiveAll"}) {
        eng::AnimatorStateData state;
        state.name = name;
        state.length = 0.5f;
        layer.states.push_back(state);
    }
    eng::AnimatorStateData push;
    push.name = "Push";
    push.length = 1.0f;
    layer.states.push_back(push);
    controller->layers.push_back(layer);
    return controller;
}

class MenuTest : public FrameTesting::ScreenTest {
protected:
    void SetUp() override {
        Modules::PlayerPrefs::Attach(store, clock, host);
        Modules::PlayerPrefs::SetServerVariant("production");
        LoadMaster(false);
        Modules::PlayerDataManager::Init();
        // These statics outlive the objects of a test, so a header left visible would otherwise
        // still count as visible in the next test.
        HeaderLeft::ResetStatics();
        HeaderRight::ResetStatics();
        Footer::ResetStatics();
        // A fixed seed makes the token flights repeat from run to run.
        Modules::Common::CountUpAnimation::SeedHomingRandom(1);

        Zorvane::Common::LocalizationServices services;
        services.Locale = std::make_shared<Zorvane::Common::InMemoryLocaleStore>("en");
        services.Reader = [](bool) {
            return md::LocalizeFile::FromBytes(md::Loader::ReadFromBinaryFile(
                md::Loader::FolderSource(ZV_MASTERDATA_SAMPLES), md::LocalizeList::FileName));
        };
        texts = std::make_unique<Zorvane::Common::Localization>(std::move(services));
        MenuServices& menu = MenuServices::Current();
        // The hooks capture this and write into the fixture's members, so they must be gone before
        // the fixture is; TearDown resets them first.
        menu.Text = [this](std::string_view key) { return texts->Get(key); };
        menu.PlaySe = [this](std::string_view id) { sounds.emplace_back(id); };
        menu.OpenPlayerRankUp = [this] { opened.emplace_back("PlayerRankUp"); };
        menu.OpenShop = [this](Modules::ShopElements e) { opened.push_back("Shop " + std::to_string(int(e))); };
        menu.UpdateCurrency = [this] { ++currencyRefreshes; };
        // Comes last, so the title screen starts with master data, player state and hooks in
        // place.
        BootToTop();
    }
    // Undoes SetUp from the top layer down: hooks first, then player data and master data, with
    // the preferences, attached first, at the very end.
    void TearDown() override {
        MenuServices::Reset();
        Modules::PlayerDataManager::SetServices({});
        Modules::PlayerDataManager::Kill();
        Modules::MasterData::Kill();
        Modules::PlayerPrefs::Detach();
    }

    // A new master-data holder from the samples; manyCards swaps in the long card list.
    void LoadMaster(bool manyCards) {
        Modules::MasterDataServices services;
        auto samples = md::Loader::FolderSource(ZV_MASTERDATA_SAMPLES);
        auto cards = md::Loader::FolderSource(ZV_MANY_CARDS_FOLDER);
        // The lambda copies both folder sources and the flag, because it is handed to the
        // master-data holder and can be called after LoadMaster has returned. With manyCards set,
        // "cards.bin" alone comes from the other folder.
        services.Files = [=](std::string_view name) {
            return manyCards && name == "cards.bin" ? cards(name) : samples(name);
        };
        services.LoadLocalize = [] {};
        services.Locale = [] { return std::string("en"); };
        services.Os = [] { return 1; };
        auto data = std::make_unique<Modules::MasterData>(std::move(services));
        data->LoadExtra();
        // Published after LoadExtra, so code asking for the instance finds the extra data loaded.
        Modules::MasterData::SetInstance(std::move(data));
    }

    Modules::PlayerData& State() { return *Modules::PlayerDataManager::Instance()->PlayerData; }
    // Edits a copy of the current record and hands it back through UpdatePlayer, so the change is
    // announced and does not just sit in a field; values not named here are kept. Gold and gems go
    // in as the free amounts, so a paid amount already in the record stays.
    void SetPlayer(int rank, int exp, int gold, int gem) {
        auto player = State().Player;
        player.Rank = rank;
        player.Experience = exp;
        player.FreeGold = gold;
        player.FreeGem = gem;
        State().UpdatePlayer(player);
    }

    // An object in the root scene, so screen changes keep it.
    eng::GameObject& Make(const std::string& name, eng::GameObject* parent = nullptr) {
        eng::Transform* under = parent != nullptr ? &parent->GetTransform()
                                                  : &Modules::SceneController::Instance()->GetGameObject().GetTransform();
        return engine.CreateGameObject(name, under);
    }
    eng::Animator& MakeAnimator(const std::string& name, eng::GameObject* parent) {
        auto& animator = Make(name, parent).AddComponent<eng::Animator>();
        animator.SetController(MenuAnimatorController());
        return animator;
    }
    eng::Text& MakeText(const std::string& name, eng::GameObject* parent) {
        return Make(name, parent).AddComponent<eng::Text>();
    }
    // A token template flying for 12 sixtieths of a second after its delay into `target`.
    eng::GameObject& TokenTemplate(const std::string& name, eng::GameObject& target, bool withCountUp = true) {
        eng::GameObject& token = engine.CreateTemplate(name);
        // Leaving the component out gives a token that cannot count up, the case where the header
        // has to credit the share itself.
        if (withCountUp) {
            auto& countUp = token.AddComponent<Modules::Common::CountUpAnimation>();
            countUp.DispersionTurn = 6;
            countUp.HomingTurn = 6;
            countUp.DispersionWaitMaxTurn = 1;
            countUp.TargetObject = &target;
        }
        return token;
    }
    // Step60(90), for example, is 1.5 s of frame time.
    void Step60(int frames) { Frames(frames, 1.0f / 60.0f); }
    static int StateOf(const eng::ObjectRef<eng::Animator>& animator) {
        return animator->GetCurrentAnimatorStateInfo(0).shortNameHash;
    }
    static int Hash(const char* name) { return eng::Animator::StringToHash(name); }
    std::size_t Count(const std::vector<std::string>& list, const std::string& item) const {
        return static_cast<std::size_t>(std::count(list.begin(), list.end(), item));
    }

    Platform::PrefStore::MemoryPrefStore store;
    PrefsTest::RecordingHost host;
    std::unique_ptr<Zorvane::Common::Localization> texts;
    std::vector<std::string> sounds;
    std::vector<std::string> opened;
    int currencyRefreshes = 0;
};

}  // namespace MenuTesting
