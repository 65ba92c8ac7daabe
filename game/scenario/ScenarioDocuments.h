#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/xml/XmlResult.h"
#include "game/scenario/AircraftDefinitionType.h"
#include "game/scenario/BrimlowScenarioType.h"
#include "game/scenario/ComplexBehaviorType.h"
#include "game/scenario/EmergencyScenarioType.h"

// Reading and writing the scenario documents.
//
// Where things are:
//   data classes   game/scenario/*Type.h (namespace Schemas; members named as the elements)
//   enumerations   game/scenario/SchemaEnumerations.h (Identifier, DocumentText, ...)
//   namespaces     game/scenario/SchemaNamespaces.h (setting "SchemaNamespaceBase")
//   runtime positions  game/scenario/{Quorvin,Coordinate,Placeholder}Position.h
//   the binding tables game/scenario/binding/*Bindings.cpp, one per document
//   XML underneath engine/xml/ (namespace-aware reader, writer, invariant values)
//
// Root is one of EmergencyScenarioType, AircraftDefinitionType, ComplexBehaviorType and
// BrimlowScenarioType. A read gives the whole document or an error naming the source,
// the element path and the reason, e.g. "XML/Scenarios/DM01: /EmergencyScenario/
// DynamicData/PassengersTracks/PassengerBehaviorTrack[3]/InitialSeat: missing"; it is
// followed by a check of the limits the game relies on (required members, row order,
// unique exits, enough tracks, percentages within 0..100). Nothing throws.
namespace Schemas {

template <class T>
using ReadResult = engine::xml::Result<Ptr<T>>;

// From document text; sourceName is what errors call it (a resource path or a file).
template <class Root>
ReadResult<Root> ReadDocument(std::string_view text, std::string_view sourceName);
// From the text resource at a path such as "XML/AircraftDefinitions/AirbusA320".
template <class Root>
ReadResult<Root> LoadDocument(std::string_view resourcePath);
template <class Root>
ReadResult<Root> ReadDocumentFile(const std::filesystem::path& file);

// UTF-8 text without a byte-order mark.
template <class Root>
std::string WriteDocument(const Root& document);
// Replaces the file only once the whole text is written; gives the error, or "".
template <class Root>
std::string WriteDocumentFile(const Root& document, const std::filesystem::path& file);

// The limits checked after reading, for a document built in memory: the error, or "".
template <class Root>
std::string ValidateDocument(const Root& document, std::string_view sourceName);

// Member-by-member equality through the whole tree (NaN equals NaN). T is a root or
// PersonBehaviorType.
template <class T>
bool DocumentsEqual(const T& a, const T& b);

}  // namespace Schemas
