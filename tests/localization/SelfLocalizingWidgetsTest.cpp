// Self-localizing widgets and the font selector: applied at creation, re-applied after every load
// of the string table (a language change included), and what a widget without its target does.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LocalizationFixture.h"
#include "foundation/Errors.h"
#include "localization/FontSelector.h"
#include "localization/LocalizeImage.h"
#include "localization/LocalizeText.h"

using namespace Zorvane::Common;
using Zorvane::Common::Testing::TableSetup;

namespace {

// Runs text and image localizers against in-memory fakes. A FakeObject hands the widget its target
// and its path; Awake applies the widget once and enters it in the registry held by the
// Localization, and a later Load or SetLanguage applies it again. The string table, the font
// selector and the image widgets share the fixture's one Locale, so a language change made through
// strings also turns the fonts and pictures. What the widgets report through sink collects in log.
struct FakeText : ILocalizedText {
    std::string text = "designed";
    std::string font;
    void SetText(std::string_view t) override { text = t; }
    void SetFont(const std::string& f) override { font = f; }
};

struct FakeImage : ILocalizedImage {
    std::string sprite;
    void SetSprite(const std::string& s) override { sprite = s; }
};

struct FakeObject : ILocalizerHost {
    std::string path = "Home/Canvas/Header/Label";
    // Owned by pointer so that a test can reset a target: FindText or FindImage then returns null,
    // as for an object without that component.
    std::unique_ptr<FakeText> text = std::make_unique<FakeText>();
    std::unique_ptr<FakeImage> image = std::make_unique<FakeImage>();
    std::string NodePath() const override { return path; }
    ILocalizedText* FindText() override { return text.get(); }
    ILocalizedImage* FindImage() override { return image.get(); }
};

class SelfLocalizingWidgets : public ::testing::Test {
protected:
    static LocalizationServices Japanese(TableSetup& s) {
        // The locale is set before the services are handed out, so strings is constructed with
        // "ja" already in place.
        s.Locale->SetLocale("ja");
        return s.Services();
    }

    // Must stay the first member: strings and fonts are initialized from it, and reverse
    // destruction order keeps it alive until both are gone.
    TableSetup setup;
    Localization strings{Japanese(setup)};
    // Optional so that a test can end the selector's life early and create a new one;
    // FontSelector::Instance() follows it.
    std::optional<FontSelector> fonts{std::in_place, *setup.Locale, "Generic", "Japanese"};
    std::vector<std::string> log;
    LogSink sink = [this](std::string_view line) { log.emplace_back(line); };
};

}  // namespace

TEST_F(SelfLocalizingWidgets, ALanguageChangeRefreshesEveryWidgetInactiveOnesIncluded) {
    FakeObject shown, hidden, picture;
    LocalizeText text(shown, "Common_Close", strings, nullptr, sink);
    // The key "null" leaves the text alone, but the font is still applied.
    LocalizeText keep(hidden, "null", strings, nullptr, sink);
    LocalizeImage image(picture, "ignored", *setup.Locale, "flag_en", "flag_ja", nullptr, sink);
    // The list type is spelled out because three different pointer types would not deduce to one.
    for (ComponentLocalizerBase* widget : std::initializer_list<ComponentLocalizerBase*>{&text, &keep, &image}) {
        widget->Awake(strings.Localizers());
    }
    EXPECT_EQ(shown.text->text, "閉じる");
    EXPECT_EQ(shown.text->font, "Japanese");
    EXPECT_EQ(hidden.text->text, "designed");
    EXPECT_EQ(hidden.text->font, "Japanese");
    EXPECT_EQ(picture.image->sprite, "flag_ja");

    // A screen's own text survives until the next application, except under the key "null".
    hidden.text->text = "set by the screen";
    // No second Awake is needed: the reload reaches the widgets through the registry.
    strings.SetLanguage("en");
    EXPECT_EQ(shown.text->text, "Close");
    EXPECT_EQ(shown.text->font, "Generic");
    EXPECT_EQ(hidden.text->text, "set by the screen");
    EXPECT_EQ(hidden.text->font, "Generic");
    EXPECT_EQ(picture.image->sprite, "flag_en");
    EXPECT_TRUE(log.empty());
}

