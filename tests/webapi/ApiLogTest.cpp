/*
 * Checks that a JSON body is logged with the values of its secret keys replaced by "***", also
 * inside nested objects, and that text which is not JSON is reduced to its length.
 */
#include "webapi/ApiLog.h"

#include <gtest/gtest.h>

using Modules::ApiLog;

TEST(ApiLog, SecretValuesAreReplacedAndTheRestKept) {
    // The pairs show where matching stops: "code" is replaced but "item_code" is kept, and "data"
    // is replaced when it is a string but kept when it is an array.
    const struct {
        const char* body;
        const char* logged;
    } cases[] = {
        {R"({"meta":{"player_id":4},"code":"ABCD-1234"})", R"({"meta":{"player_id":4},"code":"***"})"},
        {R"({"access_token":"tok","review_status":1})", R"({"access_token":"***","review_status":1})"},
        {R"({"external_auth":{"game_center":{"signature":"sig","data":"signed"},"google_play":{"auth_token":"a","os_id":"g1"}}})",
         R"({"external_auth":{"game_center":{"signature":"***","data":"***"},"google_play":{"auth_token":"***","os_id":"g1"}}})"},
        {R"({"os":"android","item_code":"gem1","data":"receipt-text"})", R"({"os":"android","item_code":"gem1","data":"***"})"},
        {R"({"sync_data":{"present":{"version":"v","data":[{"id":1,"name":"n"}]}}})",
         R"({"sync_data":{"present":{"version":"v","data":[{"id":1,"name":"n"}]}}})"},
        {R"([1,2.5,true,null,"x"])", R"([1,2.5,true,null,"x"])"},
        {"not json code=ABCD", "<18 bytes, not JSON>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(ApiLog::RedactBody(c.body), c.logged);
    }
}
