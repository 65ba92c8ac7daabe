#pragma once
#include "engine/core/Component.h"

// Components that scenes may carry and that do nothing.
class GameManager : public engine::Component {};
class ScreenShoter : public engine::Component {};
class CheckIosAppBridge : public engine::Component {};
