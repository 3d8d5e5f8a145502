// The title screen's content as a person sees it, painted on the window layer's software surface (no
// display needed): the name and the loading bar in the local debug mode, the start button without an
// account, and the button's tap through the engine's pointer delivery.

#include "TitleFixture.h"
#include "frame/RootScene.h"
#include "frame/SceneController.h"
#include "frame/menu/MenuServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "platform/window/SdlPictureBackend.h"
#include "title/TopSceneComponent.h"

#include <filesystem>
#include <set>

namespace {

namespace eng = Platform::Engine;
namespace fs = std::filesystem;
using namespace Modules;
using Title::TopSceneComponent;

constexpr int Width = 1334;
constexpr int Height = 750;

class TopScenePicture : public ::testing::Test {
protected:
    void SetUp() override {
        Utilities::ResetState();
        PlayerPrefs::Attach(store, clock, prefsHost);
        PlayerPrefs::SetupSystem();
        Utilities::SetApplicationVersion("2.5.1");
        PlayerDataManager::Init();
        MenuServices::Current().Text = [](std::string_view key) {
            if (key == "Common_Title") return std::string("Zorvane");
            if (key == "Common_StartTitle") return std::string("Tap to Start");
            return "text of " + std::string(key);
        };
        auto made = std::make_unique<Platform::Window::SdlPictureBackend>();
        backend = made.get();
        engine = std::make_unique<eng::Engine>(clock, std::move(made));
        engine->GetDevice().SetScreenSize(Width, Height);
        TopSceneComponent::Services() = {};
        auto& s = TopSceneComponent::Services();
        // Steps that stay under way, half done: the bar waits on them.
        s.StartBundleCopy = [this]() -> std::unique_ptr<Title::IBundleCopyRun> {
            copy->Progress = 0.5f;
            return std::make_unique<TitleTest::FakeCopy>(copy);
        };
        s.StartResourceDownload = [this]() -> std::unique_ptr<Title::IResourceDownloadRun> {
            download->Total = 100;
            download->Current = 40;
            return std::make_unique<TitleTest::FakeDownload>(download);
        };
        s.ShowStartButton = [this](bool shown) { startShown.push_back(shown); };
        Modules::RegisterRootScene(*engine, {});
        TopSceneComponent::Register(*engine);
    }
    void TearDown() override {
        engine.reset();
        TopSceneComponent::Services() = {};
        MenuServices::Reset();
        PlayerDataManager::Kill();
        PlayerPrefs::Detach();
        Utilities::ResetState();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(Modules::Common::TimeSpan::FromSeconds(1.0 / 60));
            engine->Step(1.0f / 60);
        }
    }
    TopSceneComponent& Top() {
        TopSceneComponent* top = TopSceneComponent::Instance();
        if (top == nullptr) throw std::runtime_error("no title screen");
        return *top;
    }
    eng::Texture2D Picture() {
        eng::Texture2D picture(Width, Height);
        engine->Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, Width, Height}, 0, 0);
        return picture;
    }
    // The screen rectangle of an object: lower-left and upper-right corners in pixels.
    std::pair<eng::Vector2, eng::Vector2> ScreenRect(const eng::GameObject& object) {
        const auto* rect = object.GetComponent<eng::RectTransform>();
        const auto corners = rect->GetWorldCorners();
        const eng::Camera* camera = Top().GetGameObject().GetComponentInChildren<eng::Camera>();
        return {eng::WorldToScreenPoint(camera, corners[0]), eng::WorldToScreenPoint(camera, corners[2])};
    }
    // Pixels of the rectangle within `tolerance` (per channel, 0..255) of the colour.
    static int CountNear(const eng::Texture2D& picture, std::pair<eng::Vector2, eng::Vector2> r, eng::Color colour,
                         int tolerance) {
        const eng::Color32 want = eng::Color32::From(colour);
        int count = 0;
        for (int y = static_cast<int>(r.first.y); y < static_cast<int>(r.second.y); ++y) {
            for (int x = static_cast<int>(r.first.x); x < static_cast<int>(r.second.x); ++x) {
                const eng::Color32 c = picture.GetPixel(std::clamp(x, 0, Width - 1), std::clamp(y, 0, Height - 1));
                count += std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
                         std::abs(c.b - want.b) <= tolerance;
            }
        }
        return count;
    }
    static std::size_t Colours(const eng::Texture2D& picture) {
        std::set<std::uint32_t> seen;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                const eng::Color32 c = picture.GetPixel(x, y);
                seen.insert(static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b);
            }
        }
        return seen.size();
    }
    void Save(const std::string& name) {
        const fs::path file = fs::temp_directory_path() / name;
        std::string error;
        EXPECT_TRUE(backend->SaveScreenshot(file.string(), &error)) << error;
        std::cout << "picture: " << file.string() << "\n";
    }

    Modules::Common::ManualClock clock{TitleTest::kStart};
    Platform::PrefStore::MemoryPrefStore store;
    WebApiPrefsHost prefsHost;
    std::unique_ptr<eng::Engine> engine;
    Platform::Window::SdlPictureBackend* backend = nullptr;
    std::shared_ptr<TitleTest::FakeRun> copy = std::make_shared<TitleTest::FakeRun>();
    std::shared_ptr<TitleTest::FakeRun> download = std::make_shared<TitleTest::FakeRun>();
    std::vector<bool> startShown;
};

