/*
 * Keeps the gold and gem counters in step with the player state while rewards count up, and opens
 * the explanations and the shop. Each currency has its own trio of displayed value, flying amount
 * and token count: a SetupCountUp method fills them, and each landing token shifts its share from
 * flying to displayed. UpdatePlayerInfo compares the sum of the first two with the state and
 * starts over when they differ. A hide waits until both token counts are 0. Clicks on the
 * explanations and shop buttons do nothing while input is disabled.
 */
#include "frame/menu/HeaderRight.h"

#include "frame/SceneController.h"
#include "frame/menu/CountUpTokens.h"
#include "frame/menu/MenuCommon.h"
#include "frame/menu/MenuServices.h"
#include "prefs/PlayerPrefs.h"

namespace Modules {

using namespace Menu;

void HeaderRight::Show() {
    IsDelayHide = false;  // see HeaderLeft::Show
    if (_Visible) {
        return;
    }
    _Visible = true;
    if (HeaderRight* header = Instance()) {
        header->ShowInternal();
    }
}

void HeaderRight::Hide() {
    if (!_Visible) {
        return;
    }
    // As on the left half, a second Hide during the wait takes effect at once.
    if (IsDelayHide || CheckAnimationFinish()) {
        IsDelayHide = false;
        _Visible = false;
        if (HeaderRight* header = Instance()) {
            header->HideInternal();
        }
    } else {
        IsDelayHide = true;
    }
}

bool HeaderRight::CheckAnimationFinish() {
    HeaderRight* header = Instance();
    if (header == nullptr) {
        return true;
    }
    if (header->AnimationGoldNum < 0) {
        header->AnimationGoldNum = 0;
    }
    // Flying gold alone is enough to hold the hide back, so the gem count is looked at only once
    // no gold token is left.
    if (header->AnimationGoldNum != 0) {
        return false;
    }
    if (header->AnimationGemNum < 0) {
        header->AnimationGemNum = 0;
    }
    return header->AnimationGemNum == 0;
}

void HeaderRight::DelayHideCheck() {
    if (IsDelayHide && CheckAnimationFinish()) {
        Hide();
    }
}

void HeaderRight::ResetStatics() {
    GoldStartPosition = {};
    GemStartPosition = {};
    IsDelayHide = false;
    _Visible = false;
}

void HeaderRight::SetInputEnabled(bool enabled) {
    if (_InputEnabled == enabled) {
        return;
    }
    _InputEnabled = enabled;
    if (Platform::Engine::CanvasGroup* group = CanvasGroup.Get()) {
        group->SetBlocksRaycasts(enabled);
        group->SetInteractable(enabled);
    }
}

void HeaderRight::Start() {
    // _InputEnabled starts false, so this first call counts as a change and brings the canvas
    // group in line with the flag.
    SetInputEnabled(true);
    if (_Visible) {
        ShowInternal();
    } else {
        PlayToEnd(Animator, HideID);
    }
    UpdatePlayerInfo();
}

// The subscription must go before the object does, since its callback captures this. The visible
// flag is kept for the next header object.
void HeaderRight::UserOnDestroy() {
    if (_Visible) {
        HideInternal();
    }
}

void HeaderRight::RemapReferences(const Platform::Engine::ReferenceMap& map) {
    map.Remap(GemText);
    map.Remap(GoldText);
    map.Remap(GoldDescriptionObject);
    map.Remap(GoldDescriptionAnimator);
    map.Remap(GemDescriptionObject);
    map.Remap(GemDescriptionAnimator);
    map.Remap(GemDescriptionText);
    map.Remap(GemDescriptionSpinner);
    map.Remap(DescriptionBackground);
    map.Remap(Animator);
    map.Remap(GoldAnimator);
    map.Remap(OpalAnimator);
    map.Remap(CanvasGroup);
    map.Remap(Header);
    map.Remap(HomingCoin);
    map.Remap(HomingGem);
}

void HeaderRight::ShowInternal() {
    UpdatePlayerInfo();
    PlayNow(Animator, ShowID);
    if (PlayerData* store = Store()) {
        _statusChanged.connection = store->OnPlayerStatusChanged.Connect([this] { UpdatePlayerInfo(); });
    }
}

void HeaderRight::HideInternal() {
    PlayNow(Animator, HideID);
    _statusChanged.connection.Disconnect();
}

bool HeaderRight::IsLeagueRewardPending(const PlayerData& store) {
    // A reward whose version matches the last one received is already dealt with. Without a
    // version that test is skipped and the reward's own contents decide; it must have a ranking
    // and some gold or gems.
    const auto& version = store.DataHash().RankingReward;
    if (version && PlayerPrefs::TopLeagueResultLastReceivedVersion() == *version) {
        return false;
    }
    const auto& reward = store.RankingReward;
    return reward && reward->Ranking && (reward->RewardGem > 0 || reward->RewardGold > 0);
}

void HeaderRight::UpdatePlayerInfo() {
    PlayerData* store = Store();
    if (store == nullptr) {
        return;
    }
    const std::int32_t gold = store->Gold();
    const std::int32_t gem = store->Gem();
    // Displayed plus flying must equal the state. With 700 shown, 300 flying and 1000 in the
    // state, the count-up goes on untouched; if the state says 900, the counter jumps to 900 and
    // nothing counts as flying. The test for less than 1 also catches the -1 of a fresh object.
    if (CachedGold < 1 || gold != CachedGold + AdditiveAllGold) {
        CachedGold = gold;
        AdditiveAllGold = 0;
    }
    if (CachedGem < 1 || gem != CachedGem + AdditiveAllGem) {
        CachedGem = gem;
        AdditiveAllGem = 0;
    }
    // Repeated refreshes don't take the reward off twice when nothing is flying: 1000 gold with
    // 200 pending shows 800, and the next refresh finds 800 different from 1000, resets to 1000
    // and subtracts again.
    if (IsLeagueRewardPending(*store)) {
        CachedGold -= store->RankingReward->RewardGold;
        CachedGem -= store->RankingReward->RewardGem;
    }
    SetGoldText(CachedGold);
    SetGemText(CachedGem);
    // An open gem detail is redrawn through the click handler, so figures left blank behind the
    // spinner fill in once the state has them.
    if (IsActive(GemDescriptionObject)) {
        DescriptionOnClick(static_cast<std::int32_t>(HeaderElements::Gem));
    }
}

// 9999999 is still written out; from 10000000 on the text stays at the maximum with a plus sign.
void HeaderRight::SetGoldText(std::int32_t value) {
    SetText(GoldText, value > VisibleMaxGold ? ExcessGoldText : std::to_string(value));
}

void HeaderRight::SetGemText(std::int32_t value) {
    SetText(GemText, value > VisibleMaxGem ? ExcessGemText : std::to_string(value));
}

void HeaderRight::SetupCountUpAnimation(std::int32_t actualCoin, std::int32_t additionalCoin) {
    CachedGold = actualCoin;
    if (additionalCoin < 1) {
        return;
    }
    // The callback checks this reference on arrival, since the header may be destroyed while
    // tokens fly.
    const Platform::Engine::ObjectRef<HeaderRight> self(this);
    const std::int32_t shownAlready = LaunchCountUpTokens(
        PlanCountUp(CountUpKind::Gold, additionalCoin), HomingCoin, Header, GoldStartPosition,
        [self](std::int32_t points) {
            if (HeaderRight* header = self.Get()) {
                header->AddGoldHUD(points);
            }
        },
        AnimationGoldNum);
    // For a new total of 1200, a gain of 300 and nothing shown at launch, the counter drops to 900
    // with 300 flying. The two still add up to 1200, which keeps UpdatePlayerInfo from ending the
    // count-up early.
    CachedGold = actualCoin - additionalCoin + shownAlready;
    AdditiveAllGold = additionalCoin - shownAlready;
    SetGoldText(CachedGold);
}

// Same steps as for gold, on the gem fields and with the gem token template and start position.
void HeaderRight::SetupCountUpGemAnimation(std::int32_t actualGem, std::int32_t additionalGem) {
    CachedGem = actualGem;
    if (additionalGem < 1) {
        return;
    }
    const Platform::Engine::ObjectRef<HeaderRight> self(this);
    const std::int32_t shownAlready = LaunchCountUpTokens(
        PlanCountUp(CountUpKind::Gem, additionalGem), HomingGem, Header, GemStartPosition,
        [self](std::int32_t points) {
            if (HeaderRight* header = self.Get()) {
                header->AddGemHUD(points);
            }
        },
        AnimationGemNum);
    CachedGem = actualGem - additionalGem + shownAlready;
    AdditiveAllGem = additionalGem - shownAlready;
    SetGemText(CachedGem);
}

void HeaderRight::AddGoldHUD(std::int32_t gold) {
    CachedGold += gold;
    AdditiveAllGold -= gold;
    AnimationGoldNum -= 1;
    if (PlayerData* store = Store()) {
        std::int32_t real = store->Gold();
        // The limit leaves out a pending league reward just as UpdatePlayerInfo does; otherwise
        // tokens could push the counter into the amount held back for the dialog.
        if (IsLeagueRewardPending(*store)) {
            real -= store->RankingReward->RewardGold;
        }
        // With 900 shown and 1200 real, a token of 150 gives 1050 and plays its sound and bump. If
        // a refresh has meanwhile set the counter to 1200, the same token would make 1350, so it
        // is cut back to 1200 without either.
        if (real < CachedGold || AdditiveAllGold < 0) {
            CachedGold = real;
            AdditiveAllGold = 0;
        } else {
            MenuServices::Se("Se_UIGold_AcqSered0");
            PlayFromStart(GoldAnimator, HeaderRightGetID);
        }
    }
    // Relies on the token count lowered above: the last arrival is the one that lets a waiting
    // hide through.
    DelayHideCheck();
    SetGoldText(CachedGold);
}

// Gems follow the gold path, but a waiting hide still needs both counts at 0, so the last gem
// can't release it while gold is flying.
void HeaderRight::AddGemHUD(std::int32_t gem) {
    CachedGem += gem;
    AdditiveAllGem -= gem;
    AnimationGemNum -= 1;
    if (PlayerData* store = Store()) {
        std::int32_t real = store->Gem();
        if (IsLeagueRewardPending(*store)) {
            real -= store->RankingReward->RewardGem;
        }
        if (real < CachedGem || AdditiveAllGem < 0) {
            CachedGem = real;
            AdditiveAllGem = 0;
        } else {
            MenuServices::Se("Se_UIMagicOpal_AcqSered0");
            PlayFromStart(OpalAnimator, HeaderRightGetID);
        }
    }
    DelayHideCheck();
    SetGemText(CachedGem);
}

void HeaderRight::DescriptionOnClick(std::int32_t element) {
    if (!_InputEnabled) {
        return;
    }
    SetActive(DescriptionBackground, true);
    if (element == static_cast<std::int32_t>(HeaderElements::Gem)) {
        PlayerData* store = Store();
        // Paid gems are derived as total minus free: 500 gems with 120 free are listed as 380, 120
        // and 500.
        if (store != nullptr && store->GemDetailIsValid()) {
            SetActive(GemDescriptionSpinner, false);
            const std::int32_t gems = store->Gem();
            const std::int32_t free = store->Player.FreeGem;
            SetText(GemDescriptionText, MenuServices::Format("Home_MagicOpalExplanation",
                                                             {std::to_string(gems - free), std::to_string(free),
                                                              std::to_string(gems)}));
        } else {
            // Until the detail is valid the panel opens with blank figures and a spinner, and a
            // currency refresh is requested.
            SetActive(GemDescriptionSpinner, true);
            MenuServices::RefreshCurrency();
            SetText(GemDescriptionText, MenuServices::Format("Home_MagicOpalExplanation", {"", "", ""}));
        }
        SetActive(GemDescriptionObject, true);
        PlayFromStart(GemDescriptionAnimator, DescriptionInID);
    } else if (element == static_cast<std::int32_t>(HeaderElements::Gold)) {
        SetActive(GoldDescriptionObject, true);
        PlayFromStart(GoldDescriptionAnimator, DescriptionInID);
    }
}

// Closes both panels without asking which was open, together with the background they share.
void HeaderRight::DeactiveDescription() {
    SetActive(DescriptionBackground, false);
    SetActive(GoldDescriptionObject, false);
    SetActive(GemDescriptionObject, false);
}

void HeaderRight::OpenOrScrollShop(int element) {
    if (!_InputEnabled) {
        return;
    }
    const auto section = static_cast<ShopElements>(element);
    const SceneController* controller = SceneController::Instance();
    const bool onShop = controller != nullptr && controller->CurrentScene() &&
                        controller->CurrentScene()->Name == SceneController::ShopSceneName;
    // Away from the shop, the shop is opened at the section. On the shop scene the page scrolls
    // there instead, and if no scroll handler is set the tap has no effect.
    if (!onShop) {
        MenuServices::Shop(section);
    } else if (const auto& scroll = MenuServices::Current().ShopScroll) {
        StartRoutine(scroll(section));
    }
}

void HeaderRight::GoldButtonOnClick() { OpenOrScrollShop(static_cast<int>(ShopElements::Gold)); }

void HeaderRight::GemButtonOnClick() { OpenOrScrollShop(static_cast<int>(ShopElements::Gem)); }

}  // namespace Modules
