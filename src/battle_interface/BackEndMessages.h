/*
 * Defines the message objects with which a battle's back end reports its events, one final class
 * per kind. Create takes an object from the pool of its kind, fills it and returns a PooledPtr;
 * dropping that handle sends the object back through SaveToPool and OnSaveToPool, ready for a
 * later Create. The pools and the sequence counter live in the BattleObjectPools passed in, so
 * battles running side by side share no messages. CreatePools has to run on that registry before
 * the first Create, and the handles have to be gone before its ClearPools.
 */
#pragma once
// The 29 kinds of back-end messages. Each kind keeps its own pool (PoolCount messages made up
// front, growing on demand); Create takes the battle's pools, the turn, then the kind's values.
// Fields are read-only for consumers: only Create and OnSaveToPool write them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "battle_interface/BackEndMessage.h"
#include "battle_interface/FieldPosition.h"
#include "battle_interface/StatusFlags.h"

namespace Modules::BattleInterface::BackEndMessages {

// ---- battle ----

class BattleFinish final : public MessageKind<BattleFinish, BackEndMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::BattleFinish;
    static constexpr std::int32_t PoolCount = 1;
    // The returned handle is the sole owner of the message. Move it to pass the message on; if it
    // goes out of scope the message returns to its pool at once, and a raw pointer or reference
    // kept from it then shows an object that may be reset or already reused.
    static PooledPtr<BattleFinish> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t winnerId);
    // The winning team, 0 or 1, or 2 for a draw.
    std::int32_t WinnerId() const { return _winnerId; }
    void AppendText(std::string& text) const override;
    // Runs when a message goes back and also on the messages made up front, before Create has
    // filled them, so an override has to work on an object that still holds its default values.
    void OnSaveToPool() override;

private:
    // 0 is also the id of a real team, so a message at rest looks like a win for team 0. The value
    // means something only between Create and the drop of the handle.
    std::int32_t _winnerId = 0;
};

class BattleRemainingSec final : public MessageKind<BattleRemainingSec, BackEndMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::BattleRemainingSec;
    static constexpr std::int32_t PoolCount = 1;
    // The two numbers use different units: turn counts steps of 10 ms while sec is in seconds, so
    // 60 seconds correspond to 6000 turns.
    static PooledPtr<BattleRemainingSec> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t sec);
    std::int32_t Sec() const { return _sec; }
    void AppendText(std::string& text) const override;
    void OnSaveToPool() override;

private:
    std::int32_t _sec = 0;
};

// ---- creation and removal ----

class CreateUnit final : public MessageKind<CreateUnit, BackEndUnitMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::CreateUnit;
    // A starting size, not a limit. In a registry set to start from the high-water mark, the pool
    // begins with the larger of this and the most objects an earlier dropped pool of the kind
    // made: 10 here and 14 earlier gives 14.
    static constexpr std::int32_t PoolCount = 10;
    // Six integers stand in a row, from turn to teamId, so two swapped arguments still compile.
    // Check the order at the call whenever a parameter is added or moved.
    static PooledPtr<CreateUnit> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t requestId,
                                        std::int32_t summonId, std::int32_t groupId, std::int32_t playerId,
                                        std::int32_t teamId, std::string_view devCardName,
                                        std::string_view devUnitName, FieldPosition position);
    // Request id of the card use that placed the unit, -1 for towers and generated units.
    std::int32_t RequestId() const { return _requestId; }
    // Index of the unit among those one card use or generation creates together.
    std::int32_t GroupId() const { return _groupId; }
    std::int32_t PlayerId() const { return _playerId; }
    std::int32_t TeamId() const { return _teamId; }
    // The reference points into the pooled message. Copy the string if it is needed after the
    // handle is dropped, because the same object can then be filled for another unit.
    const std::string& DevCardName() const { return _devCardName; }
    const std::string& DevUnitName() const { return _devUnitName; }
    FieldPosition Position() const { return _position; }
    void AppendText(std::string& text) const override;
    void OnSaveToPool() override;

private:
    std::int32_t _requestId = 0;
    std::int32_t _groupId = 0;
    std::int32_t _playerId = 0;
    std::int32_t _teamId = 0;
    // Held as strings although Create takes views, so the message has its own text and the
    // caller's buffer need not outlive the call.
    std::string _devCardName;
    std::string _devUnitName;
    FieldPosition _position;
};

