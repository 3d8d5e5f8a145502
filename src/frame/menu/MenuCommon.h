#pragma once
// Small helpers the header halves and the footer share: the player state and master data of the
// moment, widget writes that skip a missing widget, and animator plays applied at once.

#include "masterdata/MasterData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"
#include "playerdata/PlayerData.h"
#include "playerdata/PlayerDataManager.h"

#include <cstdint>
#include <string>

namespace Modules::Menu {

namespace eng = Platform::Engine;

// The store of this data set-up, or null before the first one.
inline PlayerData* Store() {
    PlayerDataManager* manager = PlayerDataManager::Instance();
    return manager != nullptr ? manager->PlayerData.get() : nullptr;
}

inline const MasterDataDefs::PlayerRankInfoList* Ranks() {
    const MasterData* data = MasterData::Instance();
    return data != nullptr ? data->PlayerRankInfoList().get() : nullptr;
}

// The experience total at which a rank starts; 0 for a rank without a row (rank 1 has none).
inline std::int32_t RankQuantity(const MasterDataDefs::PlayerRankInfoList& ranks, std::int32_t rank) {
    const auto* row = rank >= 0 ? ranks.GetByRank(rank) : nullptr;
    return row != nullptr ? row->ExperienceQuantity : 0;
}

inline void SetActive(const eng::ObjectRef<eng::GameObject>& object, bool active) {
    if (eng::GameObject* o = object.Get()) {
        o->SetActive(active);
    }
}

inline bool IsActive(const eng::ObjectRef<eng::GameObject>& object) {
    const eng::GameObject* o = object.Get();
    return o != nullptr && o->ActiveSelf();
}

inline void SetText(const eng::ObjectRef<eng::Text>& widget, std::string text) {
    if (eng::Text* t = widget.Get()) {
        t->SetText(std::move(text));
    }
}

inline void SetGauge(const eng::ObjectRef<eng::Slider>& gauge, float value) {
    if (eng::Slider* s = gauge.Get()) {
        s->SetValue(value);
    }
}

// num / den as a gauge value; an empty range (bad rank rows) reads as empty, not as NaN.
inline float Ratio(std::int32_t num, std::int32_t den) {
    return den != 0 ? static_cast<float>(num) / static_cast<float>(den) : 0.0f;
}

// Plays the state from its start and shows its first frame at once.
inline void PlayNow(const eng::ObjectRef<eng::Animator>& animator, int state, int layer = -1) {
    if (eng::Animator* a = animator.Get()) {
        a->Play(state, layer, 0);
        a->Advance(0);
    }
}

// Plays the state and runs it to its end at once, so the object starts in the state's last pose.
inline void PlayToEnd(const eng::ObjectRef<eng::Animator>& animator, int state) {
    if (eng::Animator* a = animator.Get()) {
        a->Play(state, -1, 0);
        a->Advance(0);
        a->Advance(a->GetCurrentAnimatorStateInfo(0).length);
    }
}

inline void PlayFromStart(const eng::ObjectRef<eng::Animator>& animator, int state) {
    if (eng::Animator* a = animator.Get()) {
        a->Play(state, -1, 0);
    }
}

}  // namespace Modules::Menu
