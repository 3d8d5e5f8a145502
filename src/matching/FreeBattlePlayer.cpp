/*
 * Builds one slot of the room screen and switches it between its two faces, an occupant panel and
 * a join button. Build creates both faces under one root and stores their widgets in the view,
 * with the panel hidden. Setup then ties the button to a slot index and a callback, and from there
 * Join and Leave swap the faces as the occupant changes. SetIsJoinable works independently of that
 * swap: it controls whether the button reacts and whether its hints show.
 */
#include "matching/FreeBattlePlayer.h"

#include "frame/LiteralText.h"
#include "frame/menu/MenuServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"

namespace Modules::Matching {

namespace eng = Platform::Engine;

// One lookup shared by all slots. It is returned by reference so that the caller can assign it,
// and it stays empty until that happens.
std::function<std::shared_ptr<eng::Sprite>(std::int32_t)>& FreeBattlePlayer::GuildIconSprite() {
    static std::function<std::shared_ptr<eng::Sprite>(std::int32_t)> lookup;
    return lookup;
}

// The slot index, callback and click connection are deliberately absent from this list: a copy
// starts at index -1 with no callback and needs its own Setup.
FreeBattlePlayer::FreeBattlePlayer(const FreeBattlePlayer& other)
    : Cloneable(other),
      _joinButton(other._joinButton),
      _joinButtonText(other._joinButtonText),
      _joinButtonText2(other._joinButtonText2),
      _playerGO(other._playerGO),
      _playerNameText(other._playerNameText),
      _playerOrbText(other._playerOrbText),
      _guildNameText(other._guildNameText),
      _guildIconImage(other._guildIconImage),
      _arrowGO(other._arrowGO) {}

void FreeBattlePlayer::Setup(std::int32_t slotIndex, std::function<void(std::int32_t)> onClick) {
    _slotIndex = slotIndex;
    _onClick = std::move(onClick);
    if (_joinButtonText != nullptr) {
        _joinButtonText->SetText(MenuServices::GetText("Matching_PreparationBattle"));
    }
    if (_joinButton != nullptr) {
        // The handler reads the index and callback from the view at click time, not from values
        // captured here.
        _click = _joinButton->OnClick().Connect([this] {
            if (_onClick) _onClick(_slotIndex);
        });
    }
}

void FreeBattlePlayer::Join(const MatchingSlotData& slot) {
    if (_playerGO != nullptr) _playerGO->SetActive(true);
    // Deactivating the button's object also hides its two labels, which are its children. The
    // arrow hangs under the slot's root and is not affected.
    if (_joinButton != nullptr) _joinButton->GetGameObject().SetActive(false);
    SetLiteralText(_playerNameText, slot.Name);
    if (_playerOrbText != nullptr) _playerOrbText->SetText(std::to_string(slot.RatingPoint));
    SetLiteralText(_guildNameText,
                   slot.GuildName.empty() ? MenuServices::GetText("Player_GuildUnassigned") : slot.GuildName);
    if (_guildIconImage != nullptr) {
        const auto& lookup = GuildIconSprite();
        auto sprite = lookup ? lookup(slot.GuildIconId) : nullptr;
        // No icon for the guild (or no guild): nothing, rather than a blank square.
        _guildIconImage->SetEnabled(sprite != nullptr);
        // The sprite is moved away here, so the null test that enables the image has to come
        // first; afterwards the local pointer is empty.
        _guildIconImage->SetSprite(std::move(sprite));
    }
}

void FreeBattlePlayer::Leave() {
    if (_playerGO != nullptr) _playerGO->SetActive(false);
    if (_joinButton != nullptr) {
        _joinButton->GetGameObject().SetActive(true);
        // Undoes an earlier SetIsJoinable(false) for the button alone; the second label and the
        // arrow keep their state until SetIsJoinable is called again.
        _joinButton->SetInteractable(true);
    }
}

// Does not look at whether the slot is occupied. On an occupied slot the second label stays hidden
// with its inactive parent button, but the arrow still follows the flag.
void FreeBattlePlayer::SetIsJoinable(bool joinable) {
    if (_joinButton != nullptr) _joinButton->SetInteractable(joinable);
    if (_joinButtonText2 != nullptr) _joinButtonText2->GetGameObject().SetActive(joinable);
    if (_arrowGO != nullptr) _arrowGO->SetActive(joinable);
}

FreeBattlePlayer& FreeBattlePlayer::Build(eng::Engine& engine, eng::Transform& parent, const std::string& name,
                                          eng::Vector2 at) {
    auto& root = engine.CreateGameObject(name, &parent);
    auto& rect = root.AddComponent<eng::RectTransform>();
    rect.SetAnchoredPosition(at);
    rect.SetSizeDelta(SlotSize);
    auto& view = root.AddComponent<FreeBattlePlayer>();
    auto child = [&](const char* childName, eng::Transform& under, eng::Vector2 offset, eng::Vector2 size) -> eng::GameObject& {
        auto& object = engine.CreateGameObject(childName, &under);
        auto& r = object.AddComponent<eng::RectTransform>();
        r.SetAnchoredPosition(offset);
        r.SetSizeDelta(size);
        return object;
    };
    auto text = [&](const char* childName, eng::Transform& under, eng::Vector2 offset, int fontSize) -> eng::Text& {
        // The box is 20 narrower than the slot and 8 taller than the font: size 22 gives 240 by
        // 30.
        auto& t = child(childName, under, offset, {SlotSize.x - 20, static_cast<float>(fontSize) + 8}).AddComponent<eng::Text>();
        t.SetFontSize(fontSize);
        t.SetAlignment(eng::TextAnchor::MiddleCenter);
        t.SetColor({1, 1, 1, 1});
        return t;
    };
    auto& join = child("Join", root.GetTransform(), {0, 0}, SlotSize);
    join.AddComponent<eng::Image>().SetColor({0.25f, 0.45f, 0.75f, 1});
    view._joinButton = &join.AddComponent<eng::Button>();
    view._joinButtonText = &text("JoinText", join.GetTransform(), {0, 15}, 22);
    view._joinButtonText2 = &text("JoinText2", join.GetTransform(), {0, -20}, 18);
    // Half the slot height plus 20 puts the arrow's centre at 75, above the slot's top edge at 55.
    view._arrowGO = &child("Arrow", root.GetTransform(), {0, SlotSize.y / 2 + 20}, {30, 30});
    view._arrowGO->AddComponent<eng::Image>().SetColor({1, 0.8f, 0.2f, 1});
    view._playerGO = &child("Player", root.GetTransform(), {0, 0}, SlotSize);
    view._playerGO->AddComponent<eng::Image>().SetColor({0.16f, 0.2f, 0.3f, 1});
    view._playerNameText = &text("Name", view._playerGO->GetTransform(), {0, 30}, 24);
    view._playerOrbText = &text("Orb", view._playerGO->GetTransform(), {0, 0}, 20);
    view._guildNameText = &text("GuildName", view._playerGO->GetTransform(), {20, -30}, 18);
    view._guildIconImage = &child("GuildIcon", view._playerGO->GetTransform(), {-SlotSize.x / 2 + 25, -30}, {30, 30}).AddComponent<eng::Image>();
    // A new slot starts empty, showing the join button, until Join activates the panel.
    view._playerGO->SetActive(false);
    return view;
}

}  // namespace Modules::Matching
