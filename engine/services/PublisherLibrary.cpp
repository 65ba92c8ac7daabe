/*
 * Keeps the publisher library in one slot shared by accessor and installer.
 */
#include "engine/services/PublisherLibrary.h"

#include "engine/services/BackendSlot.h"
#include "engine/services/NullPublisherLibrary.h"

namespace engine {

using PublisherSlot = BackendSlot<PublisherLibrary, NullPublisherLibrary>;

PublisherLibrary& PublisherLibrary::Instance() { return PublisherSlot::Get(); }

// The store-settled handler lives in the backend, so it goes with the one replaced.
void PublisherLibrary::Install(std::unique_ptr<PublisherLibrary> backend) { PublisherSlot::Set(std::move(backend)); }

}  // namespace engine
