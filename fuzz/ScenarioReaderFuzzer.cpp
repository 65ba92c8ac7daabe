// Any bytes through every document reader. A read either fails with a message or gives
// a document that writes out and reads back equal; anything else stops the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "game/scenario/ScenarioDocuments.h"

namespace {

template <class Root>
void ReadWriteRead(std::string_view text, const char* kind) {
    auto first = Schemas::ReadDocument<Root>(text, "fuzz");
    if (!first) {
        if (first.error().rfind("fuzz: ", 0) != 0) {
            std::fprintf(stderr, "%s: error without its source: %s\n", kind, first.error().c_str());
            std::abort();
        }
        return;
    }
    std::string written = Schemas::WriteDocument(*first.value());
    auto second = Schemas::ReadDocument<Root>(written, "fuzz (written)");
    if (!second || !Schemas::DocumentsEqual(*first.value(), *second.value())) {
        std::fprintf(stderr, "%s: read-back differs: %s\n%s\n", kind, second.error().c_str(), written.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadWriteRead<Schemas::EmergencyScenarioType>(text, "EmergencyScenario");
    ReadWriteRead<Schemas::BrimlowScenarioType>(text, "BrimlowScenario");
    ReadWriteRead<Schemas::ComplexBehaviorType>(text, "ComplexBehavior");
    ReadWriteRead<Schemas::AircraftDefinitionType>(text, "AircraftDefinition");
    return 0;
}
