#pragma once
#include <string>
#include <string_view>

// Each scenario document has its own namespace: the setting "SchemaNamespaceBase"
// followed by "/<Document>.xsd". The assets are written against the default base.
namespace Schemas {

enum class SchemaDocument { EmergencyScenario, AircraftDefinition, PersonBehavior, ComplexBehavior, BrimlowScenario };

inline constexpr std::string_view kSchemaNamespaceBaseKey = "SchemaNamespaceBase";
inline constexpr std::string_view kDefaultSchemaNamespaceBase = "http://schemas.cabindrill.example";

// The setting, or the default when it is unset or empty.
std::string SchemaNamespaceBase();
// Also the root element's name.
std::string_view DocumentName(SchemaDocument document);
std::string NamespaceOf(SchemaDocument document);

}  // namespace Schemas
