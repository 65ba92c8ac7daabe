#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/scenario/BrimlowScenarioType.h"

// The generator editor's scenario files: one "BrimlowScenario" document per scenario,
// named after the scenario, in one folder ("BRIMLOWScenarios" below the working folder).
class BrimlowScenarioFiles {
public:
    static constexpr const char* kFolder = "BRIMLOWScenarios";

    struct Entry {
        std::filesystem::path file;
        Schemas::Ptr<Schemas::BrimlowScenarioType> scenario;
    };

    // Why the name cannot be a file of its own in the folder, or "" when it can. Refused:
    // empty, ".", "..", a path separator, a control character.
    static std::string RefuseName(std::string_view name);
    // Creates the folder when missing and writes <name>.xml whole, replacing an older one.
    // Gives the error, or "" once written; a refused name, or a scenario the reader would
    // refuse (ranges out of order, percentages beyond 0..100), writes nothing.
    static std::string Save(const std::filesystem::path& folder, const Schemas::BrimlowScenarioType& scenario);
    // The readable scenarios of the folder in the order the file system lists them. A file
    // that is not a readable scenario is skipped with a line in the log; a missing folder
    // gives an empty list.
    static std::vector<Entry> List(const std::filesystem::path& folder);
    // One file, or null with the reason logged.
    static Schemas::Ptr<Schemas::BrimlowScenarioType> Read(const std::filesystem::path& file);
};
