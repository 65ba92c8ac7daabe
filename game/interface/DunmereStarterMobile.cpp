/*
 * Prepares the run and moves on to the menu scene. Awake creates the record store, so it is
 * requested before Start calls DBManager::sendData; Start fills in missing look settings and saves
 * them.
 */
#include "game/interface/DunmereStarterMobile.h"

#include "engine/core/Registry.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "game/interface/LevelTable.h"
#include "game/interface/SettingsKeys.h"
#include "game/services/DBManager.h"

using engine::Settings;

void DunmereStarterMobile::Awake() {
    // The store lives for the whole run; coming back to this scene must not make a second.
    if (!world().Find("DBManager(Clone)")) engine::Resources::Instantiate("DBManager");
}

void DunmereStarterMobile::Start() {
    world().scenes().LoadScene(LevelTable::MenuScene);
    // The -1 default marks a value that was never stored, so a saved sensitivity of 0 is kept and
    // later starts overwrite nothing.
    if (Settings::GetInt(SettingsKeys::IntSensitivity, -1) == -1) Settings::SetInt(SettingsKeys::IntSensitivity, 50);
    for (const char* axis : {SettingsKeys::InvertVerticalAxis, SettingsKeys::InvertHorizontalAxis})
        if (Settings::GetString(axis, "").empty()) Settings::SetString(axis, "No");
    Settings::Save();
    DBManager::sendData();
}

void DunmereStarterMobile::AcceptTerms() {
    Settings::SetInt(SettingsKeys::TermsAccepted, 1);
    Settings::Save();
}

CABINDRILL_COMPONENT(DunmereStarterMobile);
