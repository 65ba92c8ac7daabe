/*
 * Logs a missing part with the effect's kind and its owner's full hierarchy path.
 */
#include "game/effects/EffectParts.h"

#include "engine/core/Log.h"

void EffectParts::Missing(const std::string& what) const {
    engine::Debug::LogError(kind_ + " '" + Utility::GetPath(&owner_) + "': " + what);
}
