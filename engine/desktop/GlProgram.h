#pragma once
#include <string>
#include <string_view>

namespace engine {

// A linked vertex + fragment program. Compiling needs a current context.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(GlProgram&& o) noexcept : id_(o.id_) { o.id_ = 0; }
    GlProgram& operator=(GlProgram&& o) noexcept;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // An invalid program with the compiler's log in `error` when the sources are wrong.
    static GlProgram Build(std::string_view name, std::string_view vertex, std::string_view fragment,
                           std::string& error);

    bool valid() const { return id_ != 0; }
    unsigned id() const { return id_; }
    void Use() const;
    int Uniform(const char* name) const;

private:
    unsigned id_ = 0;
};

}  // namespace engine
