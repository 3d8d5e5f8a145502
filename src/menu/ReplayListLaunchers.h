#pragma once
// The replay list's items open this area's card detail popup through a hook of theirs (the replay
// list cannot link this area); binding it is the program's start-up, and tests'.

namespace Modules::Menu {

// The items' card-detail buttons open CardDetailDialogScene, without the upgrade.
void BindReplayListCardDetail();
void UnbindReplayListCardDetail();

}  // namespace Modules::Menu
