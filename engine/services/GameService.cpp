/*
 * Ties the game service's global accessor and installer to one shared slot, so both act on the
 * same held backend.
 */
#include "engine/services/GameService.h"

#include "engine/services/BackendSlot.h"
#include "engine/services/LocalGameService.h"

namespace engine {

using GameServiceSlot = BackendSlot<GameService, LocalGameService>;

GameService& GameService::Instance() { return GameServiceSlot::Get(); }

void GameService::Install(std::unique_ptr<GameService> backend) { GameServiceSlot::Set(std::move(backend)); }

}  // namespace engine
