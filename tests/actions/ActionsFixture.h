#pragma once
// The player actions against the loopback game API peer: the wrapper fixture's queue and store, a card
// shop priced for the tests, and a recording count-up sink.

#include "actions/PlayerUtilities.h"
#include "masterdata/MasterFileBuilder.h"
#include "masterdata/schema/shop_cards_generated.h"
#include "webapi/WrapperFixture.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace ActionsTest {

using namespace WebApiTest;

class RecordingCountUp final : public Modules::ICurrencyCountUp {
public:
    // "gold <total> <gained>", "gem <total> <gained>", in order.
    std::vector<std::string> calls;
    void GoldCountUp(std::int32_t total, std::int32_t gained) override {
        calls.push_back("gold " + std::to_string(total) + " " + std::to_string(gained));
    }
    void GemCountUp(std::int32_t total, std::int32_t gained) override {
        calls.push_back("gem " + std::to_string(total) + " " + std::to_string(gained));
    }
};

class ActionsFixture : public WrapperFixture {
protected:
    void SetUp() override {
        WrapperFixture::SetUp();
        InstallMaster();
        PlayerUtilities::SetCurrencyCountUp(&countUp);
        PlayerUtilities::SetRuntimePlatform(Platform::Device::RuntimePlatform::Android);
    }
    void TearDown() override {
        PlayerUtilities::SetCurrencyCountUp(nullptr);
        PlayerUtilities::SetRuntimePlatform(Platform::Device::CurrentRuntimePlatform());
        WrapperFixture::TearDown();
    }

    // The store's master set, with the card shop of the tests: rarity 1 sells 5 copies a day from 10 gold
    // a step, rarity 2 sells 20 from 20 gold.
    void InstallMaster() {
        namespace fb = Zorvane::FlatBuffers;
        auto files = master.Files();
        files["shop_cards.bin"] = MasterDataTest::BuildFile<fb::ShopCardsData, fb::ShopCardsListBuilder>(
            "7dLf", [](flatbuffers::FlatBufferBuilder& b) {
                std::vector<flatbuffers::Offset<fb::ShopCardsData>> rows;
                for (const auto& [rarity, quantity, gold] : {std::tuple{1, 5, 10}, std::tuple{2, 20, 20}}) {
                    fb::ShopCardsDataBuilder row(b);
                    row.add_rarity_id(static_cast<fb::RarityId>(rarity));
                    row.add_quantity(quantity);
                    row.add_initial_gold(gold);
                    rows.push_back(row.Finish());
                }
                return rows;
            });
        master.Install(std::move(files));
    }

    // Gold and gems as the server splits them: some paid, the rest free.
    void SetCurrencies(int gold, int gem) {
        JS::Player player = Data().Player;
        player.PaidGoldIosJp = gold / 2;
        player.FreeGold = gold - gold / 2;
        player.PaidGemAndroidJp = gem / 2;
        player.FreeGem = gem - gem / 2;
        player.PaidGoldAndroidJp = player.PaidGoldAndroidOther = player.PaidGoldIosOther = 0;
        player.PaidGemIosJp = player.PaidGemAndroidOther = player.PaidGemIosOther = 0;
        Data().UpdatePlayer(player);
    }

    // Scripted replies; line breaks (the peer reads one command a line) are dropped.
    void Script(const std::string& path, std::string replies) {
        replies.erase(std::remove(replies.begin(), replies.end(), '\n'), replies.end());
        server.Script(path, replies);
    }

    // A reply member carrying a card-shop section.
    static std::string CardShopSection(const std::string& version, const std::string& entries) {
        return R"({"sync_data":{"card_shop":{"version":")" + version + R"(","data":[)" + entries + "]}}}";
    }
    static std::string Offer(int cardId, const std::string& date, int count) {
        return R"({"card_id":)" + std::to_string(cardId) + R"(,"publish_date":")" + date + R"(","count":)" +
               std::to_string(count) + "}";
    }
    void SetCardShop(const std::string& version, const std::string& entries) {
        Data().UpdateSyncData(Zorvane::Json::JsonMapper::ToObject<JS::SyncData>(
            R"({"card_shop":{"version":")" + version + R"(","data":[)" + entries + "]}}"));
    }

    // The requests sent to path, each as its record's JSON with the queue's envelope left at its default.
    template <class Request>
    std::vector<std::string> BodiesTo(const std::string& path) {
        std::vector<std::string> out;
        for (const auto& r : RequestsTo(path)) {
            auto body = BodyOf<Request>(r);
            body.Meta = JS::RequestMeta();
            out.push_back(Zorvane::Json::JsonMapper::ToJson(body));
        }
        return out;
    }
    // The JSON of a request record written as json (without an envelope).
    template <class Request>
    static std::string Json(const std::string& json) {
        return Zorvane::Json::JsonMapper::ToJson(Zorvane::Json::JsonMapper::ToObject<Request>(json));
    }

    RecordingCountUp countUp;
};

}  // namespace ActionsTest
