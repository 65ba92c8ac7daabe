/*
 * Reads the sound being played each frame, smooths the size of one sample and writes it as a blend
 * shape weight. Start looks up the sound source and the face; without a face Update does nothing.
 * The crew and passenger types differ only in the names and indices they pass in.
 */
#include "game/effects/TalkingHuman.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/common/Utility.h"

CABINDRILL_COMPONENT(TalkingHumanCrew);
CABINDRILL_COMPONENT(TalkingHumanPassenger);

int TalkingHuman::WindowFor(int sampleRate) {
    // A rate of 44100 gives log2(4410), about 12.1, hence 4096 samples. Negative exponents become
    // 0, so the window holds at least one sample and front() below is valid.
    double exponent = std::nearbyint(std::log2(double(sampleRate) / 10.0));  // ties to even
    return 1 << int(exponent < 0 ? 0 : exponent);
}

void TalkingHuman::Start() {
    talkingAudio = gameObject().GetComponent<engine::AudioSource>();
    if (engine::GameObject* face = Utility::RecursiveSearch(&gameObject(), faceName_))
        head = face->GetComponent<engine::SkinnedMeshRenderer>();
}

void TalkingHuman::Update() {
    // A face without a mouth shape has nothing to move (and would warn every frame).
    if (!head || head->blendShapeCount() <= mouthShape_) return;
    if (!talkingAudio || !talkingAudio->isPlaying() || !talkingAudio->clip()) {
        head->SetBlendShapeWeight(mouthShape_, 0.0f);
        return;
    }
    window_.resize(std::size_t(WindowFor(talkingAudio->clip()->frequency())));
    talkingAudio->GetOutputData(window_, 0);
    float magnitude = std::fabs(window_.front());
    level = engine::Mathf::Lerp(level, magnitude, engine::Time::deltaTime() * 5.0f);
    // With the default maxValue a level of 0.1 gives a weight of 60.
    head->SetBlendShapeWeight(mouthShape_, level * maxValue * 6.0f);
}
