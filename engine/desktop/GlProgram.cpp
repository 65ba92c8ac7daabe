/*
 * Turns a pair of shader sources into a linked OpenGL program and owns its id. Build compiles both
 * stages, links them and hands the id to the returned object only once linking has succeeded, so
 * an id of 0 marks failure throughout. Compile and Log supply the stage errors, which Build
 * prefixes with the program's name.
 */
#include "engine/desktop/GlProgram.h"

#include <vector>

#include "engine/desktop/Gl.h"

namespace engine {

namespace {
std::string Log(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed character, so an object without a log still yields an empty, terminated
    // string.
    std::vector<char> text(std::size_t(std::max(length, 1)));
    program ? glGetProgramInfoLog(object, length, nullptr, text.data())
            : glGetShaderInfoLog(object, length, nullptr, text.data());
    return text.data();
}

GLuint Compile(GLenum kind, std::string_view source, std::string& error) {
    GLuint s = glCreateShader(kind);
    const char* text = source.data();
    auto length = GLint(source.size());
    // The length goes along because a string_view need not end in a null character.
    glShaderSource(s, 1, &text, &length);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = (kind == GL_VERTEX_SHADER ? "vertex stage: " : "fragment stage: ") + Log(s, false);
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

GlProgram& GlProgram::operator=(GlProgram&& o) noexcept {
    if (this != &o) {
        if (id_) glDeleteProgram(id_);
        id_ = o.id_;
        o.id_ = 0;
    }
    return *this;
}

GlProgram GlProgram::Build(std::string_view name, std::string_view vertex, std::string_view fragment,
                           std::string& error) {
    GlProgram p;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    // A failed vertex stage skips the fragment stage, so `error` keeps the first log.
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment, error) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        error = std::string(name) + " program, " + error;
        return p;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    // While attached, the shaders are only marked for deletion; they go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = std::string(name) + " program, linking: " + Log(id, true);
        glDeleteProgram(id);
        return p;
    }
    p.id_ = id;
    return p;
}

void GlProgram::Use() const { glUseProgram(id_); }
int GlProgram::Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

}  // namespace engine
