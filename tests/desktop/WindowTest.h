#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/desktop/DesktopSession.h"

namespace engine {

// A frame read back: RGBA rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    Color At(int x, int y) const {
        const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
    // The mean colour of a region given in shares of the width and height, from the top left.
    Color Mean(float x0, float y0, float x1, float y1) const {
        Color sum{0, 0, 0, 0};
        int n = 0;
        for (int y = int(y0 * float(height)); y < int(y1 * float(height)); ++y)
            for (int x = int(x0 * float(width)); x < int(x1 * float(width)); ++x, ++n) {
                Color c = At(x, y);
                sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 0};
            }
        return n ? Color{sum.r / float(n), sum.g / float(n), sum.b / float(n), 1} : sum;
    }
    // Pixels of a region (as for Mean) that differ from `background` by more than `by` in a channel.
    int CountUnlike(Color background, float by, float x0, float y0, float x1, float y1) const {
        int n = 0;
        for (int y = int(y0 * float(height)); y < int(y1 * float(height)); ++y)
            for (int x = int(x0 * float(width)); x < int(x1 * float(width)); ++x) {
                Color c = At(x, y);
                if (std::abs(c.r - background.r) > by || std::abs(c.g - background.g) > by ||
                    std::abs(c.b - background.b) > by)
                    ++n;
            }
        return n;
    }
    // Pixels that differ from the same pixel of `other` by more than `by` over the three
    // channels, in the rows above `bottom` (a share of the height).
    int ChangedFrom(const Picture& other, float by = 0.15f, float bottom = 1) const {
        int n = 0;
        for (int y = 0; y < int(bottom * float(height)); ++y)
            for (int x = 0; x < width; ++x) {
                Color a = At(x, y), b = other.At(x, y);
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > by) ++n;
            }
        return n;
    }
    // The distinct shades (16 levels a channel) of every `step`th pixel each way, and the
    // share its commonest one (the clear colour, in an empty view) fills.
    struct Shades {
        std::size_t count = 0;
        float commonest = 0;
    };
    Shades ShadesOf(int step) const {
        std::map<int, int> shades;
        int samples = 0;
        for (int y = 0; y < height; y += step)
            for (int x = 0; x < width; x += step, ++samples) {
                Color c = At(x, y);
                ++shades[int(c.r * 15) << 8 | int(c.g * 15) << 4 | int(c.b * 15)];
            }
        int commonest = 0;
        for (auto& [shade, n] : shades) commonest = std::max(commonest, n);
        return {shades.size(), samples ? float(commonest) / float(samples) : 0};
    }
};

// A world in a real window on the display (a private Xvfb under ctest); skipped when no
// window can be opened.
class WindowTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 640, kHeight = 360;

    explicit WindowTest(int width = kWidth, int height = kHeight) : width_(width), height_(height) {}

    void SetUp() override {
        std::string error;
        WindowOptions o;
        o.width = width_;
        o.height = height_;
        o.vsync = false;
        session = DesktopSession::Open(world, o, error);
        if (!session) GTEST_SKIP() << "no window here: " << error;
    }

    // Steps the world `frames` times and draws each; returns the last frame.
    Picture Run(int frames = 1) {
        Picture p;
        for (int i = 0; i < frames; ++i) {
            session->PollEvents();
            world.Step(0.02);
            session->Draw();
            if (i + 1 == frames) p = {session->window().width(), session->window().height(), session->window().ReadPixels()};
            session->Show();
        }
        return p;
    }

    // The frame the world is in as drawn now, without stepping it.
    Picture Drawn() {
        session->Draw();
        return {session->window().width(), session->window().height(), session->window().ReadPixels()};
    }

    World world;
    std::unique_ptr<DesktopSession> session;

private:
    int width_, height_;
};

}  // namespace engine
