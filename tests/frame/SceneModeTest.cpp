/*
 * Checks how a scene mode rewrites object layers and camera culling masks between the layer
 * families Active, PrevActive and Inactive, and how a running screen takes up such a mode. The
 * first fixture boots an empty root scene and calls the static functions of SceneController on
 * hand-made trees, so no screen change is involved. The second fixture goes through the full
 * screen flow of ScreenTest: a change gives the new screen its mode, and trees handed over later
 * get the layers of that mode. The last test records the header and footer callbacks, whose order
 * is part of what is compared.
 */
#include "ScreenFixture.h"

namespace FrameTesting {
namespace {

using Modules::SceneMode;

class SceneModeTest : public ScreenTest {
protected:
    // The root scene registered here is empty, so the layers are defined and resolved by hand, in
    // that order, before the boot.
    void SetUp() override {
        Modules::DefineFrameLayers(engine);
        SceneController::ResolveLayers(engine);
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
    }
    int L(const char* name) const { return engine.NameToLayer(name); }
    // Builds a culling mask with one bit for each named layer: names on layers 8 and 10 would give
    // 0x500. Each name must resolve to an index from 0 to 31, since the shift is done on a 32-bit
    // value.
    std::uint32_t M(std::initializer_list<const char*> names) const {
        std::uint32_t m = 0;
        for (const char* n : names) {
            m |= 1u << L(n);
        }
        return m;
    }
};

TEST_F(SceneModeTest, EachModeMovesObjectsBetweenTheLayerFamiliesOfTheSameIndex) {
    struct Case {
        SceneMode mode;
        const char* from;
        const char* to;
    };
    // The digit is kept while the family changes. Front, FrontWithNoPrev and Undefined all lead to
    // Active, an object already in the wanted family stays there, and Default belongs to no family
    // and must not move.
    const Case cases[] = {
        {SceneMode::Prev, "Active0", "PrevActive0"},       {SceneMode::Prev, "Inactive1", "PrevActive1"},
        {SceneMode::Prev, "PrevActive2", "PrevActive2"},   {SceneMode::Hide, "Active1", "Inactive1"},
        {SceneMode::Hide, "PrevActive2", "Inactive2"},     {SceneMode::Hide, "Inactive0", "Inactive0"},
        {SceneMode::FrontWithNoPrev, "Inactive0", "Active0"}, {SceneMode::Front, "PrevActive1", "Active1"},
        {SceneMode::Undefined, "Inactive2", "Active2"},    {SceneMode::Front, "Default", "Default"},
        {SceneMode::Hide, "Default", "Default"},
    };
    for (const Case& c : cases) {
        eng::GameObject& root = engine.CreateGameObject("Root");
        eng::GameObject& child = engine.CreateGameObject("Child", &root.GetTransform());
        root.SetLayer(L(c.from));
        // The child gets the start layer by itself, so its check proves that the mode goes down
        // the tree and does not stop at the root.
        child.SetLayer(L(c.from));
        SceneController::SetupSceneMode({&root}, nullptr, c.mode);
        EXPECT_EQ(root.Layer(), L(c.to)) << c.from << " mode " << static_cast<int>(c.mode);
        EXPECT_EQ(child.Layer(), L(c.to)) << c.from << " mode " << static_cast<int>(c.mode);
    }
}

TEST_F(SceneModeTest, HideRewritesACameraCullingActive0AndActive2AndDisablesIt) {
    eng::GameObject& root = engine.CreateGameObject("Screen");
    auto& camera = root.AddComponent<eng::Camera>();
    // A bit outside the families (here 1 << 3 = 8), which must survive each rewrite of the mask.
    const std::uint32_t other = 1u << 3;
    camera.SetCullingMask(M({"Active0", "Active2"}) | other);
    // The list is taken once and used for all three modes, so the camera is still reached after
    // Hide has disabled it.
    auto cameras = SceneController::GetSceneCamera({&root});
    ASSERT_EQ(cameras.size(), 1u);
    SceneController::SetupSceneMode({&root}, &cameras, SceneMode::Hide);
    EXPECT_EQ(camera.CullingMask(), M({"Inactive0", "Inactive2"}) | other);
    EXPECT_FALSE(camera.Enabled());
    // Starts from the Inactive bits that Hide left behind: the mask is mapped from whichever
    // family it holds now, with no return to Active first. Prev also has to enable the camera
    // again.
    SceneController::SetupSceneMode({&root}, &cameras, SceneMode::Prev);
    EXPECT_EQ(camera.CullingMask(), M({"PrevActive0", "PrevActive2"}) | other);
    EXPECT_TRUE(camera.Enabled());
    SceneController::SetupSceneMode({&root}, &cameras, SceneMode::FrontWithNoPrev);
    EXPECT_EQ(camera.CullingMask(), M({"Active0", "Active2"}) | other);
}

TEST_F(SceneModeTest, CameraListHoldsOnlyActiveCamerasInTreeOrder) {
    eng::GameObject& a = engine.CreateGameObject("A");
    auto& first = a.AddComponent<eng::Camera>();
    eng::GameObject& off = engine.CreateGameObject("Off", &a.GetTransform());
    off.AddComponent<eng::Camera>();
    // This camera lies between the other two in tree order, so a list that ignored the active
    // state would have three entries with this one at index 1.
    off.SetActive(false);
    eng::GameObject& b = engine.CreateGameObject("B");
    auto& second = engine.CreateGameObject("Cam", &b.GetTransform()).AddComponent<eng::Camera>();
    auto cameras = SceneController::GetSceneCamera({&a, &b});
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0].Get(), &first);
    EXPECT_EQ(cameras[1].Get(), &second);
}

