/*
 * Turns the state of an ended battle into a result panel and then animates it. FromBattle copies
 * winner, teams, broken buildings, points and players out of the back end into one outcome; Setup
 * keeps that outcome and a copy of the reward and hands them to the player rows, reward block,
 * crowns and meter. Texts, chest data and slot state come through BattleResultServices, where a
 * bound hook takes precedence over the client's own stores. Setup has to run before the animation
 * events, because OnTowerBreakDown and OnMeterMove work from the values it stored, not from the
 * battle. The events come from a result animation or from the timers of PlayResultEvents.
 */
#include "battle_view/finish/BattleResultHUD.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/field/Field.h"
#include "battle_core/units/FortStateBase.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_view/scene/BattleSceneServices.h"
#include "frame/CardWidgets.h"
#include "frame/LiteralText.h"
#include "localization/LocalizedStrings.h"
#include "masterdata/MasterData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "playerdata/PlayerDataManager.h"

#include <algorithm>
#include <charconv>
#include <exception>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
using BattleCore::BattleCoreConstants;

// ---- Services

BattleResultServices& BattleResultServices::Current() {
    // One set of hooks for the whole process, built on first use; a hook bound through the
    // returned reference stays in force until Reset.
    static BattleResultServices services;
    return services;
}

// Assigns over the shared object instead of replacing it, so references obtained from Current stay
// valid and just see unbound hooks.
void BattleResultServices::Reset() { Current() = BattleResultServices{}; }

std::string BattleResultServices::GetText(const std::string& key) {
    if (const auto& hook = Current().Text) return hook(key);
    if (!Zorvane::Common::LocalizedStrings::HasInstance()) return key;
    return Zorvane::Common::LocalizedStrings::Instance().Get(key);
}

std::string BattleResultServices::GetFormat(const std::string& key, const std::string& value) {
    if (const auto& hook = Current().Format) return hook(key, value);
    if (!Zorvane::Common::LocalizedStrings::HasInstance()) return key;
    // Guards the string table only: an exception thrown by a bound Format hook has already left
    // this method and reaches the caller.
    try {
        return Zorvane::Common::LocalizedStrings::Instance().Format(key, {Zorvane::Common::FormatArg(value)});
    } catch (const std::exception&) {
        // A malformed text shows its key rather than failing the result.
        return key;
    }
}

std::optional<std::int32_t> BattleResultServices::GetChestType(std::int32_t chestId) {
    if (const auto& hook = Current().ChestType) return hook(chestId);
    const MasterData* data = MasterData::Instance();
    // No master data, no chest list and an unknown id all give the same empty answer, which the
    // reward block takes as a reason to hide the chest.
    if (data == nullptr || !data->ChestList()) return std::nullopt;
    const auto* chest = data->ChestList()->GetByChestId(chestId);
    if (chest == nullptr) return std::nullopt;
    return chest->ChestType;
}

std::vector<bool> BattleResultServices::GetChestSlotsHeld() {
    if (const auto& hook = Current().ChestSlotsHeld) return hook();
    std::vector<bool> held;
    if (auto* manager = PlayerDataManager::Instance()) {
        for (const auto& slot : manager->PlayerData->ChestSlots) held.push_back(slot.ChestId.has_value());
    }
    return held;
}

std::int32_t BattleResultServices::GetTodayRemainingBattleRewardCount() {
    if (const auto& hook = Current().TodayRemainingBattleRewardCount) return hook();
    auto* manager = PlayerDataManager::Instance();
    // Without player data the count is 0, which the reward block shows as the daily limit being
    // reached.
    return manager != nullptr ? manager->PlayerData->TodayRemainingBattleRewardCount() : 0;
}

// ---- Outcome

