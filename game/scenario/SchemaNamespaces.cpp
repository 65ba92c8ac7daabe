/*
 * Builds each document's namespace from one configurable base and the document's name, which
 * therefore serves both as root element name and as part of the namespace.
 */
#include "game/scenario/SchemaNamespaces.h"

#include "engine/core/Settings.h"

namespace Schemas {

std::string SchemaNamespaceBase() {
    std::string base = engine::Settings::GetString(std::string(kSchemaNamespaceBaseKey),
                                                   std::string(kDefaultSchemaNamespaceBase));
    // A setting that is present but empty also falls back to the default.
    return base.empty() ? std::string(kDefaultSchemaNamespaceBase) : base;
}

std::string_view DocumentName(SchemaDocument document) {
    switch (document) {
    case SchemaDocument::EmergencyScenario: return "EmergencyScenario";
    case SchemaDocument::AircraftDefinition: return "AircraftDefinition";
    case SchemaDocument::PersonBehavior: return "PersonBehavior";
    case SchemaDocument::ComplexBehavior: return "ComplexBehavior";
    case SchemaDocument::BrimlowScenario: return "BrimlowScenario";
    }
    // Reached only by a value outside the enum.
    return {};
}

std::string NamespaceOf(SchemaDocument document) {
    // The slash is added here, so a base ending in one would give a double slash and match nothing
    // written without it.
    return SchemaNamespaceBase() + "/" + std::string(DocumentName(document)) + ".xsd";
}

}  // namespace Schemas