// Derives from BackEndMessage and not from the unit base, so it has to hold its summon id itself.
class CreateSpell final : public MessageKind<CreateSpell, BackEndMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::CreateSpell;
    static constexpr std::int32_t PoolCount = 10;
    // turn and birthTurn are separate values that stand next to each other, and so are position
    // and startPosition, with the final position first. For a spell that does not travel, both
    // positions are the same and duration is 0.
    static PooledPtr<CreateSpell> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t birthTurn,
                                         std::int32_t requestId, std::int32_t summonId, std::int32_t playerId,
                                         std::int32_t teamId, std::string_view devUnitName, FieldPosition position,
                                         FieldPosition startPosition, std::int32_t duration,
                                         std::int32_t runningTurn, std::int32_t ownerSummonId,
                                         std::int32_t attackRadius);
    std::int32_t BirthTurn() const { return _birthTurn; }
    std::int32_t RequestId() const { return _requestId; }
    std::int32_t SummonId() const { return _summonId; }
    std::int32_t PlayerId() const { return _playerId; }
    std::int32_t TeamId() const { return _teamId; }
    const std::string& DevUnitName() const { return _devUnitName; }
    FieldPosition Position() const { return _position; }
    // Where a travelling spell starts; Position for the others.
    FieldPosition StartPosition() const { return _startPosition; }
    // Travel time in turns, 0 for a spell that does not travel.
    std::int32_t Duration() const { return _duration; }
    std::int32_t RunningTurn() const { return _runningTurn; }
    // -1 for a spell played from a hand.
    std::int32_t OwnerSummonId() const { return _ownerSummonId; }
    std::int32_t AttackRadius() const { return _attackRadius; }
    void AppendText(std::string& text) const override;
    void OnSaveToPool() override;

private:
    std::int32_t _birthTurn = 0;
    std::int32_t _requestId = 0;
    std::int32_t _summonId = 0;
    std::int32_t _playerId = 0;
    std::int32_t _teamId = 0;
    std::string _devUnitName;
    FieldPosition _position;
    FieldPosition _startPosition;
    // Counted in turns of 10 ms, so a travel time of 150 means 1.5 seconds.
    std::int32_t _duration = 0;
    std::int32_t _runningTurn = 0;
    // The 0 is only the resting value. A spell played from a hand carries -1, so a test for having
    // no owner must compare with -1 and not with 0.
    std::int32_t _ownerSummonId = 0;
    std::int32_t _attackRadius = 0;
};

// A bullet, bowl or effect.
class CreateItem final : public MessageKind<CreateItem, BackEndMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::CreateItem;
    static constexpr std::int32_t PoolCount = 10;
    // The order differs from CreateSpell: here attackRadius comes before duration, there it comes
    // last. Both are plain integers, so a call copied from one to the other compiles with the two
    // values swapped.
    static PooledPtr<CreateItem> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                        std::int32_t playerId, std::int32_t teamId, std::int32_t ownerSummonId,
                                        std::int32_t targetSummonId, FieldPosition position,
                                        FieldPosition targetPosition, std::string_view name,
                                        std::string_view ownerDevUnitName, std::int32_t attackRadius,
                                        std::int32_t duration);
    std::int32_t SummonId() const { return _summonId; }
    FieldPosition Position() const { return _position; }
    FieldPosition TargetPosition() const { return _targetPosition; }
    std::int32_t OwnerSummonId() const { return _ownerSummonId; }
    std::int32_t PlayerId() const { return _playerId; }
    std::int32_t TeamId() const { return _teamId; }
    // -1 for an effect.
    std::int32_t TargetSummonId() const { return _targetSummonId; }
    std::int32_t Duration() const { return _duration; }
    const std::string& Name() const { return _name; }
    const std::string& OwnerDevUnitName() const { return _ownerDevUnitName; }
    std::int32_t AttackRadius() const { return _attackRadius; }
    void AppendText(std::string& text) const override;
    void OnSaveToPool() override;

private:
    std::int32_t _summonId = 0;
    FieldPosition _position;
    FieldPosition _targetPosition;
    std::int32_t _ownerSummonId = 0;
    std::int32_t _playerId = 0;
    std::int32_t _teamId = 0;
    // An effect needs an explicit -1 from the caller of Create; leaving the resting 0 in place
    // would not mark the item as an effect.
    std::int32_t _targetSummonId = 0;
    std::int32_t _duration = 0;
    std::string _name;
    std::string _ownerDevUnitName;
    std::int32_t _attackRadius = 0;
};