std::int32_t BattleResultOutcome::GetBrokenTowerNum(const BattleCore::FieldBase& base) {
    // The king decides first: with it fallen the count is 3 even if both forts still stand. With
    // the king alive, one dead fort gives 1.
    if (base.KingState == nullptr || !base.KingState->IsAlive()) return 3;
    std::int32_t broken = 0;
    for (const auto* fort : base.FortState) broken += fort == nullptr || !fort->IsAlive() ? 1 : 0;
    return broken;
}

bool BattleResultOutcome::IsBrokenTowerBonus(const BattleCore::FieldBase& base) {
    if (base.KingState == nullptr || !base.KingState->IsAlive()) return true;
    // Missing forts count as fallen, as they do in GetBrokenTowerNum. With the king alive and both
    // forts down the bonus is true while the count is 2, so the two values have to be carried
    // separately.
    return std::none_of(base.FortState.begin(), base.FortState.end(),
                        [](const auto* fort) { return fort != nullptr && fort->IsAlive(); });
}

BattleResultOutcome BattleResultOutcome::FromBattle(BattleCore::BattleManager& manager) {
    BattleResultOutcome outcome;
    outcome.Type = manager.BattleType();
    outcome.IsTag = manager.IsTag();
    outcome.Winner = manager.Winner();
    outcome.MyTeamId = manager.MyTeamId();
    outcome.EnemyTeamId = manager.EnemyTeamId();
    BattleCore::BackEnd* backEnd = manager.GetBackEnd();
    // Without a back end the type, tag flag, winner and team ids are kept, WinnerTeamId stays -1,
    // the per-team arrays stay zero and there are no players.
    if (backEnd == nullptr) return outcome;
    outcome.WinnerTeamId = backEnd->WinnerTeamId();
    // The arrays are indexed by team id, not by local and enemy side; Setup maps sides to ids
    // later.
    for (std::int32_t team = 0; team < 2; ++team) {
        const auto& base = backEnd->GetField().GetFieldBaseOfTeam(team);
        outcome.BrokenTowerNum[static_cast<std::size_t>(team)] = GetBrokenTowerNum(base);
        outcome.BrokenTowerBonus[static_cast<std::size_t>(team)] = IsBrokenTowerBonus(base);
        outcome.BattlePoint[static_cast<std::size_t>(team)] = backEnd->GetBattlePoint(team);
    }
    for (std::size_t i = 0; i < backEnd->PlayerCount(); ++i) {
        const BattleCore::PlayerInfo& info = backEnd->Player(i);
        BattleResultPlayerInfo player;
        player.Name = info.Name;
        player.TeamId = info.TeamId;
        player.GuildName = info.GuildName;
        // The guild attached to the battle player gives the icon when there is one; the info's own
        // icon is the fallback.
        player.GuildIcon = info.BattlePlayer.Guild ? info.BattlePlayer.Guild->Icon : info.GuildIcon;
        player.RatingPoint = info.RatingPoint;
        player.Ranking = info.BattlePlayer.Player.Ranking;
        outcome.Players.push_back(std::move(player));
    }
    return outcome;
}

namespace {

void SetActive(eng::GameObject* object, bool active) {
    if (object != nullptr) object->SetActive(active);
}

// For a GameObject pointer the plain overload above matches equally well and wins, so this one
// serves components, switching the object they sit on.
template <class C>
void SetActive(C* component, bool active) {
    if (component != nullptr) component->GetGameObject().SetActive(active);
}

void SetText(eng::Text* text, std::string value) {
    if (text != nullptr) text->SetText(std::move(value));
}

// The parent of a point text is what shows it.
void ShowParentWithText(eng::Text* text, const char* value) {
    if (text == nullptr) return;
    // A text without a parent has nothing to switch on, but its value is still written.
    if (eng::Transform* parent = text->GetTransform().Parent()) parent->GetGameObject().SetActive(true);
    text->SetText(value);
}

}  // namespace

// ---- Player row

