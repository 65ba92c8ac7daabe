/*
 * Saves a scenario as an XML file named after it and reads one file or a whole folder back. Save
 * checks the name first, then the content, and touches the disk only after both pass. List passes
 * each regular file to Read, so both ways of loading accept the same files.
 */
#include "game/generator/BrimlowScenarioFiles.h"

#include <system_error>

#include "engine/core/Log.h"
#include "game/scenario/ScenarioDocuments.h"

using namespace Schemas;
namespace fs = std::filesystem;

std::string BrimlowScenarioFiles::RefuseName(std::string_view name) {
    if (name.empty()) return "the scenario has no name";
    if (name == "." || name == "..") return "\"" + std::string(name) + "\" is not a file name";
    // Unsigned, so bytes of non-ASCII UTF-8 text compare as 0x80 and above instead of negative,
    // and are not taken for control characters.
    for (unsigned char c : name) {
        if (c == '/' || c == '\\') return "the name \"" + std::string(name) + "\" holds a path separator";
        if (c < 0x20 || c == 0x7f) return "the name holds a control character";
    }
    return "";
}

std::string BrimlowScenarioFiles::Save(const fs::path& folder, const BrimlowScenarioType& scenario) {
    const std::string name =
        scenario.BrimlowInitialData && scenario.BrimlowInitialData->BrimlowScenarioName
            ? *scenario.BrimlowInitialData->BrimlowScenarioName
            : std::string();
    if (std::string why = RefuseName(name); !why.empty()) return "not saved: " + why;
    // A file the reader would refuse is not written: it would only vanish from the list.
    const fs::path file = folder / (name + ".xml");
    if (std::string why = ValidateDocument(scenario, file.string()); !why.empty()) return "not saved: " + why;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return folder.string() + ": " + ec.message();
    return WriteDocumentFile(scenario, file);
}

Ptr<BrimlowScenarioType> BrimlowScenarioFiles::Read(const fs::path& file) {
    auto read = ReadDocumentFile<BrimlowScenarioType>(file);
    if (!read) {
        engine::Debug::LogWarning("scenario file skipped: " + read.error());
        return nullptr;
    }
    return *read;
}

std::vector<BrimlowScenarioFiles::Entry> BrimlowScenarioFiles::List(const fs::path& folder) {
    std::vector<Entry> out;
    std::error_code ec;
    // A failed type check skips one entry, as increment sets ec anew; a failed open or increment
    // ends the loop with the entries gathered so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (auto scenario = Read(it->path())) out.push_back({it->path(), scenario});
    }
    return out;
}