// Adds no field because the summon id lives in BackEndUnitMessage. DestroySpell and DestroyItem
// derive from BackEndMessage instead, so each of those stores the id itself.
class DestroyUnit final : public MessageKind<DestroyUnit, BackEndUnitMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::DestroyUnit;
    static constexpr std::int32_t PoolCount = 10;
    static PooledPtr<DestroyUnit> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId);
    void AppendText(std::string& text) const override;
    void OnSaveToPool() override;
};

class DestroySpell final : public MessageKind<DestroySpell, BackEndMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::DestroySpell;
    static constexpr std::int32_t PoolCount = 10;
    static PooledPtr<DestroySpell> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId);
    std::int32_t SummonId() const { return _summonId; }
    void AppendText(std::string& text) const override;
    void OnSaveToPool() override;

private:
    std::int32_t _summonId = 0;
};

class DestroyItem final : public MessageKind<DestroyItem, BackEndMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::DestroyItem;
    static constexpr std::int32_t PoolCount = 10;
    static PooledPtr<DestroyItem> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId);
    std::int32_t SummonId() const { return _summonId; }
    void AppendText(std::string& text) const override;
    void OnSaveToPool() override;

private:
    std::int32_t _summonId = 0;
};

// ---- unit actions ----

class AttackStart final : public MessageKind<AttackStart, BackEndUnitMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::AttackStart;
    static constexpr std::int32_t PoolCount = 10;
    static PooledPtr<AttackStart> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                         std::int32_t target, float speed, FieldPosition position);
    FieldPosition Position() const { return _position; }
    std::int32_t Target() const { return _target; }
    // The unit's current attack speed factor.
    float Speed() const { return _speed; }
    void AppendText(std::string& text) const override;
    void OnSaveToPool() override;

private:
    FieldPosition _position;
    std::int32_t _target = 0;
    float _speed = 0.0f;
};

class AttackStay final : public MessageKind<AttackStay, BackEndUnitMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::AttackStay;
    static constexpr std::int32_t PoolCount = 10;
    static PooledPtr<AttackStay> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                        std::int32_t target);
    std::int32_t Target() const { return _target; }
    void AppendText(std::string& text) const override;

private:
    // No OnSaveToPool is declared in this class, so the last target stays in the object while it
    // rests in the pool. Create has to write it on every use.
    std::int32_t _target = 0;
};

class Attacked final : public MessageKind<Attacked, BackEndUnitMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::Attacked;
    static constexpr std::int32_t PoolCount = 10;
    static PooledPtr<Attacked> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                      std::int32_t target);
    std::int32_t Target() const { return _target; }
    // Never set: always 0.
    float Speed() const { return _speed; }
    void AppendText(std::string& text) const override;
    void OnSaveToPool() override;

private:
    std::int32_t _target = 0;
    float _speed = 0.0f;
};

class AttackFinished final : public MessageKind<AttackFinished, BackEndUnitMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::AttackFinished;
    static constexpr std::int32_t PoolCount = 10;
    static PooledPtr<AttackFinished> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                            bool finished);
    // True when the attack went through its strike.
    bool Finished() const { return _finished; }
    void AppendText(std::string& text) const override;

private:
    // Nothing in this class resets the flag on return to the pool, so Create has to store false as
    // well as true.
    bool _finished = false;
};

class Damaged final : public MessageKind<Damaged, BackEndUnitMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::Damaged;
    static constexpr std::int32_t PoolCount = 10;
    // Two ids of the same type stand side by side: first the unit that was hit, then the object
    // that hit it. If object 12 damages unit 7, summonId is 7 and attackedSummonId is 12.
    static PooledPtr<Damaged> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                     std::int32_t attackedSummonId);
    // The object that dealt the damage.
    std::int32_t AttackedSummonId() const { return _attackedSummonId; }
    void AppendText(std::string& text) const override;
    void OnSaveToPool() override;

private:
    std::int32_t _attackedSummonId = 0;
};

