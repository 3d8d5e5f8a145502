#pragma once
// The frame controller of the root scene: screen changes behind the fading cover, the start and
// set-up of each loaded screen, the queue of requests that arrive while it is busy, the back key,
// interface audio per screen group, the release of unused assets and the display modes.
//
// One change: block input and open the cover under the new name; load the dependent scenes and
// the screen's scene with activation held; fade the cover in (leave half); unload the old screen,
// let the new scene arrive; when its screen has started and been set up, fade the cover out
// (enter half); release input and cover. One change at a time: requests made while busy wait in
// the queue and start one per frame once idle. The first change of a run has no fades; the title
// it opens from the first run arrives and starts in that same frame (the engine takes a load a
// first run asks for at once), so the first drawn frame shows the title, not the bare root.
//
// Popups stack over the screen: a popup request starts at once when idle (the template dialog
// always), otherwise it waits in the same queue. Opening and closing the top popup animate its
// scale for DialogAnimationDuration and hold the busy flag; closing a lower popup or all of them
// does not animate. An animation's end re-assigns the display modes only when no other
// assignment came since it began (_sceneAge).
//
// Per frame, in order: start orphans (scenes that arrived an earlier frame and that nothing has
// started), start at most one queued request, then the back key.

#include "frame/AnimationCurve.h"
#include "frame/ChangeSceneMask.h"
#include "frame/ComponentSingleton.h"
#include "frame/InputMask.h"
#include "frame/PopupBase.h"
#include "frame/PopupMessage.h"
#include "frame/SceneBase.h"
#include "frame/SceneMode.h"
#include "frame/SubSceneHandler.h"
#include "platform/engine/Engine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Modules {

class SceneController : public Platform::Engine::Cloneable<SceneController, ComponentSingleton<SceneController>> {
public:
    using SceneMode = Modules::SceneMode;

    static constexpr const char* RootSceneName = "Root";
    static constexpr const char* TopSceneName = "Top";
    static constexpr const char* BattleSceneName = "Battle";
    static constexpr const char* BattleMainSceneName = "BattleMain";
    static constexpr const char* DebugBattleSceneName = "DebugBattle";
    static constexpr const char* HomeSceneName = "Home";
    static constexpr const char* DeckSceneName = "Deck";
    static constexpr const char* ShopSceneName = "Shop";
    static constexpr const char* GuildSceneName = "Guild";
    static constexpr const char* BattleRecordSceneName = "BattleRecord";
    static constexpr const char* TemplateSceneSceneName = "TemplateScene";
    // The title screen's class, opened at start-up when only "Root" is loaded.
    static constexpr const char* TitleSceneTypeName = "TopScene";

    static constexpr const char* Active0LayerName = "Active0";
    static constexpr const char* Active1LayerName = "Active1";
    static constexpr const char* Active2LayerName = "Active2";
    static constexpr const char* Inactive0LayerName = "Inactive0";
    static constexpr const char* Inactive1LayerName = "Inactive1";
    static constexpr const char* Inactive2LayerName = "Inactive2";
    static constexpr const char* Prev0LayerName = "PrevActive0";
    static constexpr const char* Prev1LayerName = "PrevActive1";
    static constexpr const char* Prev2LayerName = "PrevActive2";
    // -1 until the controller's first run resolves them by name.
    static inline int Active0Layer = -1;
    static inline int Active1Layer = -1;
    static inline int Active2Layer = -1;
    static inline int Inactive0Layer = -1;
    static inline int Inactive1Layer = -1;
    static inline int Inactive2Layer = -1;
    static inline int Prev0Layer = -1;
    static inline int Prev1Layer = -1;
    static inline int Prev2Layer = -1;

    // Camera depth plan: higher draws on top.
    static constexpr int BattleFieldDepth = -10;
    static constexpr int BattleUIDepth = -8;
    static constexpr int BattleBlurTextureDepth = -7;
    static constexpr int BattleResultUIDepth = -6;
    static constexpr int SceneUIBackDepth = 2;
    static constexpr int SceneModelDepth = 5;
    static constexpr int SceneUIFrontDepth = 8;
    static constexpr int ChangeSceneMaskDepth = 10;
    static constexpr int BackDialogDepthBase = 20;
    static constexpr int BackDialogUIBackDepth = 22;
    static constexpr int BackDailogModelDepth = 25;
    static constexpr int BackDialogUIFrontDepth = 28;
    static constexpr int FrontDialogDepthBase = 50;
    static constexpr int BlurTextureCameraDepth = 70;
    static constexpr int HeaderFooterDepth = 80;
    static constexpr int ErrorDialogDepthBase = 90;
    static constexpr int OverlayDepth = 100;

