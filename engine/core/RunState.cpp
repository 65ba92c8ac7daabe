/*
 * Keeps reset callbacks in a list created on first use, so static initialisers can register, and
 * runs them in registration order.
 */
#include "engine/core/RunState.h"

#include <vector>

namespace engine {
namespace {

std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}

}  // namespace

bool RunState::OnNewRun(std::function<void()> reset) {
    Resets().push_back(std::move(reset));
    return true;
}

void RunState::ResetAll() {
    for (auto& reset : Resets()) reset();
}

}  // namespace engine