TEST_F(SelfLocalizingWidgets, OtherLocalesTakeTheGenericFontAndTheEnglishPicture) {
    // "JA" and the empty locale are here because just the exact text "ja" selects the Japanese
    // font and picture.
    for (const char* locale : {"unknown", "kr", "zh-CN", "zh-TW", "JA", ""}) {
        // Set without a load, so GetFont has to work from the current locale at each call.
        setup.Locale->SetLocale(locale);
        EXPECT_EQ(fonts->GetFont(), "Generic") << locale;
        FakeObject object;
        LocalizeImage image(object, "", *setup.Locale, "en", "ja");
        image.Awake(strings.Localizers());
        EXPECT_EQ(object.image->sprite, "en") << locale;
    }
    setup.Locale->SetLocale("ja");
    EXPECT_EQ(fonts->GetFont(), "Japanese");
    EXPECT_EQ(FontSelector::Instance(), &*fonts);
}

TEST_F(SelfLocalizingWidgets, AWidgetWithoutItsTargetLogsItsPathAtEveryApplication) {
    FakeObject object;
    object.image.reset();
    object.path = "Home/Canvas/Banner";
    LocalizeImage image(object, "", *setup.Locale, "en", "ja", nullptr, sink);
    image.Awake(strings.Localizers());
    // One line comes from Awake and one from this load, which makes the two expected below.
    strings.Load(false);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "LocalizeImage found no Image component @Home/Canvas/Banner");
    EXPECT_EQ(log[1], log[0]);
    // A widget that turns up later is taken at the next application.
    object.image = std::make_unique<FakeImage>();
    strings.Load(false);
    EXPECT_EQ(object.image->sprite, "ja");
}

TEST_F(SelfLocalizingWidgets, WithoutAFontSelectorTheTextWidgetFailsBeforeItsText) {
    FakeObject object;
    LocalizeText text(object, "Common_Close", strings, nullptr, sink);
    // Reset after construction and before Awake, so the failure belongs to applying the widget,
    // not to building it.
    fonts.reset();
    EXPECT_EQ(FontSelector::Instance(), nullptr);
    EXPECT_THROW(text.Awake(strings.Localizers()), Modules::Common::NullReferenceError);
    // The font is applied before the text, so the throw leaves the designed text untouched.
    EXPECT_EQ(object.text->text, "designed");
    // During a load the registry reports the failure with the widget's path and goes on.
    strings.Load(false);
    // This report goes to the setup's log, not to the widget's sink. It also shows that the widget
    // stayed registered although its Awake threw.
    ASSERT_EQ(setup.Log.size(), 1u);
    EXPECT_NE(setup.Log[0].find("Home/Canvas/Header/Label"), std::string::npos) << setup.Log[0];
    fonts.emplace(*setup.Locale, "Generic", "Japanese");
    strings.Load(false);
    EXPECT_EQ(object.text->text, "閉じる");
}

TEST_F(SelfLocalizingWidgets, ADestroyedWidgetIsNoLongerRefreshed) {
    FakeObject object;
    {
        // The inner scope ends the widget while its object lives on; the destructor takes it out
        // of the registry, so the later language change has nothing to write to.
        LocalizeText text(object, "Common_Close", strings, nullptr, sink);
        text.Awake(strings.Localizers());
        EXPECT_EQ(strings.Localizers().LocalizerCount(), 1u);
    }
    EXPECT_EQ(strings.Localizers().LocalizerCount(), 0u);
    object.text->text = "kept";
    strings.SetLanguage("en");
    EXPECT_EQ(object.text->text, "kept");
}
