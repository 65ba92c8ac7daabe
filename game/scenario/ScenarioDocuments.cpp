/*
 * Turns document text into a checked object tree and back again, for each of the four root types.
 * Resource and file loading differ only in how they fetch the text; both end in ReadDocument,
 * which parses, matches the root element, binds the tree and then checks its limits. Writing runs
 * the bindings the other way, into an XML writer. Each call makes its own binding::Context, which
 * collects the element path and the first failure.
 */
#include "game/scenario/ScenarioDocuments.h"

#include <exception>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Resources.h"
#include "engine/xml/XmlDocument.h"
#include "engine/xml/XmlWriter.h"
#include "game/scenario/binding/ObjectBinding.h"

namespace Schemas {
namespace {

// Picks the document kind at compile time. PersonBehavior has no branch, as it is not a root here,
// so using it stops at the static_assert.
template <class Root>
constexpr SchemaDocument DocumentOf() {
    if constexpr (std::is_same_v<Root, EmergencyScenarioType>) return SchemaDocument::EmergencyScenario;
    else if constexpr (std::is_same_v<Root, AircraftDefinitionType>) return SchemaDocument::AircraftDefinition;
    else if constexpr (std::is_same_v<Root, ComplexBehaviorType>) return SchemaDocument::ComplexBehavior;
    else {
        static_assert(std::is_same_v<Root, BrimlowScenarioType>, "not the root of a document");
        return SchemaDocument::BrimlowScenario;
    }
}

template <class Root>
ReadResult<Root> ReadUnguarded(std::string_view text, std::string_view sourceName) {
    using R = ReadResult<Root>;
    auto parsed = engine::xml::Document::Parse(text, sourceName);
    if (!parsed) return R::Failure(parsed.error());

    constexpr SchemaDocument document = DocumentOf<Root>();
    binding::Context cx(sourceName);
    binding::Element root = parsed.value()->Root();
    // The scope has to stay a named local: its destructor pops the segment, and errors from both
    // steps below need the root name at the head of their path.
    auto scope = cx.Enter(std::string(root.LocalName()));
    // The expected namespace depends on the configured base, so a document written against another
    // base is turned away here.
    if (!root.Is(cx.Namespace(document), DocumentName(document))) {
        cx.Fail("the root element must be " + std::string(DocumentName(document)) + " in namespace '" +
                cx.Namespace(document) + "' (found namespace '" + binding::Shortened(root.NamespaceUri()) + "')");
        return R::Failure(cx.Error());
    }
    Ptr<Root> result;
    if (!binding::ReadObject<Root>(result, root, cx)) return R::Failure(cx.Error());
    // CheckObject reports only through the context, hence the separate Failed() test. It runs on
    // the fully bound tree because some limits compare several members.
    binding::CheckObject<Root>(*result, cx);
    if (cx.Failed()) return R::Failure(cx.Error());
    return R::Success(std::move(result));
}

}  // namespace

template <class Root>
ReadResult<Root> ReadDocument(std::string_view text, std::string_view sourceName) {
    try {
        return ReadUnguarded<Root>(text, sourceName);
    } catch (const std::exception& e) {
        return ReadResult<Root>::Failure(std::string(sourceName) + ": " + e.what());
    }
}

template <class Root>
ReadResult<Root> LoadDocument(std::string_view resourcePath) {
    auto text = engine::Resources::LoadText(resourcePath);
    if (!text) return ReadResult<Root>::Failure(std::string(resourcePath) + ": no such resource");
    return ReadDocument<Root>(*text, resourcePath);
}

template <class Root>
ReadResult<Root> ReadDocumentFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // Inserting an empty file sets the fail bit on text, not on in, so an empty file passes this
    // test and is left to the parser.
    if (!in || in.bad()) return ReadResult<Root>::Failure(file.string() + ": cannot be read");
    return ReadDocument<Root>(text.str(), file.string());
}

template <class Root>
std::string WriteDocument(const Root& document) {
    constexpr SchemaDocument kind = DocumentOf<Root>();
    engine::xml::Writer writer;
    binding::Context cx("");
    // The writer must be set before WriteObject, which reaches it through the context.
    cx.writer = &writer;
    binding::WriteObject<Root>(document, DocumentName(kind), kind, cx);
    return writer.Finish();
}

template <class Root>
std::string WriteDocumentFile(const Root& document, const std::filesystem::path& file) {
    std::string text;
    try {
        // The text is complete before the disk is touched, so an exception here leaves the
        // existing file as it was.
        text = WriteDocument(document);
    } catch (const std::exception& e) {
        return file.string() + ": " + e.what();
    }
    // "DM01.xml" is first written as "DM01.xml.partial" in the same directory, which lets the
    // rename below swap it in.
    std::filesystem::path partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
        // Closing flushes the buffer, so an error such as a full disk may show only now; the test
        // has to come after it.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            return file.string() + ": cannot be written";
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        // The rename error has already been tested, so ec can be reused and the outcome of the
        // removal ignored.
        std::filesystem::remove(partial, ec);
        return file.string() + ": cannot be replaced";
    }
    return {};
}

template <class Root>
std::string ValidateDocument(const Root& document, std::string_view sourceName) {
    binding::Context cx(sourceName);
    // There is no element to take the name from, so the path starts with the name belonging to the
    // type.
    auto scope = cx.Enter(std::string(DocumentName(DocumentOf<Root>())));
    binding::CheckObject<Root>(document, cx);
    return cx.Error();
}

template <class T>
bool DocumentsEqual(const T& a, const T& b) {
    if constexpr (std::is_abstract_v<T>) {
        // typeid on a polymorphic reference gives the dynamic type. Both sides must match before
        // the variant's equal is called; a type without a variant entry compares unequal, even to
        // itself.
        if (typeid(a) != typeid(b)) return false;
        const auto* entry = binding::VariantsOf<T>().Find(a);
        return entry && entry->equal(a, b);
    } else {
        return binding::BindingOf<T>().Equal(a, b);
    }
}

// The template bodies are visible only in this source file, so each root must be instantiated
// here. A new root needs a line below and a branch in DocumentOf.
#define CABINDRILL_DOCUMENT_ROOT(Root)                                                              \
    template ReadResult<Root> ReadDocument<Root>(std::string_view, std::string_view);               \
    template ReadResult<Root> LoadDocument<Root>(std::string_view);                                 \
    template ReadResult<Root> ReadDocumentFile<Root>(const std::filesystem::path&);                 \
    template std::string WriteDocument<Root>(const Root&);                                          \
    template std::string WriteDocumentFile<Root>(const Root&, const std::filesystem::path&);        \
    template std::string ValidateDocument<Root>(const Root&, std::string_view);                     \
    template bool DocumentsEqual<Root>(const Root&, const Root&);

CABINDRILL_DOCUMENT_ROOT(EmergencyScenarioType)
CABINDRILL_DOCUMENT_ROOT(AircraftDefinitionType)
CABINDRILL_DOCUMENT_ROOT(ComplexBehaviorType)
CABINDRILL_DOCUMENT_ROOT(BrimlowScenarioType)
#undef CABINDRILL_DOCUMENT_ROOT

template bool DocumentsEqual<PersonBehaviorType>(const PersonBehaviorType&, const PersonBehaviorType&);

}  // namespace Schemas
