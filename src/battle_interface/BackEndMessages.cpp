#include "battle_interface/BackEndMessages.h"

#include <charconv>
#include <cstdio>

#include "battle_interface/BattleInterfaceConstants.h"

namespace Modules::BattleInterface::BackEndMessages {

namespace {

// "  " and the turn as at least five decimal digits, the sign in front ("  00042", "  -00042").
std::string Head(std::int32_t turn) {
    std::int64_t value = turn;
    char digits[16];
    std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value < 0 ? -value : value);
    std::size_t length = static_cast<std::size_t>(end.ptr - digits);
    std::string text = "  ";
    if (value < 0) {
        text += '-';
    }
    if (length < 5) {
        text.append(5 - length, '0');
    }
    text.append(digits, length);
    return text;
}

// Head, then the summon id as eight upper-case hexadecimal digits of its 32 bits, in brackets.
std::string Head(std::int32_t turn, std::int32_t summonId) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(static_cast<std::uint32_t>(summonId)));
    std::string text = Head(turn);
    text += " [";
    text += hex;
    text += ']';
    return text;
}

std::string_view BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace

// ---- battle ----

PooledPtr<BattleFinish> BattleFinish::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t winnerId) {
    BattleFinish* m = Take(pools, turn);
    m->_winnerId = winnerId;
    return PooledPtr<BattleFinish>(m);
}
std::string BattleFinish::ToString() const { return Head(_turn) + " BattleFinish " + std::to_string(_winnerId); }
void BattleFinish::OnSaveToPool() {
    BackEndMessage::OnSaveToPool();
    _winnerId = -1;
}

PooledPtr<BattleRemainingSec> BattleRemainingSec::Create(BattleObjectPools& pools, std::int32_t turn,
                                                         std::int32_t sec) {
    BattleRemainingSec* m = Take(pools, turn);
    m->_sec = sec;
    return PooledPtr<BattleRemainingSec>(m);
}
std::string BattleRemainingSec::ToString() const { return Head(_turn) + " BattleRemainingSec " + std::to_string(_sec); }
void BattleRemainingSec::OnSaveToPool() {
    BackEndMessage::OnSaveToPool();
    _sec = -1;
}

// ---- creation and removal ----

PooledPtr<CreateUnit> CreateUnit::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t requestId,
                                         std::int32_t summonId, std::int32_t groupId, std::int32_t playerId,
                                         std::int32_t teamId, std::string_view devCardName,
                                         std::string_view devUnitName, FieldPosition position) {
    CreateUnit* m = Take(pools, turn);
    m->_requestId = requestId;
    m->_summonId = summonId;
    m->_groupId = groupId;
    m->_playerId = playerId;
    m->_teamId = teamId;
    m->_devCardName.assign(devCardName);
    m->_devUnitName.assign(devUnitName);
    m->_position = position;
    return PooledPtr<CreateUnit>(m);
}
std::string CreateUnit::ToString() const {
    return Head(_turn, _summonId) + " CreateUnit " + _devCardName + " " + _devUnitName;
}
void CreateUnit::OnSaveToPool() {
    BackEndUnitMessage::OnSaveToPool();
    _summonId = -1;
    _requestId = -1;
    _groupId = -1;
    _playerId = -1;
    _teamId = -1;
    // clear() keeps the capacity, so names of a steady battle stop allocating.
    _devCardName.clear();
    _devUnitName.clear();
    _position = FieldPosition(0, 0);
}

PooledPtr<CreateSpell> CreateSpell::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t birthTurn,
                                           std::int32_t requestId, std::int32_t summonId, std::int32_t playerId,
                                           std::int32_t teamId, std::string_view devUnitName, FieldPosition position,
                                           FieldPosition startPosition, std::int32_t duration,
                                           std::int32_t runningTurn, std::int32_t ownerSummonId,
                                           std::int32_t attackRadius) {
    CreateSpell* m = Take(pools, turn);
    m->_birthTurn = birthTurn;
    m->_requestId = requestId;
    m->_summonId = summonId;
    m->_playerId = playerId;
    m->_teamId = teamId;
    m->_devUnitName.assign(devUnitName);
    m->_position = position;
    m->_startPosition = startPosition;
    m->_duration = duration;
    m->_runningTurn = runningTurn;
    m->_ownerSummonId = ownerSummonId;
    m->_attackRadius = attackRadius;
    return PooledPtr<CreateSpell>(m);
}
std::string CreateSpell::ToString() const { return Head(_turn, _summonId) + " CreateSpell " + _devUnitName; }
void CreateSpell::OnSaveToPool() {
    BackEndMessage::OnSaveToPool();
    _birthTurn = -1;
    _requestId = -1;
    _summonId = -1;
    _playerId = -1;
    _teamId = -1;
    _duration = -1;
    _ownerSummonId = -1;
    _attackRadius = -1;
    _devUnitName.clear();
    _position = FieldPosition(0, 0);
    _startPosition = FieldPosition(0, 0);
}

