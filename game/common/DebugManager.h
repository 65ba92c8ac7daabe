#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

// An on-screen debug text: a fixed part, a dashed line, then the printed lines with the
// newest first. It shows the text element of its first child.
class DebugManager : public engine::Component {
public:
    static engine::Handle<engine::ui::Text> text;
    static std::string addStr;
    static std::string fixedStr;

    static void AddPrint(const std::string& str) { addStr = str + "\n" + addStr; }
    static void FixedPrint(const std::string& str) { fixedStr = str; }

protected:
    void Awake() override;
    void Update() override;
};