// Has no set-up of its own, because one test boots straight to the top screen while the other must
// install its callbacks before the boot.
class SceneModeChangeTest : public ScreenTest {};

TEST_F(SceneModeChangeTest, ANewScreenTakesFrontWithNoPrevAndNewTreesFollowItsMode) {
    BootToTop();
    const int age = Controller().SceneAge();
    HomeScene::Go(0);
    RunUntilIdle();
    auto* home = HomeScene::Instance();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->Mode(), SceneMode::FrontWithNoPrev);
    EXPECT_EQ(Controller().SceneAge(), age + 1);
    ASSERT_EQ(home->ActiveCameraList().size(), 1u);
    // Called on the screen itself, without a change, so that the stored mode is Hide when the late
    // object arrives below.
    home->SetupSceneMode(SceneMode::Hide);
    EXPECT_EQ(home->GetGameObject().Layer(), engine.NameToLayer("Inactive0"));
    EXPECT_FALSE(home->ActiveCameraList()[0]->Enabled());
    // Stands for a tree created after the mode was set. It starts on Active0, and SetupLayer must
    // move it by the mode the screen holds now, giving Inactive0.
    eng::GameObject& late = engine.CreateGameObject("PlayerInfo");
    late.SetLayer(engine.NameToLayer("Active0"));
    home->SetupLayer(late);
    EXPECT_EQ(late.Layer(), engine.NameToLayer("Inactive0"));
}

TEST_F(SceneModeChangeTest, HeaderAndFooterFollowTheScreenOrTheDummyName) {
    std::vector<std::string> calls;
    auto& s = Modules::FrameServices::Current();
    // Each callback writes one letter for its part and a sign for shown or hidden, so a whole
    // set-up can be compared as one ordered list.
    s.HeaderLeft = [&](bool v) { calls.push_back(std::string("L") + (v ? "+" : "-")); };
    s.HeaderRight = [&](bool v) { calls.push_back(std::string("R") + (v ? "+" : "-")); };
    s.Footer = [&](bool v) { calls.push_back(std::string("F") + (v ? "+" : "-")); };
    s.HeaderRightInputEnabled = [&](bool v) { calls.push_back(std::string("I") + (v ? "+" : "-")); };
    RegisterScenes();
    engine.Boot();
    SceneController::Instance()->SetupHeaderFooter();  // no current screen: "Dummy"
    EXPECT_EQ(calls, (std::vector<std::string>{"I+", "L-", "R-", "F-"}));
    // Lets the first screen change run, then drops what it recorded, so the next list holds only
    // the calls made by the change to Home.
    Frames(2);
    calls.clear();
    HomeScene::Go(0);  // the leave half hides nothing the home screen needs
    RunUntilIdle();
    EXPECT_EQ(calls, (std::vector<std::string>{"L+", "R+", "F+"}));
    calls.clear();
    // The direct call also reports the input switch "I+" first, which the screen change above did
    // not.
    Controller().SetupHeaderFooter();
    EXPECT_EQ(calls, (std::vector<std::string>{"I+", "L+", "R+", "F+"}));
    calls.clear();
    BattleMainScene::Go();
    RunUntilIdle();
    EXPECT_EQ(calls, (std::vector<std::string>{"L-", "R-", "F-"}));
}

}  // namespace
}  // namespace FrameTesting
