// A battle the main job starts from the screens, on the built-in data: its field is seen through
// the program's root content, its towers and units have their views, and every model kind the
// built-in bundles name is known.

#include "app/Cli.h"
#include "app/ClientStartup.h"
#include "app/MainJob.h"
#include "assets/AssetsUtility.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/control/BattleManager.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/units/UnitKindViews.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <typeinfo>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace eng = Platform::Engine;
namespace view = Modules::BattleView;
using namespace Zorvane::App;
using Modules::BattleCore::BattleManager;

// The active components of type T in the loaded scene of that name.
template <class T>
std::vector<T*> ActiveIn(eng::Engine& engine, std::string_view sceneName) {
    std::vector<T*> found;
    const std::function<void(eng::Transform&)> walk = [&](eng::Transform& t) {
        if (!t.GetGameObject().ActiveInHierarchy()) return;
        if (T* c = t.GetGameObject().GetComponent<T>()) found.push_back(c);
        for (std::size_t i = 0; i < t.ChildCount(); ++i) walk(t.GetChild(i));
    };
    if (eng::Scene* scene = engine.GetSceneByName(sceneName)) {
        for (eng::GameObject* root : scene->GetRootGameObjects()) walk(root->GetTransform());
    }
    return found;
}

// The stage's ground colour as its material paints it.
std::optional<eng::Color> GroundColour(eng::Engine& engine) {
    eng::GameObject* field = engine.Find("BattleScene/Field");
    if (field == nullptr) return std::nullopt;
    for (std::size_t i = 0; i < field->GetTransform().ChildCount(); ++i) {
        eng::Transform& child = field->GetTransform().GetChild(i);
        if (child.GetGameObject().Name().rfind("stage_", 0) != 0) continue;
        eng::Transform* ground = child.Find("Ground");
        auto* renderer = ground != nullptr ? ground->GetGameObject().GetComponent<eng::Renderer>() : nullptr;
        if (renderer != nullptr && renderer->SharedMaterial()) return renderer->SharedMaterial()->GetColor(eng::Material::ColorId);
    }
    return std::nullopt;
}

bool Near(eng::Color32 p, eng::Color c) {
    const auto channel = [](std::uint8_t v, float f) { return std::abs(static_cast<float>(v) - f * 255) <= 12; };
    return channel(p.r, c.r) && channel(p.g, c.g) && channel(p.b, c.b);
}

TEST(MainJobBattleScreen, TheFirstTutorialBattleShowsItsFieldTowersAndAPlayedUnitWithEveryModelKindKnown) {
    const fs::path dir = fs::temp_directory_path() / ("zv_mainjob_battle_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path saved = Modules::AssetsUtility::BuiltinDataFolder();
    Modules::AssetsUtility::SetBuiltinDataFolder(fs::path(ZV_PROGRAM_DATA) / "masterdata");
    {
        StartupOptions startup;
        startup.PreferencesFile = dir / "prefs.json";
        ClientStartup start(startup);
        Modules::PlayerPrefs::SetTutorialState(4096);
    }
    constexpr int Width = 1334, Height = 750;
    // Frames of the battle's play before the card, and after it for the unit to arrive.
    constexpr int CardAt = 120, LookAt = 420;
    // Only the last frame's pixels are read: of the others one in DrawEvery is drawn, so each
    // screen on the way is still painted at the window's size, at a fraction of the cost.
    constexpr int DrawEvery = 30;
    std::vector<std::string> warnings;
    int frames = 0, playFrames = 0;
    std::size_t forts = 0, kings = 0, plainUnits = 0;
    int groundPixels = -1;
    std::int32_t requested = -1;
    MainJobOptions options;
    options.DataDir = dir;
    options.TimeoutSeconds = 20;
    options.EachFrame = [&](eng::Engine& engine, Modules::Common::ManualClock&, bool arrived) {
        if (frames++ == 0) {
            // The window's size, so that the frame is laid out as a person sees it.
            engine.GetDevice().SetScreenSize(Width, Height);
            engine.GetLog().SetSink([&](eng::LogType type, std::string_view message) {
                if (type != eng::LogType::Info) warnings.emplace_back(message);
            });
        }
        BattleManager* battle = BattleManager::Instance();
        const bool playing = arrived && battle != nullptr && battle->IsPlay();
        engine.Extension<eng::SoftwareRenderer>().SetDrawsFrames(frames % DrawEvery == 0 ||
                                                                 (playing && playFrames + 1 >= LookAt - 1));
        if (!arrived) return true;
        if (!playing) return frames < 60 * 30;
        ++playFrames;
        if (playFrames == CardAt) {
            // The first unit card of the hand, in the own half.
            const std::int32_t me = battle->MyPlayerIndex();
            const auto& hand = battle->GetBackEnd()->Player(static_cast<std::size_t>(me)).Hand;
            for (const auto* card : hand.Cards) {
                if (card != nullptr && card->Type != Zorvane::JsonSchema::CardType::Spell) {
                    requested = battle->Controller().RequestUseCard(me, card->CardId, battle->MyTeamId() == 0 ? 20 : 71, 19, false);
                    break;
                }
            }
        }
        if (playFrames < LookAt) return true;
        forts = ActiveIn<view::FortBehaviour>(engine, "Battle").size();
        kings = ActiveIn<view::KingBehaviour>(engine, "Battle").size();
        for (auto* unit : ActiveIn<view::UnitBehaviourBase>(engine, "Battle")) {
            plainUnits += typeid(*unit) == typeid(view::UnitBehaviour) ? 1 : 0;
        }
        if (const auto ground = GroundColour(engine)) {
            eng::Texture2D pixels(Width, Height);
            engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(pixels, {0, 0, float(Width), float(Height)}, 0, 0);
            groundPixels = 0;
            for (const auto& p : pixels.Pixels()) groundPixels += Near(p, *ground) ? 1 : 0;
        }
        return false;
    };
    std::ostringstream out, err;
    const int code = RunMainJob(options, out, err);
    Modules::AssetsUtility::SetBuiltinDataFolder(saved);
    fs::remove_all(dir);
    ASSERT_EQ(code, ExitOk) << err.str();
    ASSERT_EQ(playFrames, LookAt) << out.str() << err.str();
    EXPECT_EQ(forts, 4u);
    EXPECT_EQ(kings, 2u);
    EXPECT_GE(requested, 0) << "a unit card was in the hand";
    EXPECT_GE(plainUnits, 1u) << "the played card's unit has its view";
    // The field camera's picture reaches the screen: the stage's ground shows around the paint.
    EXPECT_GT(groundPixels, Width * Height / 20);
    for (const std::string& warning : warnings) {
        EXPECT_EQ(warning.find("is not registered"), std::string::npos) << warning;
    }
}

}  // namespace