void BattleResultPlayer::Setup(const BattleResultPlayerInfo& player, const BattleReward* reward,
                               std::int32_t winnerTeamId) {
    SetLiteralText(_playerNameText, player.Name);
    // Without a guild name only the text changes; the icon image keeps the sprite it had.
    if (player.GuildName.empty()) {
        SetText(_guildNameText, BattleResultServices::GetText("Player_GuildUnassigned"));
    } else {
        SetLiteralText(_guildNameText, player.GuildName);
        if (_guildIconImage != nullptr) _guildIconImage->SetSprite(BattleSceneServices::GuildIcon(player.GuildIcon));
    }
    SetText(_totalLeaguePointText, std::to_string(player.RatingPoint));
    if (_getLeaguePointText != nullptr) {
        // No reward and a change of zero both hide the text. The plus sign is added by hand
        // because to_string writes a sign for negative numbers only: 30 becomes "+30", -12 stays
        // "-12".
        if (reward == nullptr || reward->RatingPoint == 0) {
            _getLeaguePointText->GetGameObject().SetActive(false);
        } else if (reward->RatingPoint > 0) {
            _getLeaguePointText->SetText("+" + std::to_string(reward->RatingPoint));
            _getLeaguePointText->SetColor(_increaseGetLeaguePointColor);
        } else {
            _getLeaguePointText->SetText(std::to_string(reward->RatingPoint));
            _getLeaguePointText->SetColor(_decreaseGetLeaguePointColor);
        }
    }
    // A winner id that is neither team's, such as the undecided -1, matches no player of team 0 or
    // 1 and leaves every win mark off.
    SetActive(_winnerGO, player.TeamId == winnerTeamId);
    if (player.Ranking) {
        SetActive(_rankingGO, true);
        SetText(_rankingValueText, std::to_string(*player.Ranking));
    }
}

// ---- Reward block

void BattleResultReward::Setup(const BattleReward* reward, const BattleResultOutcome& outcome) {
    // Returns before any field of the reward is read; everything below relies on it being there.
    if (reward == nullptr) {
        SetActive(_chestGO, false);
        SetActive(_goldGO, false);
        SetActive(_bonusGO, false);
        return;
    }
    if (_chestGO != nullptr) {
        if (reward->ChestId >= 1) {
            // A chest the chest list lacks has no name or picture to show: the block stays hidden.
            const std::optional<std::int32_t> type = BattleResultServices::GetChestType(reward->ChestId);
            _chestGO->SetActive(type.has_value());
            if (type) {
                SetText(_chestNameText, BattleResultServices::GetText(Common::ChestSetting::GetNameKey(*type)));
                if (_chestIconImage != nullptr) {
                    // Without chest settings the sprite is set to null, while the name above still
                    // comes from the string table.
                    _chestIconImage->SetSprite(_chestSetting ? _chestSetting->GetSprite(*type) : nullptr);
                }
                SetActive(_chestVideoImage, reward->IsVideoChest);
            }
        } else {
            // No chest was given. The block is still used to say so when full slots go with a
            // rating battle that was won or drawn; in the other cases it is hidden.
            const bool wonOrDrew = outcome.Winner == BattleCoreConstants::Winner::PlayerSide ||
                                   outcome.Winner == BattleCoreConstants::Winner::Draw;
            const std::vector<bool> held = BattleResultServices::GetChestSlotsHeld();
            // One free slot is enough to make this false: held, held, free hides the block. For an
            // empty list all_of is true, so a player without slots counts as full.
            const bool full = std::all_of(held.begin(), held.end(), [](bool b) { return b; });
            if (wonOrDrew && outcome.Type == BattleCoreConstants::BattleType::Rating && full) {
                _chestGO->SetActive(true);
                SetText(_chestNameText, BattleResultServices::GetText("Battle_VictoryNoAcquisition"));
                if (_chestIconImage != nullptr) _chestIconImage->SetMaterial(_materialUIGrayScale);
                SetActive(_chestVideoImage, false);
            } else {
                _chestGO->SetActive(false);
            }
        }
    }
    if (_goldGO != nullptr) {
        if (reward->Gold < 1) {
            _goldGO->SetActive(false);
        } else {
            _goldGO->SetActive(true);
            const std::int32_t remaining = BattleResultServices::GetTodayRemainingBattleRewardCount();
            // The limit text replaces the amount even though the reward carries gold: 20 gold with
            // 0 rewards remaining shows the limit and an empty count, with 3 remaining it shows
            // the amount and the count.
            if (remaining < 1) {
                SetText(_goldValueText, BattleResultServices::GetText("Battle_VictoryUpperLimit"));
                SetText(_goldValueCountText, std::string());
                if (_goldIconImage != nullptr) _goldIconImage->SetMaterial(_materialUIGrayScale);
            } else {
                SetText(_goldValueText, BattleResultServices::GetFormat("Common_Possession", std::to_string(reward->Gold)));
                SetText(_goldValueCountText,
                        BattleResultServices::GetFormat("Battle_VictoryAcquisitionCount", std::to_string(remaining)));
            }
        }
    }
    if (_bonusGO != nullptr) {
        // The bonus depends on its own amount alone, so it can show while the gold block is hidden
        // or at its limit.
        _bonusGO->SetActive(reward->BonusGold >= 1);
        if (reward->BonusGold >= 1) {
            SetText(_bonusValueText, BattleResultServices::GetFormat("Common_Possession", std::to_string(reward->BonusGold)));
        }
    }
}

