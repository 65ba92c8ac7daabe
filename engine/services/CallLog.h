#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What a stand-in backend was asked to do, in order, for tests to read.
struct RecordedCall {
    std::string name;
    std::vector<std::string> args;
    bool operator==(const RecordedCall&) const = default;
};

class CallLog {
public:
    void Add(std::string name, std::vector<std::string> args = {}) {
        calls_.push_back({std::move(name), std::move(args)});
    }
    const std::vector<RecordedCall>& calls() const { return calls_; }
    std::size_t Count(std::string_view name) const {
        std::size_t n = 0;
        for (const RecordedCall& c : calls_) n += c.name == name;
        return n;
    }
    void Clear() { calls_.clear(); }

private:
    std::vector<RecordedCall> calls_;
};

}  // namespace engine
