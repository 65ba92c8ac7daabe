#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Shapes shared by every scenario data class. A nested object, a string and a list
// may be absent (null, nullopt); an absent list differs from an empty one. Objects
// are shared so that the runtime can keep the requests, tracks and events of a
// document it plays without copying them.
namespace Schemas {

template <class T>
using Ptr = std::shared_ptr<T>;
template <class T>
using OptionalList = std::optional<std::vector<T>>;
using OptionalString = std::optional<std::string>;

}  // namespace Schemas
