// Home after a battle as the window backend paints it on its software surface, checked on the
// pixels read back: the four slots' faces, both chests and the player's name.

#include "home/HomeFixture.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/window/SdlPictureBackend.h"

namespace HomeTesting {
namespace {

namespace win = Platform::Window;

constexpr int Width = 1280;
constexpr int Height = 720;

std::unique_ptr<eng::IRenderBackend> MakePictureBackend(win::SdlPictureBackend*& out) {
    auto backend = std::make_unique<win::SdlPictureBackend>();
    out = backend.get();
    return backend;
}

// Within 3/255 per channel: the rounding of a sprite times its colour.
::testing::AssertionResult Near(eng::Color32 got, eng::Color want) {
    const eng::Color32 w = eng::Color32::From(want);
    auto off = [](std::uint8_t a, std::uint8_t b) { return std::abs(static_cast<int>(a) - static_cast<int>(b)) > 3; };
    if (off(got.r, w.r) || off(got.g, w.g) || off(got.b, w.b)) {
        return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), want ("
                                             << int(w.r) << ", " << int(w.g) << ", " << int(w.b) << ")";
    }
    return ::testing::AssertionSuccess();
}

const eng::Color Panel{0.16f, 0.2f, 0.3f, 1};
const eng::Color Wood{0.55f, 0.35f, 0.15f, 1};
const eng::Color Silver{0.75f, 0.75f, 0.8f, 1};

// The read-back starts at the bottom row; the layout is told from the top.
eng::Color32 At(const eng::Texture2D& screen, int x, int yFromTop) { return screen.GetPixel(x, Height - 1 - yFromTop); }

class HomePicture : public HomeTest {
protected:
    HomePicture() : HomeTest(MakePictureBackend(backend)) {
        screenWidth = Width;
        screenHeight = Height;
    }
    eng::Texture2D Screen() {
        eng::Texture2D picture(Width, Height);
        engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, Width, Height}, 0, 0);
        return picture;
    }
    // Made before the fixture's members, so kept outside them.
    static inline win::SdlPictureBackend* backend = nullptr;
};

TEST_F(HomePicture, HomeAfterABattleShowsTheSlotsFacesBothChestsAndTheName) {
    Store().ChestSlots = {Slot(1), Slot(2, 102, kNow.AddHours(2).ToString(), 2), Slot(3, 101, kNow.AddSeconds(-1).ToString()),
                          Slot(4, std::nullopt)};
    Store().Player.LastTimeOpenBonusChest = kNow.AddHours(-5).ToString();
    Store().Player.BattleChestOpenDatetime = kNow.AddDays(-1).ToString();
    Store().Player.BattlePoint = 600;
    BattleReward reward;
    reward.ChestId = 101;
    reward.ChestSlotNo = 1;
    reward.BattlePoint = 20;
    OpenHome(reward);
    Settle();
    Frames(20, 1.0f / 30);
    const std::string path = std::string(ZV_BINARY_DIR) + "/home_after_battle.png";
    std::string error;
    EXPECT_TRUE(backend->SaveScreenshot(path, &error)) << error;

    const eng::Texture2D screen = Screen();
    // Slot 1 locked: the 90-pixel book; slot 2 unlocking: its own chest; slot 3 ready: the larger
    // open book; slot 4 empty: the mark alone.
    EXPECT_TRUE(Near(At(screen, 265, 570), Wood));
    EXPECT_TRUE(Near(At(screen, 315, 570), Panel));
    EXPECT_TRUE(Near(At(screen, 515, 570), Silver));
    EXPECT_TRUE(Near(At(screen, 765, 580), Wood));
    EXPECT_TRUE(Near(At(screen, 815, 580), Wood));
    EXPECT_TRUE(Near(At(screen, 1015, 590), {0.35f, 0.4f, 0.5f, 1}));
    EXPECT_TRUE(Near(At(screen, 1015, 560), Panel));
    // One bonus chest, and the collecting gauge.
    EXPECT_TRUE(Near(At(screen, 140, 245), {0.9f, 0.3f, 0.5f, 1}));
    EXPECT_TRUE(Near(At(screen, 140, 455), {0.1f, 0.1f, 0.1f, 1}));
    // The name's letters on the plate.
    int bright = 0;
    for (int y = 40; y < 70; ++y) {
        for (int x = 210; x < 310; ++x) {
            const eng::Color32 c = At(screen, x, y);
            bright += c.r > 200 && c.g > 200 && c.b > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(bright, 50);
}

}  // namespace
}  // namespace HomeTesting