PooledPtr<CreateItem> CreateItem::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                         std::int32_t playerId, std::int32_t teamId, std::int32_t ownerSummonId,
                                         std::int32_t targetSummonId, FieldPosition position,
                                         FieldPosition targetPosition, std::string_view name,
                                         std::string_view ownerDevUnitName, std::int32_t attackRadius,
                                         std::int32_t duration) {
    CreateItem* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_playerId = playerId;
    m->_teamId = teamId;
    m->_ownerSummonId = ownerSummonId;
    m->_targetSummonId = targetSummonId;
    m->_position = position;
    m->_targetPosition = targetPosition;
    m->_name.assign(name);
    m->_ownerDevUnitName.assign(ownerDevUnitName);
    m->_attackRadius = attackRadius;
    m->_duration = duration;
    return PooledPtr<CreateItem>(m);
}
// The log has always called items cards.
std::string CreateItem::ToString() const { return Head(_turn, _summonId) + " CreateCard"; }
void CreateItem::OnSaveToPool() {
    BackEndMessage::OnSaveToPool();
    _summonId = -1;
    _ownerSummonId = -1;
    _targetSummonId = -1;
    _duration = -1;
    _name.clear();
    _position = FieldPosition(0, 0);
}

PooledPtr<DestroyUnit> DestroyUnit::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId) {
    DestroyUnit* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<DestroyUnit>(m);
}
std::string DestroyUnit::ToString() const { return Head(_turn, _summonId) + " DestroyUnit"; }
void DestroyUnit::OnSaveToPool() {
    BackEndUnitMessage::OnSaveToPool();
    _summonId = -1;
}

PooledPtr<DestroySpell> DestroySpell::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId) {
    DestroySpell* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<DestroySpell>(m);
}
std::string DestroySpell::ToString() const { return Head(_turn, _summonId) + " DestroySpell"; }
void DestroySpell::OnSaveToPool() {
    BackEndMessage::OnSaveToPool();
    _summonId = -1;
}

PooledPtr<DestroyItem> DestroyItem::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId) {
    DestroyItem* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<DestroyItem>(m);
}
std::string DestroyItem::ToString() const { return Head(_turn, _summonId) + " DestroyItem"; }
void DestroyItem::OnSaveToPool() {
    BackEndMessage::OnSaveToPool();
    _summonId = -1;
}

// ---- unit actions ----

PooledPtr<AttackStart> AttackStart::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                           std::int32_t target, float speed, FieldPosition position) {
    AttackStart* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_target = target;
    m->_speed = speed;
    m->_position = position;
    return PooledPtr<AttackStart>(m);
}
std::string AttackStart::ToString() const { return Head(_turn, _summonId) + " AttackStart"; }
void AttackStart::OnSaveToPool() {
    BackEndUnitMessage::OnSaveToPool();
    _target = -1;
    _speed = 0.0f;
}

PooledPtr<AttackStay> AttackStay::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                         std::int32_t target) {
    AttackStay* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_target = target;
    return PooledPtr<AttackStay>(m);
}
std::string AttackStay::ToString() const { return Head(_turn, _summonId) + " AttackStay"; }

PooledPtr<Attacked> Attacked::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                     std::int32_t target) {
    Attacked* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_target = target;
    return PooledPtr<Attacked>(m);
}
std::string Attacked::ToString() const { return Head(_turn, _summonId) + " Attacked"; }
void Attacked::OnSaveToPool() {
    BackEndUnitMessage::OnSaveToPool();
    _target = -1;
}

PooledPtr<AttackFinished> AttackFinished::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                                 bool finished) {
    AttackFinished* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_finished = finished;
    return PooledPtr<AttackFinished>(m);
}
std::string AttackFinished::ToString() const { return Head(_turn, _summonId) + " AttackFinished"; }

