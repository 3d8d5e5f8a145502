/*
 * Keeps pending turn timers in a list of pooled records, fires those that are due and returns
 * finished records to the pool. Cancelling only marks a record; Update alone shortens the list.
 */
#include "battle_view/scene/TurnTimer.h"

namespace Modules::BattleView {

TurnTimer::TurnTimer() : _pool(Common::ObjectPool<Timer>::CreateSimple(InitialCount)) {
    _list.reserve(InitialCount);
}

void TurnTimer::AddTimer(std::int32_t timerId, std::int32_t turn, std::int32_t value) {
    Timer* timer = _pool.Get();
    // Every field is set, since a reused record still holds its previous timer's values.
    timer->TimerId = timerId;
    timer->Turn = turn;
    timer->Value = value;
    _list.push_back(timer);
}

void TurnTimer::ClearTimer(std::int32_t timerId) {
    for (Timer* timer : _list) {
        if (timer->TimerId == timerId) {
            // Only marked, because a handler may cancel while Update is walking the list.
            timer->TimerId = SpentId;
        }
    }
}

void TurnTimer::Clear() {
    for (Timer* timer : _list) {
        timer->TimerId = SpentId;
    }
}

void TurnTimer::Update(std::int32_t turn) {
    // By index with the length read at each step: a handler may append, which may move the list.
    for (std::size_t i = 0; i < _list.size(); ++i) {
        Timer* timer = _list[i];
        if (timer->TimerId != SpentId && timer->Turn <= turn) {
            // The record counts as pending until the handler returns, so a handler must not call
            // Update.
            OnTimer.Invoke(timer->TimerId, timer->Turn, timer->Value);
            timer->TimerId = SpentId;
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _list.size(); ++i) {
        Timer* timer = _list[i];
        if (timer->TimerId == SpentId) {
            _pool.Save(timer);
        } else {
            // kept never passes i, so no unread record is overwritten.
            _list[kept++] = timer;
        }
    }
    _list.resize(kept);
}

}  // namespace Modules::BattleView
