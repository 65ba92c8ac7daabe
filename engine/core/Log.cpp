/*
 * Sends each log line to one replaceable sink guarded by a mutex, or to standard error when that
 * sink is empty. A LogCapture installs itself as the sink, stores lines under a mutex of its own
 * and puts the earlier sink back when destroyed, so nested captures must end in reverse order of
 * creation.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {
namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

Debug::Sink& CurrentSink() {
    static Debug::Sink sink;
    return sink;
}

void DefaultSink(LogLevel level, std::string_view line) {
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    // A string_view need not end in a null, so its length goes in as the precision.
    std::fprintf(stderr, "%s%.*s\n", prefix, int(line.size()), line.data());
}

}  // namespace

void Debug::Write(LogLevel level, std::string_view line) {
    // Copied under the lock but called outside it, so a sink may itself log or call SetSink
    // without deadlocking.
    Sink sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = CurrentSink();
    }
    if (sink)
        sink(level, line);
    else
        DefaultSink(level, line);
}

Debug::Sink Debug::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    Sink old = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return old;
}

LogCapture::LogCapture(bool echo) : echo_(echo) {
    previous_ = Debug::SetSink([this](LogLevel level, std::string_view line) {
        {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        }
        if (echo_) {
            if (previous_)
                previous_(level, line);
            else
                DefaultSink(level, line);
        }
    });
}

LogCapture::~LogCapture() { Debug::SetSink(std::move(previous_)); }

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine
