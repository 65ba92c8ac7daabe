#pragma once
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class AudioSource;

// The ear of the scene, usually on the camera: positional sources are heard from
// its object. The statics act on the current world's audio as a whole.
class AudioListener : public Component {
public:
    // Global volume 0..1 over every source.
    static float volume();
    static void SetVolume(float v);
    // Holds every source where it is (isPlaying stays true) until released.
    static bool pause();
    static void SetPause(bool paused);
    // Every enabled source on an active object of the loaded scenes.
    static std::vector<AudioSource*> AllSources();


protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
