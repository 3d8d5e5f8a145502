/*
 * Parses a JSON snapshot of a player's state into one shared record and builds player stores from
 * it. Loading replaces that record whole, and GetDummyData reads it, so a load has to come first
 * for the store to hold shipped data. The two reset methods work on their own object's record:
 * they pass its player part through a temporary store and write the result back.
 */
#include "debug/DummyPlayer.h"

#include "assets/AssetsUtility.h"
#include "masterdata/MasterData.h"
#include "playerdata/Dummy.h"
#include "playerdata/PlayerData.h"

#include <fstream>
#include <ios>
#include <sstream>

namespace Modules {

namespace JS = Zorvane::JsonSchema;

DummyPlayer& DummyPlayer::Instance() {
    static DummyPlayer instance;
    return instance;
}

void DummyPlayer::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::ios_base::failure("cannot read the dummy player " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    LoadText(text.str());
}

void DummyPlayer::LoadText(std::string_view json) {
    // A parse error throws before the assignment, so the record held until then stays as it was.
    Instance().PlayerDataRecord = Zorvane::Json::JsonMapper::ToObject<Data>(json);
}

std::filesystem::path DummyPlayer::SourceFixture() {
    return std::filesystem::path(ZV_DUMMY_PLAYER_SOURCE_DIR) / FileName;
}

namespace {

// The first `count` characters of UTF-8 text; a character is never split.
std::string FirstCharacters(const std::string& text, std::size_t count) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue a character; other bytes start one. For "aéb" and
        // count 2 the bytes are 61 C3 A9 62: 61 and C3 are counted, A9 is passed over, and 62
        // would be the third start, so the cut falls at index 3, after the whole é.
        if ((byte & 0xC0) != 0x80) {
            if (chars == count) return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

}  // namespace

std::string DummyPlayer::DummyName(const Platform::Engine::Device& device) {
    const std::string name = device.DeviceName() == "<unknown>" ? "*" + device.Model()
                                                                 : "*" + device.DeviceName() + "_" + device.Model();
    // The star and the underscore count too: "Kitchen" and "Tab10" give "*Kitchen_Tab10", cut to
    // "*Kitchen_Tab".
    return FirstCharacters(name, MaxNameLength);
}

std::unique_ptr<PlayerData> DummyPlayer::GetDummyData(const Platform::Engine::Device& device) {
    // A round trip through JSON, so the held copy is never changed.
    const auto copy = Zorvane::Json::JsonMapper::ToObject<Data>(Zorvane::Json::JsonMapper::ToJson(Instance().PlayerDataRecord));
    auto store = std::make_unique<PlayerData>();
    store->Update(copy.PlayerData);
    // Presents and missions lie beside the player part in the record, so they are copied
    // separately.
    store->Present = copy.Present;
    store->PlayerMission = copy.PlayerMission;
    store->Player.Name = DummyName(device);
    store->ResetDataHash(false);
    return store;
}

void DummyPlayer::ResetCards() {
    AssetsUtility::SetLocalMode();
    PlayerData store;
    store.Update(PlayerDataRecord.PlayerData);
    PlayerDataDefs::Dummy::ResetCards(store, PlayerDataRecord.DummyCardsExt);
    // Written back only after the rebuild has returned, so an exception there leaves the held
    // cards unchanged.
    PlayerDataRecord.PlayerData = store.CreatePlayerData();
    MasterData::Kill();
}

void DummyPlayer::ResetDecks() {
    AssetsUtility::SetLocalMode();
    PlayerData store;
    store.Update(PlayerDataRecord.PlayerData);
    PlayerDataDefs::Dummy::ResetDecks(store);
    PlayerDataRecord.PlayerData = store.CreatePlayerData();
    MasterData::Kill();
}

}  // namespace Modules
