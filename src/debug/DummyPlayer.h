#pragma once
// The dummy player of the local debug mode: a player-state snapshot shipped as a JSON file (decks,
// cards, currencies, presents, missions, chest slots), held for the run. The title takes a fresh copy
// of it for each set-up, so nothing a session changes reaches the held data.

#include "json/JsonMapper.h"
#include "platform/engine/Device.h"
#include "schema/PlayerData.h"
#include "schema/PlayerMission.h"
#include "schema/PlayerPresents.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace Modules {

class PlayerData;

class DummyPlayer {
public:
    static constexpr std::string_view FileName = "dummy_player.json";
    // Longest dummy player name, in characters.
    static constexpr std::size_t MaxNameLength = 12;

    struct Data {
        Zorvane::JsonSchema::PlayerData PlayerData;
        std::vector<Zorvane::JsonSchema::PlayerPresents> Present;
        std::vector<Zorvane::JsonSchema::PlayerMission> PlayerMission;
        // Owned-card count up to which ResetCards adds filler cards (0 or less: none).
        std::int32_t DummyCardsExt = 0;

        ZV_JSON_RECORD(Data,
            ZV_JSON_FIELD(PlayerData, "player_data"),
            ZV_JSON_FIELD(Present, "present"),
            ZV_JSON_FIELD(PlayerMission, "player_mission"),
            ZV_JSON_FIELD(DummyCardsExt, "dummy_cards_ext"))
    };

    // The held dummy; empty data until one is loaded.
    Data PlayerDataRecord;

    // The instance of the run (made on first use) and its replacement from the shipped file or a text.
    // Both throw (std::ios_base::failure, Json errors) when the file cannot be read.
    static DummyPlayer& Instance();
    static void Load(const std::filesystem::path& file);
    static void LoadText(std::string_view json);
    // The shipped fixture in the source tree.
    static std::filesystem::path SourceFixture();

    // A fresh store for the local debug mode: a deep copy of the held data, named after the device
    // ("*" + name + "_" + model, or "*" + model when the name is unknown; at most 12 characters), with
    // every sync-section version reset. Needs the preferences and the master data.
    static std::unique_ptr<::Modules::PlayerData> GetDummyData(const Platform::Engine::Device& device);
    static std::string DummyName(const Platform::Engine::Device& device);

    // Rebuild the held cards (one of each shown card, filler up to DummyCardsExt) or decks (three from the
    // owned cards) on the built-in master data, which is loaded for the step and dropped after it.
    void ResetCards();
    void ResetDecks();
};

}  // namespace Modules
