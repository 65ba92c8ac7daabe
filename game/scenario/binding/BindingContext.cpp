/*
 * Keeps the element path of one pass and turns its first failure into a message of source, path
 * and reason.
 */
#include "game/scenario/binding/BindingContext.h"

namespace Schemas::binding {

Context::Context(std::string_view sourceName) : source_(sourceName) {
    // The index is the SchemaDocument value. Resolving the namespaces once keeps the same base for
    // the whole pass.
    for (std::size_t i = 0; i < namespaces_.size(); ++i) namespaces_[i] = NamespaceOf(static_cast<SchemaDocument>(i));
}

bool Context::Fail(std::string_view reason) { return FailAt({}, reason); }

bool Context::FailAt(std::string_view relativePath, std::string_view reason) {
    // Later failures are dropped, so the message names the original cause.
    if (failed_) return false;
    failed_ = true;
    std::string path;
    for (const std::string& segment : path_) path += "/" + segment;
    if (!relativePath.empty()) path += "/" + std::string(relativePath);
    error_ = source_ + ": " + (path.empty() ? "/" : path) + ": " + std::string(reason);
    return false;
}

Context::Scope Context::Enter(std::string segment) {
    // Pushed before the Scope exists, whose destructor pops it again.
    path_.push_back(std::move(segment));
    return Scope(*this);
}

Context::Scope Context::EnterItem(std::string_view name, std::size_t oneBasedIndex) {
    return Enter(std::string(name) + "[" + std::to_string(oneBasedIndex) + "]");
}

}  // namespace Schemas::binding