class Died final : public MessageKind<Died, BackEndUnitMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::Died;
    static constexpr std::int32_t PoolCount = 10;
    static PooledPtr<Died> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId, bool isBonus);
    // True for the last fort of a team to fall.
    bool IsBonus() const { return _isBonus; }
    void AppendText(std::string& text) const override;

private:
    // Survives the trip through the pool, as the class has no reset of its own. A message last
    // used with true for a team's final fort has to be overwritten with false when it is taken
    // next for an ordinary unit.
    bool _isBonus = false;
};

class StatusFlagsChanged final : public MessageKind<StatusFlagsChanged, BackEndUnitMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::StatusFlagsChanged;
    static constexpr std::int32_t PoolCount = 10;
    // The new flags come before the old ones. Both have the same type, so reversing them compiles
    // and would report the change backwards.
    static PooledPtr<StatusFlagsChanged> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                                std::int32_t cardId, BattleInterface::StatusFlags statusFlags,
                                                BattleInterface::StatusFlags oldStatusFlags,
                                                std::int32_t effectiveTurnBegin, std::int32_t effectiveTurnEnd);
    std::int32_t CardId() const { return _cardId; }
    // Within this class the plain name StatusFlags means this method, which hides the type. That
    // is why the type is written with its BattleInterface qualifier here, in the fields and in
    // Create; dropping the qualifier breaks the build.
    BattleInterface::StatusFlags StatusFlags() const { return _statusFlags; }
    BattleInterface::StatusFlags OldStatusFlags() const { return _oldStatusFlags; }
    std::int32_t EffectiveTurnBegin() const { return _effectiveTurnBegin; }
    std::int32_t EffectiveTurnEnd() const { return _effectiveTurnEnd; }
    void AppendText(std::string& text) const override;
    void OnSaveToPool() override;

private:
    std::int32_t _cardId = 0;
    BattleInterface::StatusFlags _statusFlags = BattleInterface::StatusFlags::None;
    BattleInterface::StatusFlags _oldStatusFlags = BattleInterface::StatusFlags::None;
    std::int32_t _effectiveTurnBegin = 0;
    std::int32_t _effectiveTurnEnd = 0;
};

// A generator made its units.
class GeneratingCard final : public MessageKind<GeneratingCard, BackEndUnitMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::GeneratingCard;
    static constexpr std::int32_t PoolCount = 10;
    // Names only the generator and carries no list of what it made. The new units are described by
    // CreateUnit messages, which have request id -1 and a group index.
    static PooledPtr<GeneratingCard> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId);
    void AppendText(std::string& text) const override;
};

// A generated unit left its generator (the summon id is the generator).
class GeneratingCardLeft final : public MessageKind<GeneratingCardLeft, BackEndUnitMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::GeneratingCardLeft;
    static constexpr std::int32_t PoolCount = 10;
    static PooledPtr<GeneratingCardLeft> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId);
    void AppendText(std::string& text) const override;
};

class GettingOffVehicle final : public MessageKind<GettingOffVehicle, BackEndUnitMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::GettingOffVehicle;
    static constexpr std::int32_t PoolCount = 10;
    static PooledPtr<GettingOffVehicle> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId);
    void AppendText(std::string& text) const override;
};

// The phases of a jump that carry a turn span: JumpStart, JumpingEntry and JumpEnd.
template <class Derived>
class JumpPhase : public MessageKind<Derived, BackEndUnitMessage> {
public:
    // Inherited by the three phases, but not shared as one pool: pools are kept by concrete class,
    // so JumpStart, JumpingEntry and JumpEnd start with 10 messages each, 30 together.
    static constexpr std::int32_t PoolCount = 10;
    static PooledPtr<Derived> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                     FieldPosition source, FieldPosition destination, std::int32_t startTurn,
                                     std::int32_t finishTurn) {
        // The JumpPhase qualifier is needed because Take comes from a base that depends on
        // Derived; the compiler does not look into such a base for an unqualified name. The result
        // is already a Derived, so no cast is needed below.
        Derived* m = JumpPhase::Take(pools, turn);
        // The summon id belongs to the unit base, while the next four fields belong to this
        // template. Each field has to be assigned here, since a new field left out would reach the
        // receiver with its reset value.
        m->_summonId = summonId;
        m->_source = source;
        m->_destination = destination;
        m->_startTurn = startTurn;
        m->_finishTurn = finishTurn;
        // From here on the handle owns the message. Its deleter calls SaveToPool, so the caller
        // must neither delete the object nor return it by hand.
        return PooledPtr<Derived>(m);
    }
    FieldPosition Source() const { return _source; }
    FieldPosition Destination() const { return _destination; }
    // Start and finish are turn numbers, not a length: a jump from turn 200 to turn 260 spans 60
    // turns, or 600 ms.
    std::int32_t StartTurn() const { return _startTurn; }
    std::int32_t FinishTurn() const { return _finishTurn; }
    void OnSaveToPool() override {
        // This override replaces the inherited one, so the base part has to be called explicitly.
        // Without the call, whatever the unit base resets would keep the values of the previous
        // use.
        BackEndUnitMessage::OnSaveToPool();
        _source = FieldPosition(0, 0);
        _destination = FieldPosition(0, 0);
        _startTurn = 0;
        _finishTurn = 0;
    }

