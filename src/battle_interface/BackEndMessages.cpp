#include "battle_interface/BackEndMessages.h"

#include <charconv>

#include "battle_interface/BattleInterfaceConstants.h"

namespace Modules::BattleInterface::BackEndMessages {

namespace {

// The decimal text of a value, as std::to_string writes it.
void AppendInt(std::string& text, std::int64_t value) {
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, static_cast<std::size_t>(end.ptr - digits));
}

// "(X,Y)", as FieldPosition::ToString writes it.
void AppendPosition(std::string& text, FieldPosition position) {
    text += '(';
    AppendInt(text, position.X);
    text += ',';
    AppendInt(text, position.Y);
    text += ')';
}

// "  " and the turn as at least five decimal digits, the sign in front ("  00042", "  -00042").
void Head(std::string& text, std::int32_t turn) {
    std::int64_t value = turn;
    char digits[16];
    std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value < 0 ? -value : value);
    std::size_t length = static_cast<std::size_t>(end.ptr - digits);
    text += "  ";
    if (value < 0) {
        text += '-';
    }
    if (length < 5) {
        text.append(5 - length, '0');
    }
    text.append(digits, length);
}

// Head, then the summon id as eight upper-case hexadecimal digits of its 32 bits, in brackets.
void Head(std::string& text, std::int32_t turn, std::int32_t summonId) {
    static constexpr char HexDigits[] = "0123456789ABCDEF";
    Head(text, turn);
    char hex[11] = {' ', '['};
    const auto bits = static_cast<std::uint32_t>(summonId);
    for (int i = 0; i < 8; ++i) {
        hex[2 + i] = HexDigits[(bits >> (28 - 4 * i)) & 0xFu];
    }
    hex[10] = ']';
    text.append(hex, sizeof hex);
}

std::string_view BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace

// ---- battle ----

PooledPtr<BattleFinish> BattleFinish::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t winnerId) {
    BattleFinish* m = Take(pools, turn);
    m->_winnerId = winnerId;
    return PooledPtr<BattleFinish>(m);
}
void BattleFinish::AppendText(std::string& text) const {
    Head(text, _turn);
    text += " BattleFinish ";
    AppendInt(text, _winnerId);
}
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
void BattleRemainingSec::AppendText(std::string& text) const {
    Head(text, _turn);
    text += " BattleRemainingSec ";
    AppendInt(text, _sec);
}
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
void CreateUnit::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " CreateUnit ";
    text += _devCardName;
    text += ' ';
    text += _devUnitName;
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
void CreateSpell::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " CreateSpell ";
    text += _devUnitName;
}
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
void CreateItem::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " CreateCard";
}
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
void DestroyUnit::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " DestroyUnit";
}
void DestroyUnit::OnSaveToPool() {
    BackEndUnitMessage::OnSaveToPool();
    _summonId = -1;
}

PooledPtr<DestroySpell> DestroySpell::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId) {
    DestroySpell* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<DestroySpell>(m);
}
void DestroySpell::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " DestroySpell";
}
void DestroySpell::OnSaveToPool() {
    BackEndMessage::OnSaveToPool();
    _summonId = -1;
}

PooledPtr<DestroyItem> DestroyItem::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId) {
    DestroyItem* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<DestroyItem>(m);
}
void DestroyItem::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " DestroyItem";
}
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
void AttackStart::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " AttackStart";
}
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
void AttackStay::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " AttackStay";
}

PooledPtr<Attacked> Attacked::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                     std::int32_t target) {
    Attacked* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_target = target;
    return PooledPtr<Attacked>(m);
}
void Attacked::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " Attacked";
}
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
void AttackFinished::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " AttackFinished";
}

PooledPtr<Damaged> Damaged::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                   std::int32_t attackedSummonId) {
    Damaged* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_attackedSummonId = attackedSummonId;
    return PooledPtr<Damaged>(m);
}
void Damaged::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " Damaged";
}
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
void Died::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " Died";
}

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
void StatusFlagsChanged::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " EffectedFlagsChanged ";
    BattleInterface::AppendText(text, _oldStatusFlags);
    text += " => ";
    BattleInterface::AppendText(text, _statusFlags);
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
void GeneratingCard::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " GeneratingCard";
}

PooledPtr<GeneratingCardLeft> GeneratingCardLeft::Create(BattleObjectPools& pools, std::int32_t turn,
                                                         std::int32_t summonId) {
    GeneratingCardLeft* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<GeneratingCardLeft>(m);
}
void GeneratingCardLeft::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " GeneratingCardLeaved";
}

PooledPtr<GettingOffVehicle> GettingOffVehicle::Create(BattleObjectPools& pools, std::int32_t turn,
                                                       std::int32_t summonId) {
    GettingOffVehicle* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<GettingOffVehicle>(m);
}
void GettingOffVehicle::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " GettingOffVehicle";
}

// JumpStart and JumpEnd log under the label of the flight itself.
void JumpStart::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " Jumping";
}
void JumpingEntry::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " JumpingEntry";
}
void JumpEnd::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " Jumping";
}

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
void Jumping::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " Jumping";
}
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
void Moving::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " Moving Duration=";
    AppendInt(text, _durationTurn);
    text += ' ';
    AppendPosition(text, _source);
    text += "=>";
    AppendPosition(text, _destination);
    text += " KB=";
    text += BoolText(_knockBack);
    text += " PS=";
    text += BoolText(_pushed);
    text += " OV=";
    text += BoolText(_onVehicle);
}

PooledPtr<Stay> Stay::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId) {
    Stay* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<Stay>(m);
}
void Stay::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " Stay";
}

// ---- spell ----

PooledPtr<InvokeSpell> InvokeSpell::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId) {
    InvokeSpell* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<InvokeSpell>(m);
}
void InvokeSpell::AppendText(std::string& text) const {
    Head(text, _turn, _summonId);
    text += " InvokeSpell";
}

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
void FieldUnitPaint::AppendText(std::string& text) const {
    Head(text, _turn);
    text += " FieldUnitPaint";
}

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
void FieldAreaPaint::AppendText(std::string& text) const {
    Head(text, _turn);
    text += " FieldAreaPaint";
}

PooledPtr<FieldResetPaint> FieldResetPaint::Create(BattleObjectPools& pools, std::int32_t turn,
                                                   PaintPosition position) {
    FieldResetPaint* m = Take(pools, turn);
    m->_position = position;
    return PooledPtr<FieldResetPaint>(m);
}
void FieldResetPaint::AppendText(std::string& text) const {
    Head(text, _turn);
    text += " FieldResetPaint";
}

PooledPtr<FieldCoating> FieldCoating::Create(BattleObjectPools& pools, std::int32_t turn, PaintPosition position,
                                             std::int32_t coatingEndTurn) {
    FieldCoating* m = Take(pools, turn);
    m->_position = position;
    m->_endTurn = coatingEndTurn;
    return PooledPtr<FieldCoating>(m);
}
void FieldCoating::AppendText(std::string& text) const {
    Head(text, _turn);
    text += " FieldCoating";
}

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
