#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/scenario/SchemaNamespaces.h"

namespace engine::xml {
class Writer;
}

namespace Schemas::binding {

// What one read, write or validation pass carries along: the source name and the
// element path for messages ("XML/Scenarios/DM01: /EmergencyScenario/...: missing"),
// the namespaces of this pass, the first failure, and the writer when writing.
class Context {
public:
    explicit Context(std::string_view sourceName);

    const std::string& Namespace(SchemaDocument document) const {
        return namespaces_[static_cast<std::size_t>(document)];
    }

    // Keeps the first failure and returns false, so a reader can `return cx.Fail(...)`.
    bool Fail(std::string_view reason);
    // A failure at a member below the current element ("ToRow", "Tracks/Track[2]").
    bool FailAt(std::string_view relativePath, std::string_view reason);
    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }

    class Scope {
    public:
        explicit Scope(Context& cx) : cx_(&cx) {}
        Scope(Scope&& o) noexcept : cx_(o.cx_) { o.cx_ = nullptr; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() {
            if (cx_) cx_->path_.pop_back();
        }

    private:
        Context* cx_;
    };
    [[nodiscard]] Scope Enter(std::string segment);
    [[nodiscard]] Scope EnterItem(std::string_view name, std::size_t oneBasedIndex);

    engine::xml::Writer* writer = nullptr;

private:
    std::string source_;
    std::array<std::string, 5> namespaces_;
    std::vector<std::string> path_;
    bool failed_ = false;
    std::string error_;
};

}  // namespace Schemas::binding