PooledPtr<Damaged> Damaged::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                   std::int32_t attackedSummonId) {
    Damaged* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_attackedSummonId = attackedSummonId;
    return PooledPtr<Damaged>(m);
}
std::string Damaged::ToString() const { return Head(_turn, _summonId) + " Damaged"; }
void Damaged::OnSaveToPool() {
    BackEndUnitMessage::OnSaveToPool();
    _attackedSummonId = 0;
}

PooledPtr<Died> Died::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId, bool isBonus) {
    Died* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_isBonus = isBonus;
    return PooledPtr<Died>(m);
}
std::string Died::ToString() const { return Head(_turn, _summonId) + " Died"; }

PooledPtr<StatusFlagsChanged> StatusFlagsChanged::Create(BattleObjectPools& pools, std::int32_t turn,
                                                         std::int32_t summonId, std::int32_t cardId,
                                                         BattleInterface::StatusFlags statusFlags,
                                                         BattleInterface::StatusFlags oldStatusFlags,
                                                         std::int32_t effectiveTurnBegin,
                                                         std::int32_t effectiveTurnEnd) {
    StatusFlagsChanged* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_cardId = cardId;
    m->_statusFlags = statusFlags;
    m->_oldStatusFlags = oldStatusFlags;
    m->_effectiveTurnBegin = effectiveTurnBegin;
    m->_effectiveTurnEnd = effectiveTurnEnd;
    return PooledPtr<StatusFlagsChanged>(m);
}
// Old flags first, then the new ones, under the label the logs have always used.
std::string StatusFlagsChanged::ToString() const {
    return Head(_turn, _summonId) + " EffectedFlagsChanged " + BattleInterface::ToString(_oldStatusFlags) + " => " +
           BattleInterface::ToString(_statusFlags);
}
void StatusFlagsChanged::OnSaveToPool() {
    BackEndUnitMessage::OnSaveToPool();
    _statusFlags = BattleInterface::StatusFlags::None;
}

PooledPtr<GeneratingCard> GeneratingCard::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId) {
    GeneratingCard* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<GeneratingCard>(m);
}
std::string GeneratingCard::ToString() const { return Head(_turn, _summonId) + " GeneratingCard"; }

PooledPtr<GeneratingCardLeft> GeneratingCardLeft::Create(BattleObjectPools& pools, std::int32_t turn,
                                                         std::int32_t summonId) {
    GeneratingCardLeft* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<GeneratingCardLeft>(m);
}
std::string GeneratingCardLeft::ToString() const { return Head(_turn, _summonId) + " GeneratingCardLeaved"; }

PooledPtr<GettingOffVehicle> GettingOffVehicle::Create(BattleObjectPools& pools, std::int32_t turn,
                                                       std::int32_t summonId) {
    GettingOffVehicle* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<GettingOffVehicle>(m);
}
std::string GettingOffVehicle::ToString() const { return Head(_turn, _summonId) + " GettingOffVehicle"; }

// JumpStart and JumpEnd log under the label of the flight itself.
std::string JumpStart::ToString() const { return Head(_turn, _summonId) + " Jumping"; }
std::string JumpingEntry::ToString() const { return Head(_turn, _summonId) + " JumpingEntry"; }
std::string JumpEnd::ToString() const { return Head(_turn, _summonId) + " Jumping"; }

PooledPtr<Jumping> Jumping::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                   FieldPosition source, FieldPosition destination, std::int32_t duration,
                                   float gravity) {
    Jumping* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_source = source;
    m->_destination = destination;
    m->_duration = duration;
    m->_gravity = gravity;
    return PooledPtr<Jumping>(m);
}
std::string Jumping::ToString() const { return Head(_turn, _summonId) + " Jumping"; }
void Jumping::OnSaveToPool() {
    BackEndUnitMessage::OnSaveToPool();
    _source = FieldPosition(0, 0);
    _destination = FieldPosition(0, 0);
    _duration = 0;
}