TEST_F(TopScenePicture, TheFirstFrameShowsTheNameAndTheLoadingBarWithItsPercentageStepAndVersion) {
    PlayerPrefs::SetLocalDebugMode(true);
    engine->Boot();
    Frames(1);
    Save("zv_title_first.png");
    // The first drawn frame already holds the content, the backdrop under it.
    ASSERT_EQ(backend->FramesRendered(), 1);
    ASSERT_NE(engine->Find("TopRoot"), nullptr);
    {
        const eng::Texture2D first = Picture();
        const eng::GameObject* name = engine->Find("TopRoot/Canvas/GameName");
        ASSERT_NE(name, nullptr);
        EXPECT_GT(CountNear(first, ScreenRect(*name), Title::TopSceneLayout{}.NameColor, 24), 2000);
        EXPECT_GE(Colours(first), 64u);
    }
    // The real parts move after the bar shows: their share fills from there.
    Frames(30);
    copy->Progress = 0.9f;
    download->Current = 80;
    Frames(60);
    TopSceneComponent& top = Top();
    ASSERT_TRUE(top.Logic()->ProgressShown());
    ASSERT_TRUE(top.LoadingObjects->ActiveInHierarchy());
    EXPECT_FALSE(top.StartButton->ActiveInHierarchy());
    // The view shows what the machine computed: fill, percentage, the part it waits for, the version.
    EXPECT_FLOAT_EQ(top.WaitingProgress->FillAmount(), top.Logic()->BarValue());
    EXPECT_GT(top.WaitingProgress->FillAmount(), 0.1f);
    EXPECT_EQ(top.WaitingProgressText->GetText(), top.Logic()->BarText());
    EXPECT_EQ(top.StepText->GetText(), "text of Title_StepAssets");
    EXPECT_EQ(top.DescriptionText->GetText(), "Ver:2.5.1\n");

    const eng::Texture2D picture = Picture();
    Save("zv_title_loading.png");
    EXPECT_GE(Colours(picture), 64u);
    const auto bar = ScreenRect(top.WaitingProgress->GetGameObject());
    // The filled part starts in the bar's first colour; beyond the fill the bar's back shows.
    const float filledTo = bar.first.x + (bar.second.x - bar.first.x) * top.WaitingProgress->FillAmount();
    EXPECT_GT(CountNear(picture, {bar.first, {bar.first.x + 20, bar.second.y}}, Title::TopSceneLayout{}.BarFrom, 24), 200);
    EXPECT_GT(CountNear(picture, {{filledTo + 10, bar.first.y}, bar.second}, Title::TopSceneLayout{}.BarBack, 8), 1000);

    // Completing the real parts moves the step text on.
    copy->Done = true;
    Frames(2);
    EXPECT_EQ(top.StepText->GetText(), "text of Title_StepDownload");
}

TEST_F(TopScenePicture, WithoutAnAccountTheStartButtonShowsAndItsTapThroughThePointerStartsTheConnection) {
    PlayerPrefs::SetLocalDebugMode(false);
    engine->Boot();
    Frames(3);
    TopSceneComponent& top = Top();
    ASSERT_EQ(top.Logic()->CurrentState(), Title::TopScene::State::WaitForStartButton);
    ASSERT_TRUE(top.StartButton->ActiveInHierarchy());
    EXPECT_FALSE(top.LoadingObjects->ActiveInHierarchy());
    // The hook of the program still hears the change after the view took it.
    EXPECT_EQ(startShown, (std::vector<bool>{false, true}));
    const eng::Texture2D picture = Picture();
    Save("zv_title_start.png");
    EXPECT_GT(CountNear(picture, ScreenRect(*top.StartButton), Title::TopSceneLayout{}.ButtonColor, 8), 20000);
    EXPECT_GE(Colours(picture), 64u);

    // A tap on the button, as the pointer delivers it: the connection starts (the game service's id
    // is not known yet, so the bar shows and the button goes).
    const eng::Vector2 centre = eng::ScreenCenterOf(*top.StartButton->GetComponent<eng::RectTransform>());
    const eng::GameObject* hit = engine->Extension<eng::EventSystem>().Raycast(centre);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == top.StartButton || hit->GetTransform().Parent() == &top.StartButton->GetTransform());
    eng::PointerDriver(*engine).TapAt(centre);
    Frames(1);
    EXPECT_EQ(top.Logic()->CurrentState(), Title::TopScene::State::SetupConnection);
    EXPECT_FALSE(top.StartButton->ActiveInHierarchy());
    EXPECT_TRUE(top.LoadingObjects->ActiveInHierarchy());
}

}  // namespace
