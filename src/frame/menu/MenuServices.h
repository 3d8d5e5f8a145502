#pragma once
// What the header and the footer call outside the frame spine: the screens they open (most of
// them built by other subsystems, so each launcher is a hook the screen binds when it exists), the
// shop's scroll routine, interface sounds, texts and the currency refresh. An unbound hook takes
// its default: a screen change or popup by the class name through the frame controller, the sound
// front, the string table and the player-info refresh. Tests bind what they observe.

#include "platform/engine/Routine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Modules {

// The shop's sections (ShopScene.ShopElements).
enum class ShopElements : std::int32_t { Card = 0, Special = 1, SpecialCard = 2, Chest = 3, Gem = 4, Gold = 5 };
// The replay list's tabs (BattleRecordScene.RecordType).
enum class RecordType : std::int32_t { Single = 0, Tag = 1, RecommendSingle = 2 };

struct MenuServices {
    static constexpr std::string_view HomeSceneTypeName = "HomeScene";
    static constexpr std::string_view DeckSceneTypeName = "DeckScene";
    static constexpr std::string_view ShopSceneTypeName = "ShopScene";
    static constexpr std::string_view GuildSceneTypeName = "GuildScene";
    static constexpr std::string_view BattleRecordSceneTypeName = "BattleRecordScene";
    static constexpr std::string_view PlayerRankUpDialogTypeName = "PlayerRankUpDialogScene";

    std::function<void()> OpenHome;                     // HomeScene.Go(null)
    std::function<void()> OpenDeck;                     // DeckScene.Go()
    std::function<void(ShopElements)> OpenShop;         // ShopScene.Go(element)
    std::function<void()> OpenGuild;                    // GuildScene.Go(null)
    std::function<void(RecordType)> OpenBattleRecord;   // BattleRecordScene.Go(type)
    std::function<void()> OpenPlayerRankUp;             // PlayerRankUpDialogScene.Popup()
    // ShopScene.SetScrollPosition of the shop on view; unbound: no scroll.
    std::function<Platform::Engine::Routine(ShopElements)> ShopScroll;
    std::function<void(std::string_view audioId)> PlaySe;  // AudioEvent.OnPlaySe(id, 1, 0)
    std::function<std::string(std::string_view key)> Text;  // the string table's text of a key
    std::function<void()> UpdateCurrency;               // PlayerInfoGet.UpdateCurrency

    static MenuServices& Current();
    // Back to all hooks unbound.
    static void Reset();

    // The calls through the hooks, with their defaults.
    static void Home();
    static void Deck();
    static void Shop(ShopElements element);
    static void Guild();
    static void BattleRecord(RecordType type);
    static void PlayerRankUp();
    static void Se(std::string_view audioId);
    static std::string GetText(std::string_view key);
    // The key's text with its placeholders filled; a malformed text gives the text unfilled.
    static std::string Format(std::string_view key, std::initializer_list<std::string> values);
    static void RefreshCurrency();
};

// Binds the frame controller's header and footer hooks and the player state's badge host to the
// header halves and the footer. Called once at start-up by the program (and by tests).
void BindHeaderFooter();

}  // namespace Modules