    // Root-scene content.
    Platform::Engine::ObjectRef<Modules::InputMask> InputMask;
    Platform::Engine::ObjectRef<Modules::ChangeSceneMask> ChangeSceneMask;
    Platform::Engine::ObjectRef<Modules::PopupMessageController> PopupMessageController;
    // Scale of a popup over its opening (input 0..1) and its closing (input 1..0).
    AnimationCurve DialogShowAnimationScaleAnimation = AnimationCurve::ZeroToOne();
    AnimationCurve DialogHideAnimationScaleAnimation = AnimationCurve::ZeroToOne();
    // Length of a popup's opening and closing.
    float DialogAnimationDuration = 0.2f;
    // Length of each half of a screen fade.
    float SceneEffectDuration = 0.5f;

    SceneController();
    SceneController(const SceneController& other);

    // Requests a change to the screen class `sceneTypeName`; `postProcessor` (may be empty) sets
    // the screen up once it has started. Sets the time scale to 1, also when queued.
    std::shared_ptr<SceneHandler> ChangeScene(std::string_view sceneTypeName, SceneHandler::SetupDelegate postProcessor);
    const std::shared_ptr<SceneHandler>& CurrentScene() const { return _CurrentScene; }
    const std::shared_ptr<SceneHandler>& TransitionScene() const { return _TransitionScene; }
    bool IsBusy() const { return _IsBusy; }
    // A popup opening or closing runs; the template dialog's opening does so without IsBusy.
    bool PopupAnimating() const { return !_popupAnimations.empty(); }
    std::size_t QueueCount() const { return _QueueList.size(); }
    std::size_t LoadingCount() const { return _LoadingList.size(); }
    int SceneAge() const { return _sceneAge; }

    // Called by every screen at its first run.
    void OnStartScene(SceneBase& sceneObject);
    void SceneEnterTransitionIfEnabled();
    // The toast of "Common_ToastBackKey" in white.
    void ShowBackKeyToast();

    // Popups. The handle names the popup's scene; `postProcessor` (may be empty) sets it up.
    std::shared_ptr<PopupHandler> PopupDialog(std::string_view popupTypeName, PopupHandler::SetupDelegate postProcessor);
    // Called by every popup at its first run.
    void OnStartPopup(PopupBase& popupObject);
    // Closes a popup on the stack: the top one animated, a lower one at once. A popup not on the
    // stack is ignored with a warning.
    void ClosePopup(PopupBase& popupObject);
    // Unloads every popup at once, also one that is animating.
    void CloseAllPopups();
    // The top popup or null.
    PopupBase* CurrentPopupObject() const;
    // Bottom first.
    const std::vector<std::shared_ptr<PopupHandler>>& PopupStack() const { return _PopupStack; }

    // Sub-scenes: null when a load of that scene is already pending (its callback is dropped).
    std::shared_ptr<SubSceneHandler> LoadSubScene(const std::string& name, SubSceneHandler::SetupDelegate onSceneLoadDelegate);
    void UnloadSubScene(const std::string& name);
    void OnStartSubScene(SubSceneBase& subSceneObject);

    // Display: assigns the modes of the screen (and, once popups exist, of the popup stack).
    void SetupCamera(bool showPrev, bool showCur, float curPopupBGAlpha);
    void SetupHeaderFooter();

    static bool IsRequireBattle(std::string_view sceneName);
    static std::vector<std::string> GetSceneNames();
    static std::optional<std::string> GetMainSceneName();
    static std::vector<std::string> GetDependSceneList(std::string_view mainScene, bool noExistsOnly);
    static std::vector<std::string> GetUndependSceneList(std::string_view mainScene, bool existsOnly);
    // "Top", "Battle" or "Menu".
    static std::string_view GetSceneGroup(std::string_view sceneName);
    static void SetupUIAudio(const std::string* sceneName);
    static bool IsRequireHeader(std::string_view sceneName);
    static bool IsRequireFooter(std::string_view sceneName);