// ---- Crown

void BattleResultTower::BreakDown() {
    if (_activeParticle != nullptr) _activeParticle->Play();
    // The image is a different object from the crown and may go before it, so the timer holds an
    // ObjectRef and looks it up when it fires instead of keeping a raw pointer.
    eng::ObjectRef<eng::Image> image = _activeImage;
    // Bound to the crown: a panel that goes takes the switch with it.
    GetEngine().After(static_cast<double>(_delaySwitchMilliSec) / 1000.0, this, [image] {
        if (eng::Image* alive = image.Get()) alive->GetGameObject().SetActive(true);
    });
}

// ---- Meter

BattleResultMeter::BattleResultMeter(const BattleResultMeter& o)
    : Cloneable(o), _myMeterTrns(o._myMeterTrns), _enemyMeterTrns(o._enemyMeterTrns), _myPointText(o._myPointText),
      _enemyPointText(o._enemyPointText), _myTowerPointTexts(o._myTowerPointTexts),
      _enemyTowerPointTexts(o._enemyTowerPointTexts), _moveCurve(o._moveCurve), _meterMaxWidth(o._meterMaxWidth) {}

// The sides cross over: a side earns points for what the other side lost. With 1 building broken
// on the local side and 2 on the enemy's, the first two local texts and the first enemy text are
// switched on.
void BattleResultMeter::Setup(std::int32_t myTowerBrokenNum, std::int32_t enemyTowerBrokenNum) {
    for (std::size_t i = 0; i < _myTowerPointTexts.size(); ++i) {
        if (static_cast<std::int32_t>(i) < enemyTowerBrokenNum) SetActive(_myTowerPointTexts[i], true);
    }
    for (std::size_t i = 0; i < _enemyTowerPointTexts.size(); ++i) {
        if (static_cast<std::int32_t>(i) < myTowerBrokenNum) SetActive(_enemyTowerPointTexts[i], true);
    }
}

void BattleResultMeter::Move(std::int32_t myPoint, std::int32_t enemyPoint) {
    // Starting from zero lets Move be called again: the new count runs from the beginning with the
    // new points.
    _moveElapsed = 0;
    _myPointValue = myPoint;
    _enemyPointValue = enemyPoint;
    // Widened to double before the addition, so two large point values cannot overflow an int32.
    const double total = static_cast<double>(myPoint) + enemyPoint;
    // Each bar gets its share of the full width: 300 against 100 points at a width of 400 gives
    // 300 and 100. With no points on either side both stay at 0, which also avoids dividing by
    // zero.
    _myMeterMovement = total > 0 ? static_cast<float>(_meterMaxWidth * (myPoint / total)) : 0;
    _enemyMeterMovement = total > 0 ? static_cast<float>(_meterMaxWidth * (enemyPoint / total)) : 0;
    // Ends a count still running, so that two streams do not both advance _moveElapsed and make
    // the meter run too fast.
    _moveDisposable.Dispose();
    _moveDisposable = GetEngine().EachFrame(this, [this] {
        // Step has already drawn the frame when it returns false, so ending the stream here loses
        // nothing.
        if (!Step(GetEngine().GetTime().DeltaTime())) _moveDisposable.Dispose();
    });
}

