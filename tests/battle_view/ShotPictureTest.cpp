// A shot and a travelling spell in flight drawn on the window layer's software surface (no
// display): each stand-in colour shows at the screen point of the view's current position.

#include "BattleSceneFixture.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_interface/BattleInterfaceUtilities.h"
#include "battle_view/items/BulletBehaviour.h"
#include "battle_view/scene/PositionConverter.h"
#include "battle_view/items/SpellBehaviourBase.h"
#include "battle_view/units/UnitFactory.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/window/SdlPictureBackend.h"
#include "unit_models/ModelAssets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace BattleViewTest {
namespace {

namespace eng = Platform::Engine;
namespace msg = Modules::BattleInterface::BackEndMessages;
using Modules::BattleView::BulletBehaviour;
using Modules::BattleView::SpellBehaviourBase;

// The device screen, the picture read back and the bounds check all use this size, so a screen
// point can index the picture directly, without scaling.
constexpr int Width = 480;
constexpr int Height = 270;

// Channels run from 0 to 1. HueDistance uses their ratios, so an expected colour need not match
// the pixel's brightness.
struct Rgb {
    float r, g, b;
};
// As shares of their sums these are (0, 0.5, 0.5) and (0.5, 0, 0.5), a hue distance of 1 apart.
// The 0.08 tolerance in the test therefore cannot mix them up.
constexpr Rgb ShotColour{0.0f, 1.0f, 1.0f};
constexpr Rgb SpellColour{1.0f, 0.0f, 1.0f};

// Shading changes brightness, not hue: compare the pixel's colour direction.
float HueDistance(eng::Color32 pixel, Rgb expected) {
    // Dividing by the sum takes brightness out: a half-lit (0, 128, 128) and a full (0, 255, 255)
    // both give (0, 0.5, 0.5), distance 0 from ShotColour. White gives thirds, which lie 2/3 away
    // from it.
    const float sum = static_cast<float>(pixel.r + pixel.g + pixel.b);
    const float esum = expected.r + expected.g + expected.b;
    // Black has no hue and would divide by zero. Two sets of shares can differ by 2 at most, so 3
    // is worse than any real colour and fails the tolerance.
    if (sum <= 0 || esum <= 0) return 3;
    return std::abs(pixel.r / sum - expected.r / esum) + std::abs(pixel.g / sum - expected.g / esum) +
           std::abs(pixel.b / sum - expected.b / esum);
}

// A plain travelling spell: from its start cell to its cell over its travel time.
class TravellingSpell : public eng::Cloneable<TravellingSpell, SpellBehaviourBase> {
public:
    bool SetupSpellState(Modules::BattleView::ICardBehaviour* owner, const msg::CreateSpell& message, bool isReset) override {
        SpellBehaviourBase::SetupSpellState(owner, message, isReset);
        _from = GetLocalPositionFromFieldPosition(message.StartPosition());
        _to = GetLocalPositionFromFieldPosition(message.Position());
        // Update divides by this value, so the message has to carry a duration above zero.
        _duration = Modules::BattleInterface::BattleInterfaceUtilities::TurnToSec(message.Duration());
        // Placed at once, so that a frame drawn before the first Update already shows the spell at
        // its start.
        GetTransform().SetPosition(_from);
        return true;
    }

protected:
    std::string_view ClassName() const override { return "TravellingSpell"; }
    void Update() override {
        // The clamp keeps the fraction below at 1 or less, so the spell stops on its target cell
        // instead of flying past it.
        _elapsed = std::min(_elapsed + GetEngine().GetTime().DeltaTime(), _duration);
        // Computed from the two end points rather than added step by step, so uneven frame times
        // leave no error: half the duration gives the midpoint.
        GetTransform().SetPosition(_from + (_to - _from) * (_elapsed / _duration));
    }

private:
    eng::Vector3 _from, _to;
    float _elapsed = 0;
    float _duration = 1;
};

// Gives the node a mesh and an unlit material of one flat colour, which is what lets the test find
// the object by hue. It returns the same node.
eng::GameObject& ColouredBox(eng::Engine& engine, eng::GameObject& node, Rgb colour) {
    node.AddComponent<eng::MeshFilter>().SetMesh(Modules::UnitModels::MakeStandInMesh("box", {1, 1, 1}));
    auto material = std::make_shared<eng::Material>("Unlit/Color");
    material->SetColor(eng::Material::ColorId, eng::Color{colour.r, colour.g, colour.b, 1});
    node.AddComponent<eng::MeshRenderer>().SetSharedMaterial(std::move(material));
    (void)engine;
    return node;
}

class ShotPicture : public BattleSceneFixture {
protected:
    // The backend factory is set for the whole suite because it has to be in place before the
    // fixture object, and the engine in its base class, is constructed.
    static void SetUpTestSuite() {
        FixtureRenderBackend() = [] { return std::make_unique<Platform::Window::SdlPictureBackend>(); };
    }
    // The factory setting outlives this suite, so it is cleared for the tests that run after it.
    static void TearDownTestSuite() { FixtureRenderBackend() = nullptr; }

