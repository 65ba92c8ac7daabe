#pragma once
#include "engine/core/Component.h"
#include "engine/render/Texture.h"

// A stereo drawing test that shows nothing: it only carries its background picture.
class StereoTest : public engine::Component {
public:
    engine::TexturePtr Background;

    template <class F>
    static void Reflect(F& f) {
        f("Background", &StereoTest::Background);
    }
};
