#pragma once
// The prompt that asks the player to review the game in the store. Each answer button closes the
// dialog, then reports its code; the close button reports Deny.

#include "frame/PopupBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Widgets.h"

#include <functional>
#include <string_view>

namespace Modules::Home {

namespace eng = Platform::Engine;

enum class StoreReviewDialogResultCode : int { Review = 0, Deny = 1, Contact = 2, Later = 3 };
using OnStoreReviewDialogResultDelegate = std::function<void(StoreReviewDialogResultCode)>;

class StoreReviewDialog
    : public eng::Cloneable<StoreReviewDialog, Popup1Arg<StoreReviewDialog, OnStoreReviewDialogResultDelegate>> {
public:
    static constexpr std::string_view TypeName = "StoreReviewDialog";

    // Scene content.
    eng::ObjectRef<eng::Button> _reviewButton;
    eng::ObjectRef<eng::Button> _denyButton;
    eng::ObjectRef<eng::Button> _contactButton;
    eng::ObjectRef<eng::Button> _laterButton;
    eng::ObjectRef<eng::Button> _closeButton;

    void PopupSetup(OnStoreReviewDialogResultDelegate onResult) override;
    void PopupTerminate() override {}

    static void Register(eng::Engine& engine);

    StoreReviewDialog() = default;
    StoreReviewDialog(const StoreReviewDialog& o)
        : Cloneable(o), _reviewButton(o._reviewButton), _denyButton(o._denyButton), _contactButton(o._contactButton),
          _laterButton(o._laterButton), _closeButton(o._closeButton) {}

protected:
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    void Answer(StoreReviewDialogResultCode code);

    OnStoreReviewDialogResultDelegate _onResult;
    Common::Connection _clicks[5];
};

}  // namespace Modules::Home