void BattleResultMeter::SetPointText(eng::Text* text, const std::vector<eng::Text*>& towerTexts, std::int32_t value) {
    // Ten digits and a sign fit the string's own buffer: no allocation per frame.
    char digits[16];
    // The longest int32, "-2147483648", takes 11 characters, so the conversion cannot run out of
    // room. to_chars writes no terminator, which is why the view is cut at the returned end.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const std::string_view view(digits, static_cast<std::size_t>(end - digits));
    // Many frames give the same whole number; comparing first means the text is set only when its
    // digits change.
    if (text != nullptr && text->GetText() != view) text->SetText(std::string(view));
    for (eng::Text* tower : towerTexts) {
        if (tower != nullptr && tower->GetText() != view) tower->SetText(std::string(view));
    }
}

bool BattleResultMeter::Step(float deltaSeconds) {
    _moveElapsed += deltaSeconds;
    // The one curve value drives both bars and both numbers, so they stay in step: at 0.5, a bar
    // bound for 300 is 150 wide and 300 points read 150.
    const float t = _moveCurve.Evaluate(_moveElapsed);
    for (auto [rect, width] : {std::pair{_myMeterTrns, _myMeterMovement}, std::pair{_enemyMeterTrns, _enemyMeterMovement}}) {
        if (rect != nullptr) rect->SetSizeDelta({t * width, rect->SizeDelta().y});
    }
    // The cast drops the fraction: 75 points at 0.5 read 37, not 38. The full number appears only
    // where the curve gives 1.
    SetPointText(_myPointText, _myTowerPointTexts, static_cast<std::int32_t>(t * static_cast<float>(_myPointValue)));
    SetPointText(_enemyPointText, _enemyTowerPointTexts,
                 static_cast<std::int32_t>(t * static_cast<float>(_enemyPointValue)));
    // Tested after drawing, so the frame that passes the last key is still shown. With the last
    // key at 1 second, a frame at 0.98 continues and one at 1.01 draws and then ends the count.
    return _moveElapsed <= _moveCurve.LastKeyTime();
}

// ---- Panel

void BattleResultHUD::Setup(const BattleReward* battleReward) {
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    if (manager == nullptr) return;
    // The two-argument Setup fills the panel without switching it on, so its callers do that
    // themselves, as ShowResult does too.
    GetGameObject().SetActive(true);
    Setup(BattleResultOutcome::FromBattle(*manager), battleReward);
}

void BattleResultHUD::SetupTowers(const std::array<BattleResultTower*, 3>& towers, const std::array<eng::Text*, 3>& texts,
                                  eng::Text* bonusText, std::int32_t brokenNum, bool bonus) {
    // Crowns fill from the front by count, not by which fort fell: losing just the second fort
    // still shows slot 0. A count of 2 shows "50" and "50"; the "200" in slot 2 needs a count of
    // 3. These are fixed captions, not derived from the battle points.
    for (std::size_t i = 0; i < 3 && static_cast<std::int32_t>(i) < brokenNum; ++i) {
        if (towers[i] != nullptr) towers[i]->Setup();
        ShowParentWithText(texts[i], i == 2 ? "200" : "50");
    }
    if (bonus) ShowParentWithText(bonusText, "100");
}

