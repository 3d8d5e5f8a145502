/*
 * Draws the player's rank and experience and counts a gain up as its tokens land.
 * SetupCountUpAnimation sets the display back by the amount still flying and launches the tokens;
 * each landing calls AddExpHUD, which moves points from AdditiveAllExp to CachedExp and lowers
 * AnimationExpNum. That counter also decides whether Hide acts at once or leaves IsDelayHide set
 * for the DelayHideCheck at the end of an arrival. UpdatePlayerInfo draws straight from the player
 * state, at start and on each status change while the half is shown.
 */
#include "frame/menu/HeaderLeft.h"

#include "frame/menu/CountUpTokens.h"
#include "frame/menu/MenuCommon.h"
#include "frame/menu/MenuServices.h"

#include <string>

namespace Modules {

using namespace Menu;

namespace {

std::string Fraction(std::int32_t num, std::int32_t den) {
    return MenuServices::Format("Common_Fraction", {std::to_string(num), std::to_string(den)});
}

}  // namespace

void HeaderLeft::Show() {
    // A show cancels a hide still waiting for tokens, or the half would vanish on a screen that
    // asked for it.
    IsDelayHide = false;
    // A waiting hide leaves _Visible true, so clearing the flag above is enough to cancel it and
    // no show animation is replayed.
    if (_Visible) {
        return;
    }
    _Visible = true;
    if (HeaderLeft* header = Instance()) {
        header->ShowInternal();
    }
}

void HeaderLeft::Hide() {
    if (!_Visible) {
        return;
    }
    // The first call with tokens in flight only sets the flag. A further call while it is set
    // hides at once, even if tokens are still flying.
    if (IsDelayHide || CheckAnimationFinish()) {
        IsDelayHide = false;
        _Visible = false;
        if (HeaderLeft* header = Instance()) {
            header->HideInternal();
        }
    } else {
        IsDelayHide = true;
    }
}

bool HeaderLeft::CheckAnimationFinish() {
    HeaderLeft* header = Instance();
    if (header == nullptr) {
        return true;
    }
    // A count below zero is put back to 0, since the test for exactly 0 would otherwise keep a
    // waiting hide from ever finishing.
    if (header->AnimationExpNum < 0) {
        header->AnimationExpNum = 0;
    }
    return header->AnimationExpNum == 0;
}

void HeaderLeft::DelayHideCheck() {
    if (IsDelayHide && CheckAnimationFinish()) {
        Hide();
    }
}

void HeaderLeft::ResetStatics() {
    IsDelayHide = false;
    ExpStartPosition = {};
    _Visible = false;
}

// Takes up whatever Show or Hide left in the class-wide flag before this object existed.
void HeaderLeft::Start() {
    if (_Visible) {
        ShowInternal();
    } else {
        PlayToEnd(Animator, HideID);
    }
    UpdatePlayerInfo();
}

// Drops the status subscription, whose callback holds a bare this. _Visible stays true, so the
// next header object shows itself in Start.
void HeaderLeft::UserOnDestroy() {
    if (_Visible) {
        HideInternal();
    }
}

// Covers every ObjectRef field of the class; a new one needs its own line here.
void HeaderLeft::RemapReferences(const Platform::Engine::ReferenceMap& map) {
    map.Remap(RankText);
    map.Remap(ExpSlider);
    map.Remap(ExpText);
    map.Remap(RankDescriptionObject);
    map.Remap(RankDescriptionAnimator);
    map.Remap(DescriptionBackground);
    map.Remap(Animator);
    map.Remap(ExpAnimator);
    map.Remap(Header);
    map.Remap(HomingExp);
}

void HeaderLeft::ShowInternal() {
    UpdatePlayerInfo();
    PlayNow(Animator, ShowID);
    if (PlayerData* store = Store()) {
        _statusChanged.connection = store->OnPlayerStatusChanged.Connect([this] { UpdatePlayerInfo(); });
    }
}

void HeaderLeft::HideInternal() {
    PlayNow(Animator, HideID);
    _statusChanged.connection.Disconnect();
}

void HeaderLeft::UpdatePlayerInfo() {
    PlayerData* store = Store();
    if (store == nullptr) {
        return;
    }
    const auto& player = store->Player;
    SetText(RankText, std::to_string(player.Rank));
    const auto* ranks = Ranks();
    if (ranks == nullptr) {
        return;
    }
    // RankQuantity gives the total experience at which the rank starts, GetNextExp the total for
    // the next rank, or 0 at the top. With a start of 100, a next of 250 and 160 experience the
    // text reads 60 of 150.
    const std::int32_t quantity = RankQuantity(*ranks, player.Rank);
    const std::int32_t next = store->GetNextExp();
    if (next != 0) {
        SetText(ExpText, Fraction(player.Experience - quantity, next - quantity));
        SetGauge(ExpSlider, Ratio(player.Experience - quantity, next - quantity));
    } else {
        SetText(ExpText, MenuServices::GetText("CardDeck_Max"));
        SetGauge(ExpSlider, 1);
    }
    IsRankUpLimit = next == 0;
}

// Draws the rank before the player's current one, whose span runs from below to quantity. For rank
// 3 with below 100, quantity 250 and cached 160 it shows rank 2 and 60 of 150.
void HeaderLeft::ShowRankBelow(std::int32_t rank, std::int32_t cached, std::int32_t below, std::int32_t quantity) {
    SetText(RankText, std::to_string(rank - 1));
    SetText(ExpText, Fraction(cached - below, quantity - below));
    SetGauge(ExpSlider, Ratio(cached - below, quantity - below));
}

void HeaderLeft::SetupCountUpAnimation(std::int32_t actualExp, std::int32_t additionalExp) {
    if (IsRankUpLimit) {
        return;
    }
    IsRankUp = false;
    CachedExp = actualExp;
    if (additionalExp < 1) {
        return;
    }
    // Tokens can land after this header is gone, so the callback goes through a reference it
    // checks rather than through this.
    const Platform::Engine::ObjectRef<HeaderLeft> self(this);
    const std::int32_t shownAlready = LaunchCountUpTokens(
        PlanCountUp(CountUpKind::Experience, additionalExp), HomingExp, Header, ExpStartPosition,
        [self](std::int32_t points) {
            if (HeaderLeft* header = self.Get()) {
                header->AddExpHUD(points);
            }
        },
        AnimationExpNum);
    // The launch returns the part of the gain that no token carries. With a total of 260, a gain
    // of 100 and a return of 0, the display starts at 160 with 100 still flying.
    CachedExp = actualExp - additionalExp + shownAlready;
    AdditiveAllExp = additionalExp - shownAlready;

    PlayerData* store = Store();
    const auto* ranks = Ranks();
    if (store == nullptr || ranks == nullptr) {
        return;
    }
    const auto& player = store->Player;
    const std::int32_t quantity = RankQuantity(*ranks, player.Rank);
    const std::int32_t next = store->GetNextExp();
    const std::int32_t below = RankQuantity(*ranks, player.Rank - 1);
    // True when the experience before the flying part lies below the current rank's threshold: for
    // threshold 250 and total 260 with 100 flying, 250 > 160.
    IsRankUp = quantity > player.Experience - AdditiveAllExp;
    // Rank 1 has no rank below to show (its threshold is 0).
    if (player.Rank > 1 && quantity >= CachedExp) {
        ShowRankBelow(player.Rank, CachedExp, below, quantity);
        return;
    }
    SetText(RankText, std::to_string(player.Rank));
    if (next == 0) {
        SetText(ExpText, MenuServices::GetText("CardDeck_Max"));
        SetGauge(ExpSlider, 1);
        IsRankUpLimit = true;
    } else {
        SetText(ExpText, Fraction(CachedExp - quantity, next - quantity));
        SetGauge(ExpSlider, Ratio(CachedExp - quantity, next - quantity));
    }
}

void HeaderLeft::AddExpHUD(std::int32_t exp) {
    CachedExp += exp;
    AdditiveAllExp -= exp;
    AnimationExpNum -= 1;
    PlayerData* store = Store();
    const auto* ranks = Ranks();
    if (store != nullptr && ranks != nullptr) {
        const auto& player = store->Player;
        // The display may not pass the player state. An arrival that would do so, or that brings
        // more than was still flying, ends the count at the real total.
        if (player.Experience < CachedExp || AdditiveAllExp < 0) {
            CachedExp = player.Experience;
            AdditiveAllExp = 0;
        }
        const std::int32_t quantity = RankQuantity(*ranks, player.Rank);
        const std::int32_t next = store->GetNextExp();
        const std::int32_t below = RankQuantity(*ranks, player.Rank - 1);
        // Continuing from 160 with threshold 250, a token of 50 gives 210 and still shows the old
        // rank; the next gives 260 and takes the other branch, where the new rank appears with 10
        // points.
        if (player.Rank > 1 && CachedExp < quantity) {
            ShowRankBelow(player.Rank, CachedExp, below, quantity);
            MenuServices::Se("Se_UIExp_AcqSered");
        } else {
            SetText(RankText, std::to_string(player.Rank));
            if (next != 0) {
                SetText(ExpText, Fraction(CachedExp - quantity, next - quantity));
                SetGauge(ExpSlider, Ratio(CachedExp - quantity, next - quantity));
                MenuServices::Se("Se_UIExp_AcqSered");
            } else {
                SetText(ExpText, MenuServices::GetText("CardDeck_Max"));
                SetGauge(ExpSlider, 1);
                IsRankUpLimit = true;
            }
            if (IsRankUp) {
                // Cleared before the call so that later tokens of the same gain don't announce the
                // rank again.
                IsRankUp = false;
                MenuServices::PlayerRankUp();
            }
        }
    }
    // Must come after the decrement above, so that the last arrival sees a count of 0 and releases
    // a waiting hide.
    DelayHideCheck();
    PlayFromStart(ExpAnimator, HeaderLeftGetID);
}

void HeaderLeft::DescriptionOnClick(std::int32_t element) {
    SetActive(DescriptionBackground, true);
    if (element == static_cast<std::int32_t>(HeaderElements::Rank)) {
        SetActive(RankDescriptionObject, true);
        PlayFromStart(RankDescriptionAnimator, DescriptionInID);
    }
}

void HeaderLeft::DeactiveDescription() {
    SetActive(DescriptionBackground, false);
    SetActive(RankDescriptionObject, false);
}

}  // namespace Modules