PooledPtr<Moving> Moving::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                 std::int32_t durationTurn, FieldPosition source, FieldPosition destination,
                                 bool knockBack, bool pushed, bool onVehicle) {
    Moving* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_durationTurn = durationTurn;
    m->_source = source;
    m->_destination = destination;
    m->_knockBack = knockBack;
    m->_pushed = pushed;
    m->_onVehicle = onVehicle;
    return PooledPtr<Moving>(m);
}
std::string Moving::ToString() const {
    std::string text = Head(_turn, _summonId);
    text += " Moving Duration=";
    text += std::to_string(_durationTurn);
    text += ' ';
    text += _source.ToString();
    text += "=>";
    text += _destination.ToString();
    text += " KB=";
    text += BoolText(_knockBack);
    text += " PS=";
    text += BoolText(_pushed);
    text += " OV=";
    text += BoolText(_onVehicle);
    return text;
}

PooledPtr<Stay> Stay::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId) {
    Stay* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<Stay>(m);
}
std::string Stay::ToString() const { return Head(_turn, _summonId) + " Stay"; }

// ---- spell ----

PooledPtr<InvokeSpell> InvokeSpell::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId) {
    InvokeSpell* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<InvokeSpell>(m);
}
std::string InvokeSpell::ToString() const { return Head(_turn, _summonId) + " InvokeSpell"; }

// ---- paint ----

PooledPtr<FieldUnitPaint> FieldUnitPaint::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t teamid,
                                                 PaintPosition position, std::int32_t moveDirectionX,
                                                 std::int32_t moveDirectionY) {
    FieldUnitPaint* m = Take(pools, turn);
    m->_teamId = teamid;
    m->_position = position;
    m->_dirX = moveDirectionX;
    m->_dirY = moveDirectionY;
    return PooledPtr<FieldUnitPaint>(m);
}
std::string FieldUnitPaint::ToString() const { return Head(_turn) + " FieldUnitPaint"; }

PooledPtr<FieldAreaPaint> FieldAreaPaint::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t teamid,
                                                 const std::vector<PaintPosition>& positionList) {
    FieldAreaPaint* m = Take(pools, turn);
    m->_teamId = teamid;
    m->_paintPositions.assign(positionList.begin(), positionList.end());
    return PooledPtr<FieldAreaPaint>(m);
}
FieldAreaPaint::FieldAreaPaint() {
    // One fill claims at most every scoring cell.
    _paintPositions.reserve(static_cast<std::size_t>(BattleInterfaceConstants::PaintCellCountX) *
                            BattleInterfaceConstants::PaintCellCountY);
}
void FieldAreaPaint::OnSaveToPool() {
    BackEndPaintMessage::OnSaveToPool();
    _teamId = 0;
    _paintPositions.clear();
}
std::string FieldAreaPaint::ToString() const { return Head(_turn) + " FieldAreaPaint"; }

PooledPtr<FieldResetPaint> FieldResetPaint::Create(BattleObjectPools& pools, std::int32_t turn,
                                                   PaintPosition position) {
    FieldResetPaint* m = Take(pools, turn);
    m->_position = position;
    return PooledPtr<FieldResetPaint>(m);
}
std::string FieldResetPaint::ToString() const { return Head(_turn) + " FieldResetPaint"; }

PooledPtr<FieldCoating> FieldCoating::Create(BattleObjectPools& pools, std::int32_t turn, PaintPosition position,
                                             std::int32_t coatingEndTurn) {
    FieldCoating* m = Take(pools, turn);
    m->_position = position;
    m->_endTurn = coatingEndTurn;
    return PooledPtr<FieldCoating>(m);
}
std::string FieldCoating::ToString() const { return Head(_turn) + " FieldCoating"; }

// ---- pools ----

namespace {

template <class... Kinds>
void CreateKindPools(BattleObjectPools& pools) {
    static_assert(sizeof...(Kinds) == KindCount);
    (pools.CreatePool<Kinds>(Kinds::PoolCount), ...);
}

}  // namespace

void CreatePools(BattleObjectPools& pools) {
    CreateKindPools<BattleFinish, BattleRemainingSec, CreateUnit, CreateSpell, CreateItem, DestroyUnit, DestroySpell,
                    DestroyItem, AttackStart, AttackStay, Attacked, AttackFinished, Damaged, Died, StatusFlagsChanged,
                    GeneratingCard, GeneratingCardLeft, GettingOffVehicle, JumpStart, Jumping, JumpingEntry, JumpEnd,
                    Moving, Stay, InvokeSpell, FieldUnitPaint, FieldAreaPaint, FieldResetPaint, FieldCoating>(pools);
}

}  // namespace Modules::BattleInterface::BackEndMessages
