/*
 * Turns styled runs into positioned pieces of text that fit a box. The runs are cut into words,
 * spaces, single CJK characters and newlines; these fill lines greedily by measured width, lines
 * lose their trailing spaces, and the block is then aligned. Neighbouring pieces of one style on a
 * line are joined again on the way out.
 */
#include "engine/desktop/TextLayout.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

namespace engine {

namespace {
constexpr float kLineSpacing = 1.15f;

bool BreaksAnywhere(unsigned c) { return c >= 0x2E80; }  // CJK scripts and their punctuation

// `run` is an index into the caller's runs, from which size and style are looked up. Newlines
// carry it too, to give an empty line its height.
struct Token {
    std::string text;
    std::size_t run;
    bool space = false, newline = false;
};

// "Hi you" gives "Hi", " " and "you". Each space or tab becomes a token of its own, a tab as a
// single space.
std::vector<Token> Tokenise(const std::vector<ui::TextRun>& runs) {
    std::vector<Token> out;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::string& s = runs[r].text;
        const char* p = s.data();
        const char* end = p + s.size();
        bool inWord = false;  // a word runs on across runs of other styles only when no break lies between
        while (p < end) {
            unsigned c = 0;
            // At least one byte is consumed each time, so the loop comes to its end.
            int n = std::max(ImTextCharFromUtf8(&c, p, end), 1);
            std::string ch(p, std::size_t(n));
            p += n;
            if (c == '\n') {
                out.push_back({"", r, false, true});
                inWord = false;
            } else if (c == ' ' || c == '\t') {
                out.push_back({" ", r, true, false});
                inWord = false;
            } else if (BreaksAnywhere(c)) {
                out.push_back({ch, r});
                inWord = false;
            } else if (inWord) {
                out.back().text += ch;
            } else {
                out.push_back({ch, r});
                inWord = true;
            }
        }
    }
    return out;
}
}  // namespace

Vector2 TextAlign(ui::TextAlignment alignment, bool buttonLabel) {
    switch (alignment) {
        case ui::TextAlignment::Center: return {0.5f, 0.5f};
        case ui::TextAlignment::Right: return {1, 0};
        case ui::TextAlignment::Left: return {0, 0};
        case ui::TextAlignment::Auto: break;
    }
    return buttonLabel ? Vector2{0.5f, 0.5f} : Vector2{0, 0};
}

std::vector<PlacedText> LayOutText(const std::vector<ui::TextRun>& runs, const ImFont& font, float scale,
                                   float left, float top, float width, float height, Vector2 align) {
    auto sizeOf = [&](const Token& t) { return std::max(1.0f, float(runs[t.run].size) * scale); };
    auto measure = [&](const Token& t) {
        return font.CalcTextSizeA(sizeOf(t), FLT_MAX, 0, t.text.c_str(), t.text.c_str() + t.text.size()).x;
    };

    struct Line {
        std::vector<std::pair<const Token*, float>> tokens;  // with their widths
        float width = 0, height = 0;
    };
    // The lines keep pointers into this vector, so it must not change or go away while they are in
    // use.
    std::vector<Token> tokens = Tokenise(runs);
    std::vector<Line> lines(1);
    for (const Token& t : tokens) {
        if (t.newline) {
            // A blank line takes the size of the run its newline came from: at size 20 it moves
            // the text down by 20 * 1.15 = 23.
            if (lines.back().height == 0) lines.back().height = sizeOf(t);
            lines.emplace_back();
            continue;
        }
        float w = measure(t);
        Line* line = &lines.back();
        // In a width of 100, a word of 30 after 80 moves to a new line, while a space stays and is
        // trimmed later. A token too wide for an empty line is placed there whole.
        if (!line->tokens.empty() && !t.space && line->width + w > width) {
            lines.emplace_back();
            line = &lines.back();
        }
        // Spaces at the very start of the text are kept as an indent.
        if (t.space && line->tokens.empty() && lines.size() > 1) continue;  // no line starts with a space
        line->tokens.emplace_back(&t, w);
        line->width += w;
        line->height = std::max(line->height, sizeOf(t));
    }
    // Done before aligning, as trailing spaces would push centred and right-aligned lines to the
    // left.
    for (Line& l : lines) {
        while (!l.tokens.empty() && l.tokens.back().first->space) {
            l.width -= l.tokens.back().second;
            l.tokens.pop_back();
        }
    }

    float total = 0;
    for (const Line& l : lines) total += l.height * kLineSpacing;
    // Text taller than the box starts at its top whatever the alignment; 60 in a box of 100,
    // centred, starts 20 down.
    float y = top + std::max(0.0f, height - total) * align.y;
    std::vector<PlacedText> out;
    for (const Line& l : lines) {
        float x = left + (width - l.width) * align.x;
        float lineHeight = l.height * kLineSpacing;
        for (auto [t, w] : l.tokens) {
            const ui::TextRun& run = runs[t->run];
            float size = sizeOf(*t);
            // Smaller text sits on the line's baseline, roughly.
            float drop = (l.height - size) * 0.8f;
            PlacedText* last = out.empty() ? nullptr : &out.back();
            // Equal y keeps pieces of different lines apart. Exact comparison works because tokens
            // of one size on one line compute y the same way.
            bool sameStyle = last && last->y == y + drop && last->size == size && last->color == run.color &&
                             last->bold == run.bold && last->italic == run.italic;
            if (sameStyle) {
                last->text += t->text;
            } else {
                out.push_back({t->text, x, y + drop, size, run.color, run.bold, run.italic});
            }
            x += w;
        }
        y += lineHeight;
    }
    return out;
}

}  // namespace engine
