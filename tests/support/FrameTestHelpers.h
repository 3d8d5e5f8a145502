#pragma once
// Pieces the frame-level screen fixtures share: the data-driven dialogs' template in "Root", and
// the request queue logged on against the loopback game API peer.

#include "foundation/Clock.h"
#include "foundation/DateTime.h"
#include "frame/CommonDialog.h"
#include "frame/FrameServices.h"
#include "frame/SceneController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Widgets.h"
#include "support/GameApiServer.h"
#include "webapi/HttpUtilities.h"
#include "webapi/Utilities.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace TestSupport {

// The template holder with its inactive prototype, content enough to be read back.
inline void MakeDialogTemplate(Platform::Engine::Engine& engine) {
    namespace eng = Platform::Engine;
    const int layer = engine.NameToLayer(Modules::SceneController::Active0LayerName);
    eng::GameObject& holder = engine.CreateGameObject("Template");
    auto& tmpl = holder.AddComponent<Modules::Template>();
    eng::GameObject& proto = engine.CreateGameObject("CommonDialog", &holder.GetTransform());
    proto.SetLayer(layer);
    auto& dialog = proto.AddComponent<Modules::CommonDialogTemplate>();
    eng::GameObject& anim = engine.CreateGameObject("Animation", &proto.GetTransform());
    dialog.AnimationObject = &anim;
    auto text = [&](const char* name) { return &engine.CreateGameObject(name, &proto.GetTransform()).AddComponent<eng::Text>(); };
    dialog.TitleText = text("Title");
    dialog.MainText = text("Main");
    tmpl.CommonDialogTemplate = &dialog;
    proto.SetActive(false);
}

// The request queue against the peer, logged on as playerId, its replies stamped with now.
inline std::unique_ptr<Modules::HttpUtilities> StartLoggedOnQueue(GameApiServer& server,
                                                                   const Modules::Common::IClock& clock,
                                                                   Modules::WebAPIHost& host, std::int32_t playerId,
                                                                   Modules::Common::DateTime now) {
    using Modules::Utilities;
    Utilities::ResetState();
    Utilities::SetDeviceClock(clock);
    Utilities::SetApplicationVersion("1.4.2");
    Utilities::SetApiServerPath(server.Url("http") + "/api");
    auto& session = Utilities::Session();
    session.UpdateAuthorization("token-of-player-42");
    session.UpdatePlayerID(playerId);
    session.UpdateLastSerialNo(7);
    session.SetServerResourceVersion("server-v1");
    session.SetClientResourceVersion("client-v1");
    server.Defaults(R"({"resource_version_client":"client-v1","response_datetime":")" + now.ToString() + R"("})");
    Modules::HttpUtilitiesConfig config;
    config.SigningKey = kTestSigningKey;
    auto queue = std::make_unique<Modules::HttpUtilities>(clock, host, nullptr, config);
    Modules::FrameServices::Current().FlushRequests = [q = queue.get()] { q->Flush(); };
    return queue;
}

// Frames with the queue until done() holds, waiting on the socket in between; a generous bound
// on the wall clock.
inline bool PumpQueueUntil(Modules::HttpUtilities& queue, Platform::Engine::Engine& engine, float frameSeconds,
                           const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < giveUp) {
        queue.Update();
        engine.Step(frameSeconds);
        if (done()) return true;
        queue.Client().Wait(10);
    }
    return false;
}

}  // namespace TestSupport
