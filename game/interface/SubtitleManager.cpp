/*
 * Plays a text as a queue of timed sentences in one text widget. A new text replaces whatever is
 * running: it is split at the separator, its first sentence is shown at once, and the per-frame
 * update moves on as each one's time runs out. The optional sentence list doubles as the running
 * flag, so an empty optional means the update has nothing to do.
 */
#include "game/interface/SubtitleManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace {
// UTF-16 code units of a UTF-8 text: one per code point, two above the basic plane.
int Utf16Length(const std::string& s) {
    int n = 0;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length; a byte that fits no pattern counts as one unit,
        // so the scan still moves forward on malformed text.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        n += len == 4 ? 2 : 1;
        i += std::size_t(len);
    }
    return n;
}
}  // namespace

void SubtitleManager::Awake() { subtitleManagerInstance = this; }

void SubtitleManager::OnDestroy() {
    // A newer instance may have taken the handle, so only its current holder clears it.
    if (subtitleManagerInstance.get() == this) subtitleManagerInstance.reset();
}

void SubtitleManager::Start() {
    if (engine::GameObject* go = world().Find("SubtitleText")) subtitleText = go->GetComponent<engine::ui::Text>();
}

float SubtitleManager::DurationOf(const std::string& sentence) {
    // The floor holds up to 61 units (61 / 17.5 is about 3.49); 70 units give 4 s.
    return std::max(3.5f, float(Utf16Length(sentence)) / 17.5f);
}

void SubtitleManager::Show(const std::string& s) {
    if (engine::ui::Text* t = subtitleText.get()) t->text = s;
}

std::string SubtitleManager::shownText() const { return subtitleText ? subtitleText->text : std::string(); }

void SubtitleManager::StartNewSubtitle(const std::string& text) {
    if (text.empty()) {
        Show("");
        subtitleSentences.reset();
        return;
    }
    std::vector<std::string> parts;
    const std::string& sep = separator[0];
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(sep, start);
        std::string piece = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
        // Empty pieces are dropped, so doubled, leading or trailing separators cause no blank
        // pause.
        if (!piece.empty()) parts.push_back(piece);
        if (at == std::string::npos) break;
        start = at + sep.size();
    }
    if (parts.empty()) {  // separators only: nothing to show
        Show("");
        subtitleSentences.reset();
        return;
    }
    subtitleSentences = std::move(parts);
    currentSentence = 0;
    currentSentenceTime = 0;
    sentenceDuration = DurationOf((*subtitleSentences)[0]);
    Show((*subtitleSentences)[0]);
}

void SubtitleManager::Update() {
    if (!subtitleSentences) return;
    // Time is added only after this test fails, so the switch comes on the frame after the total
    // has passed the duration.
    if (currentSentenceTime > sentenceDuration) {
        if (currentSentence + 1 < int(subtitleSentences->size())) {
            ++currentSentence;
            currentSentenceTime = 0;
            sentenceDuration = DurationOf((*subtitleSentences)[std::size_t(currentSentence)]);
            Show((*subtitleSentences)[std::size_t(currentSentence)]);
        } else {
            Show("");
            subtitleSentences.reset();
        }
    } else {
        currentSentenceTime += engine::Time::deltaTime();
    }
}

CABINDRILL_COMPONENT(SubtitleManager);
