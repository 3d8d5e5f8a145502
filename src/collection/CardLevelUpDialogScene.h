#pragma once
// The card level-up popup: opened with the card id right after the level rose, it shows the old and
// new level, the card's name and type, one row per battle value that changed and the card's model
// idling, over a looping level-up sound with the music lowered. Closing sends the level's
// experience flying into the header and moves the tutorial's level-up step on.

#include "collection/CardDetailRules.h"
#include "frame/PopupBase.h"
#include "frame/menu/OwnConnection.h"
#include "platform/audio/AudioBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"
#include "unit_models/UnitAnimator.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Modules::Collection {

namespace eng = Platform::Engine;

class LevelUpParameterObject : public eng::Cloneable<LevelUpParameterObject> {
public:
    eng::ObjectRef<eng::Text> TitleText;
    eng::ObjectRef<eng::Text> BeforeStatusText;
    eng::ObjectRef<eng::Text> AfterStatusText;
    eng::ObjectRef<eng::Image> ParameterIconImage;  // optional

    void SetUI(const std::string& title, float before, float after, std::shared_ptr<eng::Sprite> icon);
    void RemapReferences(const eng::ReferenceMap& map) override;
};

class CardLevelUpDialogScene : public eng::Cloneable<CardLevelUpDialogScene, Popup1Arg<CardLevelUpDialogScene, std::int32_t>> {
public:
    static constexpr std::string_view TypeName = "CardLevelUpDialogScene";
    static constexpr std::string_view LevelUpLoopSound = "Se_UICharacter_LevelUpLoop";
    static constexpr std::int32_t TutorialCardId = 18;

    eng::ObjectRef<eng::Text> LevelBeforText;
    eng::ObjectRef<eng::Text> LevelAfterText;
    eng::ObjectRef<eng::Text> CardNameText;
    eng::ObjectRef<eng::Text> CardTypeText;
    std::vector<eng::ObjectRef<LevelUpParameterObject>> ParameterObjects;  // each row's parent is shown or hidden
    eng::ObjectRef<eng::GameObject> ModelControl;
    eng::ObjectRef<eng::Button> CloseButton;
    Common::CardSetting CardSetting;
    // The animation sound parameter's play-count limit: rows filled + 1.
    std::int32_t LimitTime = 0;

    void PopupSetup(std::int32_t cardId) override;
    void PopupTerminate() override;
    void SetupSceneMode(SceneMode mode, float bgAlpha) override;
    void OnClickBackground() override {}
    void SetUI();
    void CloseButtonOnClick();

    std::int32_t CardId() const { return _cardId; }
    std::size_t FilledRows() const { return _filled; }
    const std::vector<eng::ObjectRef<eng::GameObject>>& Models() const { return _Models; }

    static void Register(eng::Engine& engine);

    CardLevelUpDialogScene() = default;
    CardLevelUpDialogScene(const CardLevelUpDialogScene& o) = default;
    void RemapReferences(const eng::ReferenceMap& map) override;

protected:
    void Awake() override;

private:
    void CreateModels();

    std::int32_t _cardId = 0;
    const BattleCore::CardDef* _BeforeCardDef = nullptr;
    const BattleCore::CardDef* _AfterCardDef = nullptr;
    std::vector<eng::ObjectRef<eng::GameObject>> _Models;
    std::optional<Platform::Audio::SoundHandle> _audioObjectLevelUpLoop;
    std::size_t _filled = 0;
    bool _closed = false;
    OwnConnection _close;
};

}  // namespace Modules::Collection
