#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

// The version label of a scene; GetVersion reads what the label shows.
class Version : public engine::Component {
public:
    static engine::Handle<Version> instance;
    static engine::Handle<engine::ui::Text> text;
    std::string version;

    // Empty when the scene has no label.
    static std::string GetVersion() { return text ? text->text : std::string(); }

    template <class F>
    static void Reflect(F& f) {
        f("version", &Version::version);
    }

protected:
    void Awake() override;
};