void BattleResultHUD::Setup(const BattleResultOutcome& outcome, const BattleReward* battleReward) {
    _outcome = outcome;
    // Copied because the panel outlives this call and the caller's reward may not; the rows and
    // the reward block below read the copy.
    _battleReward = battleReward != nullptr ? std::optional<BattleReward>(*battleReward) : std::nullopt;
    const BattleReward* reward = _battleReward ? &*_battleReward : nullptr;
    // Only id 1 selects the second entry; any other value, even -1, falls to the first, so the
    // index stays inside the two-element arrays.
    const auto team = [](std::int32_t id) { return static_cast<std::size_t>(id == 1 ? 1 : 0); };
    _myTowerBrokenNum = outcome.BrokenTowerNum[team(outcome.MyTeamId)];
    _enemyTowerBrokenNum = outcome.BrokenTowerNum[team(outcome.EnemyTeamId)];

    SetActive(_singleGO, !outcome.IsTag);
    SetActive(_tagGO, outcome.IsTag);
    eng::GameObject* myWin = outcome.IsTag ? _tagMyWinGO : _singleMyWinGO;
    eng::GameObject* enemyWin = outcome.IsTag ? _tagEnemyWinGO : _singleEnemyWinGO;
    // While undecided both comparisons fail and both marks go off. A draw skips the block and
    // leaves the marks as they are.
    if (outcome.Winner != BattleCoreConstants::Winner::Draw) {
        SetActive(myWin, outcome.Winner == BattleCoreConstants::Winner::PlayerSide);
        SetActive(enemyWin, outcome.Winner == BattleCoreConstants::Winner::EnemySide);
    }
    _targetPlayers = outcome.IsTag ? &_tagPlayers : &_singlePlayers;
    _targetReward = outcome.IsTag ? _tagReward : _singleReward;

    // The local team's players first, each team in the back end's order; rows the layout lacks
    // are skipped.
    std::size_t row = 0;
    // Two passes over the same list keep each team's own order: for teams 0, 1, 0, 1 with the
    // local team 1, the rows take players 1, 3, 0, 2, counted from 0.
    for (const bool local : {true, false}) {
        for (const auto& player : outcome.Players) {
            if ((player.TeamId == outcome.MyTeamId) != local) continue;
            if (row < _targetPlayers->size() && (*_targetPlayers)[row] != nullptr) {
                (*_targetPlayers)[row]->Setup(player, reward, outcome.WinnerTeamId);
            }
            // Advances even when the row is null or beyond the layout, so a gap does not shift the
            // later players.
            ++row;
        }
    }
    if (_targetReward != nullptr) _targetReward->Setup(reward, outcome);

    // The local side's crowns stand for the enemy's broken buildings, hence the enemy count and
    // bonus here and the local ones in the next call.
    SetupTowers(_myTowers, _myTowerAddPotinTexts, _myTowerBonusPotinText, _enemyTowerBrokenNum,
                outcome.BrokenTowerBonus[team(outcome.EnemyTeamId)]);
    SetupTowers(_enemyTowers, _enemyTowerAddPotinTexts, _enemyTowerBonusPotinText, _myTowerBrokenNum,
                outcome.BrokenTowerBonus[team(outcome.MyTeamId)]);
    // Passed uncrossed, unlike the crowns: the meter swaps the two counts itself.
    if (_meter != nullptr) _meter->Setup(_myTowerBrokenNum, _enemyTowerBrokenNum);
    if (_outcomeText != nullptr) {
        const char* key = OutcomeKey(outcome.Winner);
        _outcomeText->SetText(key != nullptr ? BattleResultServices::GetText(key) : std::string());
    }
    if (_nextButtonText != nullptr) _nextButtonText->SetText(BattleResultServices::GetText(NextKey));
}

const char* BattleResultHUD::OutcomeKey(BattleCoreConstants::Winner winner) {
    switch (winner) {
        case BattleCoreConstants::Winner::PlayerSide:
            return VictoryKey;
        case BattleCoreConstants::Winner::EnemySide:
            return DefeatKey;
        case BattleCoreConstants::Winner::Draw:
            return DrawKey;
        default:
            return nullptr;
    }
}

