#pragma once
// Class-wide services the frame calls out to that other subsystems own (preferences set-up,
// analytics, the tutorial state, texts, header and footer, interface audio, the web
// request queue). Until those subsystems bind them, each is an empty hook and the frame skips it;
// the binding code sets them once at start-up, tests set them per case.

#include "platform/engine/GameObject.h"
#include "platform/engine/render/Texture.h"

#include <functional>
#include <memory>
#include <string>

namespace Modules {

enum class DialogResult : int { CloseButton = 0, FirstButton = 1, SecondButton = 2 };

struct FrameServices {
    std::function<void()> SetupSystem;             // PlayerPrefs.SetupSystem
    std::function<void()> InvokeOnAppOpen;         // AnalyticsDispatcher.InvokeOnAppOpen
    std::function<bool()> IsTutorialFinished;      // TutorialManager.IsTutorialFinished; unbound: finished
    // LocalizedStrings.Common_ToastBackKey; unbound: the string table's text.
    std::function<std::string()> ToastBackKeyText;
    std::function<void(bool show)> HeaderLeft;     // HeaderLeft.Show / Hide
    std::function<void(bool show)> HeaderRight;    // HeaderRight.Show / Hide
    std::function<void(bool enabled)> HeaderRightInputEnabled;
    std::function<void(bool show)> Footer;         // Footer.Show / Hide
    std::function<void()> SetupUiBgm;              // AudioLoader.SetupUiBgm
    std::function<void()> SetupCommonUiSe;         // AudioLoader.SetupCommonUiSe
    std::function<void(const std::string&)> UnloadAudioClip;  // AudioLoader.UnloadAudioClip
    std::function<void(const std::string&)> PlayBgm;          // AudioEvent.Instance.OnPlayBgm
    std::function<void()> StopAllAudio;            // AudioEvent.Instance.StopAll
    std::function<void()> FlushRequests;           // HttpUtilities.Flush, when the queue exists
    // The request queue's return to the title (the title screen's forced return); unbound: a plain
    // change to the title screen.
    std::function<void()> GoTitle;
    // CommonDialog.CommonBackKey: opens the dialog "CommonBackKey" and reports the button.
    std::function<void(std::function<void(DialogResult)>)> CommonBackKey;
    std::function<void()> ClosePopup;              // SceneController.ClosePopup of the popup framework
    // A capture of the screen for a popup's background, used when no BlurTexture exists; it
    // answers once. Unbound: answered at once with no picture.
    std::function<void(std::function<void(std::shared_ptr<Platform::Engine::Bitmap>)>)> CaptureBlur;

    static FrameServices& Current();
    // Back to all hooks unbound.
    static void Reset();
};

}  // namespace Modules