    // Set in the constructor, ahead of LoadAndSetup, so the scene is built for this screen size.
    ShotPicture() { engine.GetDevice().SetScreenSize(Width, Height); }
};

// Puts a shot and a spell into a running battle by hand, lets them fly for a while, then projects
// each view's position to the screen and compares the pixel there with the colour of its box.
TEST_F(ShotPicture, AShotAndASpellInFlightShowTheirColoursWhereTheyAre) {
    BattleSetupOptions options;
    options.Seed = 3;
    options.Speed = 1;
    LoadAndSetup(options);
    ASSERT_FALSE(HasFatalFailure());
    // Past the screen's opening.
    Frames(240);
    UnitBehaviourBase* shooter = nullptr;
    UnitBehaviourBase* target = nullptr;
    // One tower of each side serves as shooter and target. If a side had several, the last one
    // visited would be kept.
    screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& view) {
        if (view.UnitName() != "MagicTower") {
            return;
        }
        (view.TeamId() == manager->MyTeamId() ? shooter : target) = &view;
    });
    ASSERT_NE(shooter, nullptr);
    ASSERT_NE(target, nullptr);
    Modules::BattleView::UnitFactory& factory = *screen->unitFactory;

    auto settings = std::make_shared<Modules::UnitModels::UnitVisualSettings>();
    settings->UnitName = "Shooter";
    settings->bulletSettings.SetHeightOffset(0.5f);
    settings->bulletSettings.SetGravity(4);
    eng::GameObject& shotModel = engine.CreateTemplate("Shot");
    ColouredBox(engine, shotModel, ShotColour);
    settings->bulletModelTemplate = &shotModel;
    // The shot is made directly under the factory's item parent, so the test does the set-up
    // itself: shared settings, then the instance, then the state from the message.
    auto& shot = engine.CreateGameObject("ShotView", &factory.itemObjectParent->GetTransform()).AddComponent<BulletBehaviour>();
    shot.SetupCopyable(settings, false);
    shot.SetupInstance(false);
    auto shotMessage = msg::CreateItem::Create(manager->Pools(), 0, 9301, 0, manager->MyTeamId(), shooter->SummonId(),
                                               target->SummonId(), {1, 1}, {1, 1}, "Bullet", "Shooter", 0, 200);
    ASSERT_TRUE(shot.SetupItemState(shooter, shotMessage.get(), false));

    eng::GameObject& spellObject = engine.CreateGameObject("SpellView", &factory.spellObjectParent->GetTransform());
    // The box sits on a child of the spell's object, so it follows the position that
    // TravellingSpell writes to the parent.
    ColouredBox(engine, engine.CreateGameObject("Body", &spellObject.GetTransform()), SpellColour);
    auto& spell = spellObject.AddComponent<TravellingSpell>();
    spell.SetupCopyable(settings, false);
    spell.SetupInstance(false);
    auto spellMessage = msg::CreateSpell::Create(manager->Pools(), 0, 0, -1, 9302, 0, manager->MyTeamId(), "Spell", {6, 28},
                                                 {14, 8}, 200, 200, -1, 0);
    ASSERT_TRUE(spell.SetupSpellState(nullptr, *spellMessage, false));

    // Long enough to leave the start and short enough not to arrive. The two assertions below
    // confirm this for the shot before any pixel is judged.
    Frames(45);
    ASSERT_FALSE(shot.IsHit());
    ASSERT_GT(shot.Elapsed(), 0.5f);
    eng::Texture2D picture(Width, Height);
    // No frame runs between this read and the positions taken below, so the picture and the
    // positions belong to the same moment.
    engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, Width, Height}, 0, 0);
    struct Case {
        const char* Name;
        eng::Vector3 Position;
        Rgb Own;
        Rgb Other;
    };
    for (const Case& c : {Case{"shot", shot.GetTransform().Position(), ShotColour, SpellColour},
                          Case{"spell", spell.GetTransform().Position(), SpellColour, ShotColour}}) {
        const eng::Vector3 s = screen->battleFieldCamera->WorldToScreenPoint(c.Position);
        // Fatal, because a point off the surface has no pixel to compare and GetPixel must not be
        // asked for one.
        ASSERT_TRUE(s.x >= 0 && s.x < Width && s.y >= 0 && s.y < Height) << c.Name;
        const eng::Color32 pixel = picture.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
        SCOPED_TRACE(std::string(c.Name) + " at " + std::to_string(static_cast<int>(s.x)) + "," +
                     std::to_string(static_cast<int>(s.y)) + " pixel " + std::to_string(pixel.r) + "," +
                     std::to_string(pixel.g) + "," + std::to_string(pixel.b));
        EXPECT_LT(HueDistance(pixel, c.Own), 0.08f);
        // Apart from the fixed tolerance, the pixel must be nearer to its own colour than to the
        // other view's, which catches the two being swapped.
        EXPECT_LT(HueDistance(pixel, c.Own), HueDistance(pixel, c.Other));
    }
    // Both are on their way: neither at its start nor at its end.
    const eng::Vector3 shotAt = shot.GetTransform().Position();
    EXPECT_GT((shotAt - shot.StartPosition()).Magnitude(), 1.0f);
    EXPECT_GT((shotAt - shot.TargetPosition()).Magnitude(), 1.0f);
}

}  // namespace
}  // namespace BattleViewTest