private:
    FieldPosition _source;
    FieldPosition _destination;
    std::int32_t _startTurn = 0;
    std::int32_t _finishTurn = 0;
};

class JumpStart final : public JumpPhase<JumpStart> {
public:
    // Each phase declares its own Kind, as the shared template has none. A new phase needs its own
    // value here, its own pool in CreatePools and a higher KindCount.
    static constexpr MessageKindId Kind = MessageKindId::JumpStart;
    void AppendText(std::string& text) const override;
};

class JumpingEntry final : public JumpPhase<JumpingEntry> {
public:
    static constexpr MessageKindId Kind = MessageKindId::JumpingEntry;
    void AppendText(std::string& text) const override;
};

class JumpEnd final : public JumpPhase<JumpEnd> {
public:
    static constexpr MessageKindId Kind = MessageKindId::JumpEnd;
    void AppendText(std::string& text) const override;
};

// Not a JumpPhase: it carries one duration and a gravity value in place of a start and finish
// turn. Code that handles the three phases through JumpPhase therefore does not cover this kind.
class Jumping final : public MessageKind<Jumping, BackEndUnitMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::Jumping;
    static constexpr std::int32_t PoolCount = 10;
    static PooledPtr<Jumping> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                     FieldPosition source, FieldPosition destination, std::int32_t duration,
                                     float gravity);
    FieldPosition Source() const { return _source; }
    FieldPosition Destination() const { return _destination; }
    std::int32_t Duration() const { return _duration; }
    float Gravity() const { return _gravity; }
    void AppendText(std::string& text) const override;
    void OnSaveToPool() override;

private:
    FieldPosition _source;
    FieldPosition _destination;
    std::int32_t _duration = 0;
    float _gravity = 0.0f;
};

class Moving final : public MessageKind<Moving, BackEndUnitMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::Moving;
    static constexpr std::int32_t PoolCount = 10;
    // The three trailing flags are all bool, so their order at the call is not checked by the
    // compiler: knock-back first, then pushed, then on vehicle.
    static PooledPtr<Moving> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                    std::int32_t durationTurn, FieldPosition source, FieldPosition destination,
                                    bool knockBack, bool pushed, bool onVehicle);
    std::int32_t DurationTurn() const { return _durationTurn; }
    FieldPosition Source() const { return _source; }
    FieldPosition Destination() const { return _destination; }
    bool KnockBack() const { return _knockBack; }
    bool Pushed() const { return _pushed; }
    bool OnVehicle() const { return _onVehicle; }
    void AppendText(std::string& text) const override;

private:
    // None of the six fields below is reset in this class, so they keep the values of the last
    // move while pooled. Create has to assign every one, including flags that are false.
    std::int32_t _durationTurn = 0;
    FieldPosition _source;
    FieldPosition _destination;
    bool _knockBack = false;
    bool _pushed = false;
    bool _onVehicle = false;
};

class Stay final : public MessageKind<Stay, BackEndUnitMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::Stay;
    static constexpr std::int32_t PoolCount = 10;
    static PooledPtr<Stay> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId);
    void AppendText(std::string& text) const override;
};

// ---- spell ----

class InvokeSpell final : public MessageKind<InvokeSpell, BackEndSpellMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::InvokeSpell;
    static constexpr std::int32_t PoolCount = 5;
    // Beyond the turn, the summon id is all that is passed. Position, team, owner and radius are
    // carried by CreateSpell, so a receiver that needs them has to keep them from there.
    static PooledPtr<InvokeSpell> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId);
    void AppendText(std::string& text) const override;
};

