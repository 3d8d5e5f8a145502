// The built dialogs' colours: every text stands out from what it is drawn on by at least 4.5 : 1
// (relative luminance contrast), the error title included.

#include "FrameFixture.h"
#include "frame/CommonDialog.h"
#include "frame/DialogContent.h"
#include "platform/engine/ui/Graphic.h"

#include <cmath>

namespace FrameTesting {
namespace {

using Modules::CommonDialogTemplate;

// Relative luminance of an sRGB colour.
double Luminance(eng::Color c) {
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
double Contrast(eng::Color a, eng::Color b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour of the nearest opaque image at or above `o`: what a text there is drawn on.
const eng::Image* Under(const eng::GameObject& o) {
    for (const eng::Transform* t = &o.GetTransform(); t != nullptr; t = t->Parent()) {
        if (const auto* image = t->GetGameObject().GetComponent<eng::Image>(); image != nullptr && image->GetColor().a >= 1) {
            return image;
        }
    }
    return nullptr;
}

class DialogContentTest : public FrameTest {
protected:
    DialogContentTest() {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
    }
};

TEST_F(DialogContentTest, EveryTextOfTheCommonDialogStandsOutFromItsBackgroundErrorTitleIncluded) {
    CommonDialogTemplate& dialog = Modules::BuildCommonDialogTemplate(engine);
    const auto texts = dialog.GetGameObject().GetComponentsInChildren<eng::Text>(true);
    ASSERT_GE(texts.size(), 5u);
    for (const bool error : {false, true}) {
        if (error) dialog.TitleText->SetColor(CommonDialogTemplate::ErrorTitleColor);
        for (const eng::Text* text : texts) {
            const eng::Image* under = Under(text->GetGameObject());
            ASSERT_NE(under, nullptr) << text->GetGameObject().Name();
            EXPECT_GE(Contrast(text->GetColor(), under->GetColor()), 4.5)
                << text->GetGameObject().Name() << (error ? " (error title)" : "");
        }
    }
}

}  // namespace
}  // namespace FrameTesting
