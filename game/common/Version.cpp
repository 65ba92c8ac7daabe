/*
 * Publishes the scene's version label through static handles in Awake; GetVersion depends on that
 * having run.
 */
#include "game/common/Version.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

CABINDRILL_COMPONENT(Version);

engine::Handle<Version> Version::instance;
engine::Handle<engine::ui::Text> Version::text;

void Version::Awake() {
    instance = this;
    text = gameObject().GetComponent<engine::ui::Text>();
}