    // Layer moves of the display modes.
    static void SetupSceneMode(const std::vector<Platform::Engine::GameObject*>& objects,
                               const std::vector<Platform::Engine::ObjectRef<Platform::Engine::Camera>>* cameras, SceneMode mode);
    static void SetupSceneLayer(Platform::Engine::GameObject& tree, SceneMode mode);
    static void ReplaceLayer(const std::vector<Platform::Engine::GameObject*>& objects, std::uint32_t origLayerMask0,
                             int newLayer0, std::uint32_t origLayerMask1, int newLayer1, std::uint32_t origLayerMask2,
                             int newLayer2);
    static void ReplaceLayerRecursively(Platform::Engine::GameObject& tree, std::uint32_t origLayerMask0, int newLayer0,
                                        std::uint32_t origLayerMask1, int newLayer1, std::uint32_t origLayerMask2,
                                        int newLayer2);
    static std::vector<Platform::Engine::ObjectRef<Platform::Engine::Camera>> GetSceneCamera(
        const std::vector<Platform::Engine::GameObject*>& objects);
    static void ResolveLayers(const Platform::Engine::Engine& engine);

protected:
    void Start() override;
    void Update() override;
    void UserOnDestroy() override;
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

private:
    void OnSceneLoaded(Platform::Engine::Scene& scene, Platform::Engine::LoadSceneMode mode);
    void ChangeSceneInternal(const std::shared_ptr<SceneHandler>& handle);
    void SceneOnLeaveTransitionStart();
    void SceneOnLeaveTransitionFinished();
    void OnStartSceneInternal(const std::shared_ptr<SceneHandler>& handle);
    void OnStartSubSceneInternal(const std::shared_ptr<SubSceneHandler>& handle);
    void SceneOnEnterTransitionStart();
    void SceneOnEnterTransitionFinished();
    void BackKey();
    void PopupDialogInternal(const std::shared_ptr<PopupHandler>& handle);
    void OnStartPopupInternal(const std::shared_ptr<PopupHandler>& handle);
    Platform::Engine::Routine OpenPopupAnimation(std::shared_ptr<PopupHandler> handle, int id);
    Platform::Engine::Routine ClosePopupAnimation(std::shared_ptr<PopupHandler> handle, int id);
    void EndPopupAnimation(int id);
    void StopPopupAnimations();
    // A holder of the busy flag is done: the flag drops unless a screen change, a popup load or
    // a popup animation that holds it still runs. Never raises the flag.
    void ReleaseBusy();
    void SetAnimationScale(PopupBase& popup, float scale);
    Platform::Engine::Routine LeaveFade();
    Platform::Engine::Routine EnterFade();
    void SetCoverAlpha(float alpha, bool isBlack);

    std::shared_ptr<SceneHandler> _CurrentScene;
    std::vector<std::shared_ptr<HandlerBase>> _QueueList;
    std::vector<std::shared_ptr<HandlerBase>> _LoadingList;
    std::vector<std::shared_ptr<HandlerBase>> _orphans;  // scratch of the per-frame pass
    std::shared_ptr<SceneHandler> _TransitionScene;
    bool _LeaveIsDone = false;
    bool _StartIsDone = false;
    bool _IsBusy = false;
    int _sceneAge = -1;
    std::vector<std::shared_ptr<PopupHandler>> _PopupStack;
    // What a running opening or closing holds, so that CloseAllPopups can take it back.
    struct PopupAnimation {
        int id = 0;
        Platform::Engine::RoutineHandle routine;
        std::string lockKey;
        Platform::Engine::ObjectRef<PopupBase> closing;  // a popup already off the stack
        bool holdsBusy = false;  // the flag was up when it started (not a template dialog's own)
    };
    std::vector<PopupAnimation> _popupAnimations;
    int _nextPopupAnimationId = 1;
    Modules::Common::Connection _sceneLoadedConnection;
};

// A menu screen's own camera under `parent`: behind the popups, drawing only `layer` on a clear of
// `background`, one world unit per screen pixel.
Platform::Engine::Camera& AddScreenCamera(Platform::Engine::Engine& e, Platform::Engine::Transform& parent, int layer,
                                          Platform::Engine::Color background);

}  // namespace Modules
