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

std::function<std::shared_ptr<eng::Sprite>(std::int32_t)>& FreeBattlePlayer::GuildIconSprite() {
    static std::function<std::shared_ptr<eng::Sprite>(std::int32_t)> lookup;
    return lookup;
}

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
        _click = _joinButton->OnClick().Connect([this] {
            if (_onClick) _onClick(_slotIndex);
        });
    }
}

void FreeBattlePlayer::Join(const MatchingSlotData& slot) {
    if (_playerGO != nullptr) _playerGO->SetActive(true);
    if (_joinButton != nullptr) _joinButton->GetGameObject().SetActive(false);
    SetLiteralText(_playerNameText, slot.Name);
    if (_playerOrbText != nullptr) _playerOrbText->SetText(std::to_string(slot.RatingPoint));
    SetLiteralText(_guildNameText,
                   slot.GuildName.empty() ? MenuServices::GetText("Player_GuildUnassigned") : slot.GuildName);
    if (_guildIconImage != nullptr) {
        const auto& lookup = GuildIconSprite();
        _guildIconImage->SetSprite(lookup ? lookup(slot.GuildIconId) : nullptr);
    }
}

void FreeBattlePlayer::Leave() {
    if (_playerGO != nullptr) _playerGO->SetActive(false);
    if (_joinButton != nullptr) {
        _joinButton->GetGameObject().SetActive(true);
        _joinButton->SetInteractable(true);
    }
}

void FreeBattlePlayer::SetIsJoinable(bool joinable) {
    if (_joinButton != nullptr) _joinButton->SetInteractable(joinable);
    if (_joinButtonText2 != nullptr) _joinButtonText2->GetGameObject().SetActive(joinable);
    if (_arrowGO != nullptr) _arrowGO->SetActive(joinable);
}

FreeBattlePlayer& FreeBattlePlayer::Build(eng::Engine& engine, eng::Transform& parent, const std::string& name) {
    auto& root = engine.CreateGameObject(name, &parent);
    root.AddComponent<eng::RectTransform>();
    auto& view = root.AddComponent<FreeBattlePlayer>();
    auto child = [&](const char* childName, eng::Transform& under) -> eng::GameObject& {
        auto& object = engine.CreateGameObject(childName, &under);
        object.AddComponent<eng::RectTransform>();
        return object;
    };
    auto& join = child("Join", root.GetTransform());
    view._joinButton = &join.AddComponent<eng::Button>();
    view._joinButtonText = &child("JoinText", join.GetTransform()).AddComponent<eng::Text>();
    view._joinButtonText2 = &child("JoinText2", join.GetTransform()).AddComponent<eng::Text>();
    view._arrowGO = &child("Arrow", root.GetTransform());
    view._playerGO = &child("Player", root.GetTransform());
    view._playerNameText = &child("Name", view._playerGO->GetTransform()).AddComponent<eng::Text>();
    view._playerOrbText = &child("Orb", view._playerGO->GetTransform()).AddComponent<eng::Text>();
    view._guildNameText = &child("GuildName", view._playerGO->GetTransform()).AddComponent<eng::Text>();
    view._guildIconImage = &child("GuildIcon", view._playerGO->GetTransform()).AddComponent<eng::Image>();
    view._playerGO->SetActive(false);
    return view;
}

}  // namespace Modules::Matching
