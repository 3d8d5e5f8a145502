/*
 * Hands the scene builders of the menu's popups and screen to one engine in a single call. It has
 * to run before any of them is opened by name, since the frame finds a popup by its registered
 * scene.
 */
#include "menu/MenuScenes.h"

#include "menu/InformationDialogScene.h"
#include "menu/InheritanceCodeDialogScene.h"
#include "menu/LeastScreens.h"
#include "menu/LanguageDialogScene.h"
#include "menu/MaintenanceDialog.h"
#include "menu/MenuDialogScene.h"
#include "menu/PresentDialogScene.h"
#include "menu/PrivacyDialog.h"
#include "menu/SettingDialogScene.h"
#include "menu/TemplateScene.h"

namespace Modules::Menu {

void RegisterMenuScenes(Platform::Engine::Engine& engine) {
    InheritanceCodeDialogScene::Register(engine);
    InheritanceCodeInputDialogScene::Register(engine);
    InheritanceCodeConfirmDialogScene::Register(engine);
    InformationDialogScene::Register(engine);
    MaintenanceDialog::Register(engine);
    PrivacyDialog::Register(engine);
    TemplateScene::Register(engine);
    RegisterLeastScreens(engine);
    MenuDialogScene::Register(engine);
    SettingDialogScene::Register(engine);
    LanguageDialogScene::Register(engine);
    PresentDialogScene::Register(engine);
    // Declared in PresentDialogScene.h together with the present box, hence no include of its own.
    RankingDialogScene::Register(engine);
}

}  // namespace Modules::Menu
