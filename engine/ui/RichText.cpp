/*
 * Turns tagged text into styled runs in two passes. The first finds the tags and pairs them by
 * kind, dropping those without a partner; the second cuts the text at the remaining tags and
 * tracks the current style. Stripping joins the text of the same runs, so both agree on what
 * counts as a tag.
 */
#include "engine/ui/RichText.h"

#include <charconv>
#include <optional>

namespace engine::ui {

namespace {
std::optional<Color> ParseHexColor(std::string_view hex) {
    if (hex.size() < 2 || hex[0] != '#' || (hex.size() != 7 && hex.size() != 9)) return std::nullopt;
    // Alpha stays 1 when only six digits are given; "#FF000080" yields 1, 0, 0 and about 0.5.
    float ch[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i * 2 + 1 < hex.size(); ++i) {
        unsigned v = 0;
        auto first = hex.data() + 1 + i * 2;
        auto [end, ec] = std::from_chars(first, first + 2, v, 16);
        // from_chars stops at the first character that is no hex digit, so a pair like "1G" parses
        // but ends early and is refused here.
        if (ec != std::errc() || end != first + 2) return std::nullopt;
        ch[i] = float(v) / 255.0f;
    }
    return Color(ch[0], ch[1], ch[2], ch[3]);
}

enum class TagKind { Bold, Italic, Color, Size };

struct Tag {
    std::size_t begin, end;  // of the whole "<...>"
    TagKind kind;
    bool closing;
    Color color;
    int size = 0;
    bool matched = false;
};

std::optional<Tag> ParseTag(std::string_view body) {
    Tag t{0, 0, TagKind::Bold, false, {}, 0, false};
    if (body.starts_with("/")) {
        t.closing = true;
        body.remove_prefix(1);
        if (body == "b") t.kind = TagKind::Bold;
        else if (body == "i") t.kind = TagKind::Italic;
        else if (body == "color") t.kind = TagKind::Color;
        else if (body == "size") t.kind = TagKind::Size;
        else return std::nullopt;
        return t;
    }
    if (body == "b") return t;
    if (body == "i") return t.kind = TagKind::Italic, t;
    if (body.starts_with("color=")) {
        auto c = ParseHexColor(body.substr(6));
        if (!c) return std::nullopt;
        t.kind = TagKind::Color;
        t.color = *c;
        return t;
    }
    if (body.starts_with("size=")) {
        auto v = body.substr(5);
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), t.size);
        // The number must fill the whole value and be positive: "12px", "0" and an empty size are
        // not tags.
        if (ec != std::errc() || end != v.data() + v.size() || t.size <= 0) return std::nullopt;
        t.kind = TagKind::Size;
        return t;
    }
    return std::nullopt;
}

// The tags of a text, each opening one paired with the closing one of its kind that
// ends it; unpaired ones stay unmatched (and so are shown as text).
std::vector<Tag> PairedTags(std::string_view text) {
    std::vector<Tag> tags;
    // One stack per TagKind, holding indices into tags because push_back may move the elements.
    std::vector<std::size_t> open[4];
    for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1)) {
        auto close = text.find('>', i + 1);
        if (close == std::string_view::npos) break;
        auto tag = ParseTag(text.substr(i + 1, close - i - 1));
        // The search resumes just after this '<', not after the '>', so in "a < <b>x</b>" the
        // stray bracket does not swallow the real tag.
        if (!tag) continue;
        tag->begin = i;
        tag->end = close + 1;
        auto& stack = open[int(tag->kind)];
        if (!tag->closing) {
            stack.push_back(tags.size());
        } else if (!stack.empty()) {
            // A closing tag takes the latest open one of its kind. In "<b><b>x</b>" the inner pair
            // matches and the first tag remains text.
            tags[stack.back()].matched = tag->matched = true;
            stack.pop_back();
        }
        tags.push_back(*tag);
        i = close;
    }
    std::erase_if(tags, [](const Tag& t) { return !t.matched; });
    return tags;
}
}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, int baseSize) {
    std::vector<TextRun> runs;
    std::vector<Color> colors{baseColor};
    std::vector<int> sizes{baseSize};
    // Counters rather than flags, so closing an inner bold leaves an outer one in force.
    int bold = 0, italic = 0;
    std::size_t from = 0;
    auto emit = [&](std::size_t to) {
        // Adjacent tags, or one at either end of the text, give no empty run.
        if (to > from)
            runs.push_back({std::string(text.substr(from, to - from)), colors.back(), sizes.back(), bold > 0,
                            italic > 0});
    };
    for (const Tag& t : PairedTags(text)) {
        emit(t.begin);
        from = t.end;
        int step = t.closing ? -1 : 1;
        switch (t.kind) {
        case TagKind::Bold: bold += step; break;
        case TagKind::Italic: italic += step; break;
        case TagKind::Color:
            // The base entry is never popped, because each closing tag kept by PairedTags follows
            // an opening one of its kind.
            if (t.closing) colors.pop_back();
            else colors.push_back(t.color);
            break;
        case TagKind::Size:
            if (t.closing) sizes.pop_back();
            else sizes.push_back(t.size);
            break;
        }
    }
    emit(text.size());
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    // Colour and size are placeholders; only the text of the runs is used.
    for (auto& r : ParseRichText(text, Color::white(), 14)) out += r.text;
    return out;
}

}  // namespace engine::ui
