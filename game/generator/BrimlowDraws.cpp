/*
 * Hands out the installed random source, or a file-local one that forwards to Utils while none is
 * installed; the installed pointer is kept without ownership.
 */
#include "game/generator/BrimlowDraws.h"

#include "game/common/Utils.h"

namespace {

class SharedDraws final : public BrimlowDraws {
public:
    float Float(float min, float max) override { return Utils::MyRandomFloat(min, max); }
    int Int(int min, int max) override { return Utils::MyRandomInt(min, max); }
};

SharedDraws shared;
BrimlowDraws* installed = nullptr;

}  // namespace

BrimlowDraws& BrimlowDraws::Current() { return installed ? *installed : shared; }

void BrimlowDraws::Install(BrimlowDraws* draws) { installed = draws; }
