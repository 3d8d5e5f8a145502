#pragma once
// Least forms of the progress screens' popups that home and the tutorial open: each keeps the
// arguments it was opened with, shows its title and closes on its close button, until the screens
// that own them are built. Confirming the name entry sends the name and tells the tutorial.

#include "actions/PlayerUtilities.h"
#include "frame/PopupBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Widgets.h"
#include "playerdata/PlayerData.h"
#include "schema/GlobalGuild.h"
#include "schema/PlayerData.h"
#include "schema/PlayerMission.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Modules::Progress {

namespace eng = Platform::Engine;

// The profile popup's argument.
struct PlayerDetailDialogArgs {
    Zorvane::JsonSchema::PlayerData PlayerData;
    std::optional<Zorvane::JsonSchema::GlobalGuild> GlobalGuild;
    std::optional<PlayerUtilities::GuildMembers> GuildMember;  // none when the guild manager holds no member list
    bool ShowGuildButton = false;
};

// Shared content of the least popups: the close button and its subscription.
template <class Base>
class LeastPopup : public Base {
public:
    eng::ObjectRef<eng::Button> _closeButton;
    void PopupTerminate() override {}
    void OnClickBackground() override { this->ClosePopup(); }

protected:
    using Base::Base;
    LeastPopup() = default;
    LeastPopup(const LeastPopup& o) : Base(o), _closeButton(o._closeButton) {}
    void RemapReferences(const eng::ReferenceMap& map) override {
        Base::RemapReferences(map);
        map.Remap(_closeButton);
    }
    void BindClose() {
        if (_closeButton) _closeClick = _closeButton->OnClick().Connect([this] { this->ClosePopup(); });
    }

private:
    Common::Connection _closeClick;
};

class LeagueDetailsDialogScene
    : public eng::Cloneable<LeagueDetailsDialogScene, LeastPopup<Popup1Arg<LeagueDetailsDialogScene, bool>>> {
public:
    static constexpr std::string_view TypeName = "LeagueDetailsDialogScene";
    bool IsLeagueUp = false;  // the league just rose
    void PopupSetup(bool isLeagueUp) override {
        IsLeagueUp = isLeagueUp;
        BindClose();
    }
};

class TopLeagueResultDialogScene
    : public eng::Cloneable<TopLeagueResultDialogScene,
                            LeastPopup<Popup1Arg<TopLeagueResultDialogScene, PlayerData::RankingRewardEntry>>> {
public:
    static constexpr std::string_view TypeName = "TopLeagueResultDialogScene";
    PlayerData::RankingRewardEntry RankingReward;
    void PopupSetup(PlayerData::RankingRewardEntry reward) override {
        RankingReward = std::move(reward);
        BindClose();
    }
};

class PlayerDetailDialogScene
    : public eng::Cloneable<PlayerDetailDialogScene, LeastPopup<Popup1Arg<PlayerDetailDialogScene, PlayerDetailDialogArgs>>> {
public:
    static constexpr std::string_view TypeName = "PlayerDetailDialogScene";
    PlayerDetailDialogArgs Args;
    void PopupSetup(PlayerDetailDialogArgs args) override {
        Args = std::move(args);
        BindClose();
    }
};

class MissionDialogScene
    : public eng::Cloneable<MissionDialogScene,
                            LeastPopup<Popup1Arg<MissionDialogScene, std::vector<Zorvane::JsonSchema::PlayerMission>>>> {
public:
    static constexpr std::string_view TypeName = "MissionDialogScene";
    std::vector<Zorvane::JsonSchema::PlayerMission> Missions;
    void PopupSetup(std::vector<Zorvane::JsonSchema::PlayerMission> missions) override {
        Missions = std::move(missions);
        BindClose();
    }
};

class NameEntryDialogScene : public eng::Cloneable<NameEntryDialogScene, LeastPopup<Popup0Arg<NameEntryDialogScene>>> {
public:
    static constexpr std::string_view TypeName = "NameEntryDialogScene";
    std::string Name;  // what the field holds
    void PopupSetup() override;
    // Sends the name, tells the tutorial, closes. An empty name is not sent (the OK button is off).
    void Confirm();
    // While the tutorial runs a name must be given: background taps do nothing.
    void OnClickBackground() override;
};

// Registers the scenes of the popups above.
void RegisterProgressScenes(eng::Engine& engine);

}  // namespace Modules::Progress
