#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

// The one-line subtitle area: a text shown sentence by sentence (sentences separated by
// the two characters backslash and n), each for max(3.5 s, characters / 17.5).
class SubtitleManager : public engine::Component {
public:
    static inline engine::Handle<SubtitleManager> subtitleManagerInstance;

    engine::Handle<engine::ui::Text> subtitleText;
    std::vector<std::string> separator{"\\n"};
    std::optional<std::vector<std::string>> subtitleSentences;
    int currentSentence = 0;
    float currentSentenceTime = 0;
    float sentenceDuration = 3.5f;

    void StartNewSubtitle(const std::string& text);
    // Seconds a sentence stays: its length in UTF-16 code units over 17.5, at least 3.5.
    static float DurationOf(const std::string& sentence);
    std::string shownText() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Show(const std::string& s);
};