// ---- paint ----

class FieldUnitPaint final : public MessageKind<FieldUnitPaint, BackEndPaintMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::FieldUnitPaint;
    static constexpr std::int32_t PoolCount = 5;
    static PooledPtr<FieldUnitPaint> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t teamid,
                                            PaintPosition position, std::int32_t moveDirectionX,
                                            std::int32_t moveDirectionY);
    std::int32_t TeamId() const { return _teamId; }
    // Counted in paint cells, not field cells. A paint cell is 3 field cells wide and high, so the
    // field of 90 by 36 cells has a paint grid of 30 by 12.
    PaintPosition Position() const { return _position; }
    // The painter's direction, or for circle painting the field-cell offset from the centre.
    std::int32_t DirX() const { return _dirX; }
    std::int32_t DirY() const { return _dirY; }
    void AppendText(std::string& text) const override;

private:
    std::int32_t _teamId = 0;
    PaintPosition _position;
    // For circle painting this offset is in field cells while the position is in paint cells, so
    // the two cannot be added without converting by the factor of 3.
    std::int32_t _dirX = 0;
    std::int32_t _dirY = 0;
};

class FieldAreaPaint final : public MessageKind<FieldAreaPaint, BackEndPaintMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::FieldAreaPaint;
    static constexpr std::int32_t PoolCount = 5;
    // The message copies positionList: the paint grid refills its own list at the next fill, and a
    // receiver may keep the message past that (or past a reset of the battle).
    static PooledPtr<FieldAreaPaint> Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t teamid,
                                            const std::vector<PaintPosition>& positionList);
    // The pool builds its objects without arguments, so this constructor has to stay public and
    // callable with none.
    FieldAreaPaint();
    std::int32_t TeamId() const { return _teamId; }
    // The claimed paint cells, owned by the message for as long as it is out of its pool.
    const std::vector<PaintPosition>& PaintPositions() const { return _paintPositions; }
    void AppendText(std::string& text) const override;
    // The list has to be emptied without giving up its buffer. Replacing it with a new vector
    // would lose the capacity: after a fill of 40 cells, a later one of 25 fits in the kept
    // buffer, but would have to allocate again with a new one.
    void OnSaveToPool() override;

private:
    std::int32_t _teamId = 0;
    // Keeps its capacity in the pool, so a fill after warm-up allocates nothing.
    std::vector<PaintPosition> _paintPositions;
};

class FieldResetPaint final : public MessageKind<FieldResetPaint, BackEndPaintMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::FieldResetPaint;
    static constexpr std::int32_t PoolCount = 5;
    static PooledPtr<FieldResetPaint> Create(BattleObjectPools& pools, std::int32_t turn, PaintPosition position);
    PaintPosition Position() const { return _position; }
    void AppendText(std::string& text) const override;

private:
    // Kept as it is while the message rests in the pool, since the class has no reset of its own;
    // Create has to overwrite it.
    PaintPosition _position;
};

class FieldCoating final : public MessageKind<FieldCoating, BackEndPaintMessage> {
public:
    static constexpr MessageKindId Kind = MessageKindId::FieldCoating;
    static constexpr std::int32_t PoolCount = 5;
    // Takes two turn numbers: turn belongs to the message itself, and coatingEndTurn, kept in
    // _endTurn, belongs to the coating. Only the second is read back through EndTurn.
    static PooledPtr<FieldCoating> Create(BattleObjectPools& pools, std::int32_t turn, PaintPosition position,
                                          std::int32_t coatingEndTurn);
    PaintPosition Position() const { return _position; }
    std::int32_t EndTurn() const { return _endTurn; }
    void AppendText(std::string& text) const override;

private:
    PaintPosition _position;
    std::int32_t _endTurn = 0;
};

// Counts the final classes; JumpPhase is a template base and is not one of them. Their PoolCount
// values add up to 247 messages at the start: 2 for the battle kinds, 220 for the 22 kinds with
// 10, and 25 for the 5 kinds with 5.
inline constexpr std::int32_t KindCount = 29;

// Makes the pools of all 29 kinds, fresh, with their PoolCount messages each.
void CreatePools(BattleObjectPools& pools);

}  // namespace Modules::BattleInterface::BackEndMessages