void BattleResultHUD::ShowResult(const BattleResultOutcome& outcome, const BattleReward* battleReward) {
    GetGameObject().SetActive(true);
    Setup(outcome, battleReward);
    // Comes after Setup because the crown events are checked against the broken counts it has just
    // stored.
    PlayResultEvents();
}

void BattleResultHUD::ShowResult(const BattleReward* battleReward) {
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    if (manager == nullptr) return;
    ShowResult(BattleResultOutcome::FromBattle(*manager), battleReward);
}

void BattleResultHUD::OnTowerBreakDown(std::int32_t index) {
    if (index < 0) return;
    if (index < 3) {
        // An event for a crown that was not earned does nothing, so the animation can send all
        // six: with one enemy building broken, index 0 plays and 1 and 2 are ignored.
        if (index < _enemyTowerBrokenNum && _myTowers[static_cast<std::size_t>(index)] != nullptr) {
            _myTowers[static_cast<std::size_t>(index)]->BreakDown();
        }
        return;
    }
    // Maps 3, 4 and 5 to the enemy's slots 0, 1 and 2; the remainder also keeps a larger index
    // within the array.
    const std::int32_t crown = index % 3;
    if (crown < _myTowerBrokenNum && _enemyTowers[static_cast<std::size_t>(crown)] != nullptr) {
        _enemyTowers[static_cast<std::size_t>(crown)]->BreakDown();
    }
}

void BattleResultHUD::OnMeterMove() {
    if (_meter == nullptr) return;
    const auto team = [](std::int32_t id) { return static_cast<std::size_t>(id == 1 ? 1 : 0); };
    // The meter takes the local points first whichever id the local team has.
    _meter->Move(_outcome.BattlePoint[team(_outcome.MyTeamId)], _outcome.BattlePoint[team(_outcome.EnemyTeamId)]);
}

std::int32_t BattleResultHUD::GetBrokenTowerNum(std::int32_t teamId) const {
    return _outcome.BrokenTowerNum[static_cast<std::size_t>(teamId == 1 ? 1 : 0)];
}

bool BattleResultHUD::IsBrokenTowerBonus(std::int32_t teamId) const {
    return _outcome.BrokenTowerBonus[static_cast<std::size_t>(teamId == 1 ? 1 : 0)];
}

std::vector<BattleResultHUD::ResultEvent> BattleResultHUD::ResultEvents() {
    // The local side's crowns, then the enemy's, a beat apart once the panel has come in; the
    // meter when the last crown has lit.
    std::vector<ResultEvent> events;
    // Crowns fall at 0.6, 0.9, 1.2, 1.5, 1.8 and 2.1 seconds. The loop also advances after the
    // last one, leaving 2.4, so the meter starts at 2.6. That is after the last crown lights at
    // 2.4 with the default delay of 300 milliseconds.
    float at = 0.6f;
    for (std::int32_t crown = 0; crown < 6; ++crown, at += 0.3f) events.push_back({at, crown});
    events.push_back({at + 0.2f, -1});
    return events;
}

void BattleResultHUD::PlayResultEvents() {
    // Cancels what an earlier call still has pending; otherwise a second call would play crowns
    // and meter twice.
    for (auto& timer : _eventTimers) timer.Dispose();
    _eventTimers.clear();
    for (const ResultEvent& event : ResultEvents()) {
        // Copied out because the event lives in a temporary list that is gone when the timer
        // fires. Each time counts from this call, not from the previous event.
        const std::int32_t crown = event.Crown;
        _eventTimers.push_back(GetEngine().After(event.Seconds, this, [this, crown] {
            if (crown < 0) {
                OnMeterMove();
            } else {
                OnTowerBreakDown(crown);
            }
        }));
    }
}

}  // namespace Modules::BattleView
