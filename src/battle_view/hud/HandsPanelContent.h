#pragma once
// The content of the battle screen's hand panels, built in code: the local player's four card
// slots and next card along the foot of the screen, and for four players (and replays) the
// others' read-only hands and next cards; for four players the others' energy gauges too. Layouts
// are fractions of the screen.

#include "platform/engine/Engine.h"
#include "platform/engine/Geometry.h"

#include <memory>

namespace Modules::BattleView {

class HandsPanel;
class IHandCardDragInput;

enum class HandsPanelKind : int { Single = 0, Tag = 1, ReplaySingle = 2, ReplayTag = 3 };

struct HandsPanelLayout {
    // The local slots' row, as fractions of the panel: from the left, the slot width and the gap.
    float SlotsLeft = 0.16f;
    float SlotWidth = 0.16f;
    float SlotGap = 0.02f;
    float RowBottom = 0.01f;
    float RowTop = 0.21f;
    // The hand's own rectangle (the panel's "HandsPanel" child, which the tutorial frames): the
    // foot of the screen up to this fraction, holding the local slots and next card.
    float FootTop = 0.22f;
    // A dragged card has shrunk to nothing this many slot heights above its home.
    float ScaleOutSlotHeights = 2.5f;
};

// The retire button's rectangle in fractions of the screen: the right edge's free band between the
// clock above and the emote button below, clear of the four-player panel's next cards. A replay's
// panel carries its own button there, since the screen shows its retire button in no replay.
// The others' read-only rows of a four-player battle, in shares of the screen: the enemies' in the
// band above the field, one right of the name plates and left of the point meter, one right of
// the meter; the partner's above the own energy gauge, right of the own towers. Each row's next
// card follows it.
struct OthersRowLayout {
    static constexpr float CardWidth = 0.054f;
    static constexpr float CardGap = 0.005f;
    static constexpr float Height = 0.09f;
    static constexpr float NextWidth = 0.028f;
    static constexpr float EnemyBottom = 0.89f;
    static constexpr float LeftEnemyLeft = 0.122f;
    static constexpr float RightEnemyLeft = 0.62f;
    static constexpr float PartnerLeft = 0.23f;
    static constexpr float PartnerBottom = 0.27f;
    static constexpr float NextLeft(float rowLeft) { return rowLeft + 4 * CardWidth + 4 * CardGap; }
};

struct RetireButtonLayout {
    static constexpr Platform::Engine::Vector2 Min{0.925f, 0.66f};
    static constexpr Platform::Engine::Vector2 Max{0.99f, 0.78f};
    static constexpr Platform::Engine::Color Colour{0.55f, 0.2f, 0.2f, 0.9f};
    // The caption's height as a share of the screen's.
    static constexpr float CaptionShare = 0.03f;
};

// Gives a retire button its caption, a centred text filling it that takes no touch; the screen
// writes the text when it sets up.
void AddButtonCaption(Platform::Engine::Engine& engine, Platform::Engine::GameObject& button);

// Builds the panel's content: the local hand under `panel`'s child "HandsPanel" (or the panel's
// object when it has none), the others' hands beside it, and gathers its battle objects, the hand
// container first. The local slots hand their drags to `dragInput` (none: a drag starts nothing).
void BuildHandsPanelContent(Platform::Engine::Engine& engine, HandsPanel& panel, HandsPanelKind kind,
                            std::shared_ptr<IHandCardDragInput> dragInput, const HandsPanelLayout& layout = {});
// Hands the local slots' drags of a built panel to `dragInput` (for input made after the panels).
void SetHandsPanelDragInput(HandsPanel& panel, std::shared_ptr<IHandCardDragInput> dragInput);

}  // namespace Modules::BattleView
