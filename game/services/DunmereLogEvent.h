/*
 * Value types for what happens during a play session: the base holds time and position, and each
 * derived struct adds either an action's name and target or the cause of an error.
 */
#pragma once
#include <string>

#include "engine/core/DateTime.h"
#include "engine/core/Math.h"
#include "game/levels/ErrorCauses.h"

// Play-session records: when (local wall-clock time) and where the player was.
struct DunmereLogEvent {
    engine::DateTime timestamp;
    engine::Vector3 position;

    DunmereLogEvent(engine::DateTime t, float x, float y, float z) : timestamp(t), position(x, y, z) {}
    // Being virtual, it makes the hierarchy polymorphic. The logger keeps base pointers and needs
    // this for the dynamic_casts that tell actions, fatal errors and non-fatal errors apart.
    virtual ~DunmereLogEvent() = default;
};

struct DunmereActionLogEvent : DunmereLogEvent {
    std::string behaviorName;
    std::string behaviorTarget;
    DunmereActionLogEvent(engine::DateTime t, float x, float y, float z, std::string name, std::string target)
        : DunmereLogEvent(t, x, y, z), behaviorName(std::move(name)), behaviorTarget(std::move(target)) {}
};

struct DunmereFatalErrorLogEvent : DunmereLogEvent {
    FatalErrorCause errorCause;
    DunmereFatalErrorLogEvent(engine::DateTime t, float x, float y, float z, FatalErrorCause cause)
        : DunmereLogEvent(t, x, y, z), errorCause(cause) {}
};

struct DunmereNonFatalErrorLogEventType : DunmereLogEvent {
    NonFatalErrorCause errorCause;
    DunmereNonFatalErrorLogEventType(engine::DateTime t, float x, float y, float z, NonFatalErrorCause cause)
        : DunmereLogEvent(t, x, y, z), errorCause(cause) {}
};
