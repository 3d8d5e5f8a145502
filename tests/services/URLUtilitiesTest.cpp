// Links with placeholders, URI normalisation, the store review link and the clipboard.

#include "services/URLUtilities.h"

#include "ServicesTestSupport.h"
#include "platform/device/StandInDevice.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Modules::ClipboardHelper;
using Modules::StoreReviewRequester;
using Modules::URLUtilities;

namespace {

class URLFixture : public ::testing::Test {
protected:
    // These values feed the placeholders; the version and system texts contain spaces, slashes or
    // dots, so escaping can be observed.
    URLFixture() {
        device.deviceModel = "Pixel 7";
        device.operatingSystem = "Android OS 13 / API-33";
        device.appVersion = "2.4.1";
    }

    ServicesTest::LogCapture log;
    Platform::Device::StandInDevice device;
    ServicesTest::TestPlayerState player;
    URLUtilities urls{device, player};
};

TEST_F(URLFixture, PlaceholdersAreFilledAndTheResultEscapedWhenAsked) {
    player.player.Id = 123;
    urls.OpenURL("https://help.example.com/inquiry?pid=$PID$&os=$OS_VERSION$", true);
    // An assertion that stops the test, since the next line indexes the first entry.
    ASSERT_EQ(device.openedUrls.size(), 1U);
    EXPECT_EQ(device.openedUrls[0], "https://help.example.com/inquiry?pid=123&os=Android%20OS%2013%20/%20API-33");

    // Without escaping, the space in "Pixel 7" stays as it is. A placeholder that occurs twice is
    // replaced both times.
    urls.OpenURL("https://x.example/$DEVICE$/$APP_VERSION$/$PID$-$PID$", false);
    EXPECT_EQ(device.openedUrls[1], "https://x.example/Pixel 7/2.4.1/123-123");
}

TEST_F(URLFixture, BeforeLoginThePlayerIdIsZeroAndPlainTextsOpenUnchanged) {
    urls.OpenURL("https://x.example/form?id=$PID$", false);
    urls.OpenURL("https://x.example/a b?c=\"d\"", false);
    EXPECT_EQ(device.openedUrls, (std::vector<std::string>{"https://x.example/form?id=0", "https://x.example/a b?c=\"d\""}));
}

// The first text has no scheme and the second an empty host. Each is dropped with one logged error
// and no exception.
TEST_F(URLFixture, ATextThatIsNoAbsoluteUriOpensNothingWhenNormalised) {
    urls.OpenURL("help/page.html", true);
    urls.OpenURL("https:///nohost", true);
    EXPECT_TRUE(device.openedUrls.empty());
    EXPECT_EQ(log.Count(Modules::Common::LogLevel::Error), 2);
}

TEST(URLUtilitiesNormalize, GivesTheCanonicalEscapedForm) {
    // Scheme and host become lower case while the path keeps its case. A valid escape such as %E3
    // is kept, but the percent sign of "%zz" is itself escaped to %25. Raw UTF-8 bytes are escaped
    // one by one, and outer spaces are trimmed.
    const std::pair<const char*, const char*> cases[] = {
        {"HTTPS://Help.Example.COM/Path?q=A B", "https://help.example.com/Path?q=A%20B"},
        {"https://x.example/%E3%81%82?a=%zz", "https://x.example/%E3%81%82?a=%25zz"},
        {"https://x.example/\xE3\x81\x82", "https://x.example/%E3%81%82"},
        {"https://x.example:8443/a<b>{c}|d^e`f\\g", "https://x.example:8443/a%3Cb%3E%7Bc%7D%7Cd%5Ee%60f%5Cg"},
        {"  https://x.example/trimmed  ", "https://x.example/trimmed"},
        {"market://details?id=app.zorvane.client", "market://details?id=app.zorvane.client"},
        {"mailto:support@example.com?subject=Player 7", "mailto:support@example.com?subject=Player%207"},
        {"https://x.example/#frag ment", "https://x.example/#frag%20ment"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(URLUtilities::NormalizeAbsoluteUri(in), std::optional<std::string>(out)) << in;
    }
    // In order: empty text, no scheme, a scheme starting with a digit, a space in the scheme, no
    // host, a space in the host and a port with a letter.
    for (const char* bad : {"", "relative/path", "1http://x", "ht tp://x", "https://", "https://ho st/", "https://x:80a/"}) {
        EXPECT_EQ(URLUtilities::NormalizeAbsoluteUri(bad), std::nullopt) << bad;
    }
}

TEST_F(URLFixture, TheStoreReviewOpensTheAndroidStorePageWithoutNormalisation) {
    device.appIdentifier = "app.zorvane.client";
    StoreReviewRequester(urls, device).Request();
    EXPECT_EQ(device.openedUrls, (std::vector<std::string>{"market://details?id=app.zorvane.client"}));
}

TEST(ClipboardHelper, ReadsAndWritesThroughTheAccessLookedUpOnce) {
    Platform::Device::StandInDevice device;
    ClipboardHelper clipboard(device);
    clipboard.SetclipBoard("TRANSFER-1234");
    EXPECT_EQ(device.clipboardText, "TRANSFER-1234");
    // The text changes behind the helper's back, so the read must fetch the current text. The
    // single lookup covers the access object, not the content.
    device.clipboardText = "pasted";
    EXPECT_EQ(clipboard.clipBoard(), "pasted");
    EXPECT_EQ(device.clipboardLookups, 1);
}

TEST(ClipboardHelper, WithoutClipboardAccessBothDirectionsFail) {
    Platform::Device::StandInDevice device;
    device.hasClipboard = false;
    // Construction succeeds even without access; the failure comes when the clipboard is read or
    // written.
    ClipboardHelper clipboard(device);
    EXPECT_THROW(clipboard.clipBoard(), std::runtime_error);
    EXPECT_THROW(clipboard.SetclipBoard("x"), std::runtime_error);
}

}  // namespace
