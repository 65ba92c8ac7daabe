/*
 * Checks the state and events of the toggle, slider, dropdown, input field and scroll view. The
 * fixture gives each test its own world and canvas; a test then attaches listeners, changes values
 * in code or through Press, and compares what was heard. The recurring rule is that listeners hear
 * real changes only, not repeated values or the calls made without notification. Steps within a
 * test share one widget, so their order matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Press.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "UiTestScene.h"

using namespace engine;
using namespace engine::ui;
using uitest::Place;

namespace {

class WidgetTest : public ::testing::Test {
protected:
    // Adds an image beside the widget so that Press has something to hit; without one the pointer
    // would pass through.
    template <class W>
    W* Make(const char* name, float y = 0) {
        auto* go = Place(world, name, canvas, 100, y, 400, 40);
        go->AddComponent<Image>();
        return go->AddComponent<W>();
    }
    // Must stay above canvas: members are initialised in declaration order, and the canvas is
    // created inside this world.
    World world;
    GameObject* canvas = uitest::MakeCanvas(world, "Canvas");
};

TEST_F(WidgetTest, ToggleSetWithoutNotifyAndByClick) {
    auto* toggle = Make<Toggle>("Toggle_X");
    auto* check = Place(world, "Checkmark", &toggle->gameObject(), 0, 0, 40, 40)->AddComponent<Image>();
    toggle->graphic = check;
    std::vector<bool> heard;
    toggle->onValueChanged.AddListener([&](bool on) { heard.push_back(on); });

    toggle->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(check->enabled());
    // The value is already false, so even the notifying setter stays silent.
    toggle->SetIsOn(false);
    EXPECT_TRUE(heard.empty());

    ASSERT_TRUE(Press("Canvas/Toggle_X"));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->isVisible());
    toggle->SetIsOn(false);
    // True came from the press and false from the setter, so both routes notify; the two earlier
    // calls left nothing.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(WidgetTest, SliderClampsAndRoundsToWholeNumbers) {
    auto* slider = Make<Slider>("Slider");
    slider->SetMinValue(0);
    slider->SetMaxValue(100);
    slider->SetWholeNumbers(true);
    std::vector<float> heard;
    // Added after the range is set up, so changes made while configuring are not counted.
    slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });

    struct Case {
        float set, expect;
    } cases[] = {{37.8f, 38}, {37.4f, 37}, {-5, 0}, {250, 100}, {99.5f, 100}};
    for (auto c : cases) {
        slider->SetValue(c.set);
        EXPECT_EQ(slider->value(), c.expect) << c.set;
    }
    EXPECT_EQ(heard, (std::vector<float>{38, 37, 0, 100})) << "no event when the value stays";

    slider->SetMaxValue(50);
    EXPECT_EQ(slider->value(), 50) << "a narrower range pulls the value in";
    EXPECT_EQ(heard.back(), 50);
    // Rounding has to be off first, or 12.25 would not be kept as it is.
    slider->SetWholeNumbers(false);
    slider->SetValueWithoutNotify(12.25f);
    EXPECT_EQ(slider->value(), 12.25f);
    EXPECT_EQ(heard.size(), 5u);

    // A press a quarter of the way along sets a quarter of the range.
    ASSERT_TRUE(Press("Canvas/Slider", {0.25f, 0.5f}));
    EXPECT_FLOAT_EQ(slider->value(), 12.5f);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.25f);
}

TEST_F(WidgetTest, DropdownCaptionFollowsTheValue) {
    auto* dropdown = Make<Dropdown>("PlaceDropdown");
    auto* caption = Place(world, "Label", &dropdown->gameObject(), 0, 0, 300, 40)->AddComponent<Text>();
    dropdown->captionText = caption;
    int changes = 0;
    dropdown->onValueChanged.AddListener([&](int) { ++changes; });

    dropdown->AddOptions({"AirportRunway", "AirportOverrunArea", "WildField", "River"});
    EXPECT_EQ(caption->text, "AirportRunway");
    dropdown->SetValue(2);
    EXPECT_EQ(caption->text, "WildField");
    // Past the end, the index is clamped to the last of the four options, 3.
    dropdown->SetValue(9);
    EXPECT_EQ(dropdown->value(), 3);
    // Only the two SetValue calls count; adding the options filled the caption without an event.
    EXPECT_EQ(changes, 2);
    dropdown->ClearOptions();
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(caption->text, "");
    EXPECT_EQ(changes, 2);

    // The list opens even though its options have just been cleared.
    Press("Canvas/PlaceDropdown");
    EXPECT_TRUE(dropdown->isExpanded());
}

TEST_F(WidgetTest, InputFieldLimitFocusAndEndOfEditing) {
    auto* field = Make<InputField>("NameInputField");
    auto* shown = Place(world, "Text", &field->gameObject(), 0, 0, 300, 40)->AddComponent<Text>();
    field->textComponent = shown;
    field->characterLimit = 5;
    std::vector<std::string> changed, ended;
    field->onValueChanged.AddListener([&](std::string t) { changed.push_back(t); });
    field->onEndEdit.AddListener([&](std::string t) { ended.push_back(t); });

    field->SetText("Volo più");  // the limit counts characters, not bytes
    EXPECT_EQ(field->text(), "Volo ");
    EXPECT_EQ(shown->text, "Volo ");
    // The limit cuts this to the text already held, so no second change is reported.
    field->SetText("Volo più");
    EXPECT_EQ(changed.size(), 1u);

    // Ending an edit that never began must not raise onEndEdit; the press below gives the focus
    // that makes it count.
    field->DeactivateInputField();
    EXPECT_TRUE(ended.empty()) << "not being edited";
    ASSERT_TRUE(Press("Canvas/NameInputField"));
    EXPECT_TRUE(field->isFocused());
    field->DeactivateInputField();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Volo "}));
}

TEST_F(WidgetTest, ScrollContentSizeAndPosition) {
    auto* scroll = Place(world, "Scroll", canvas, 0, 0, 400, 200)->AddComponent<ScrollRect>();
    auto* content = Place(world, "Content", &scroll->gameObject(), 0, 0, 0, 0)->GetComponent<RectTransform>();
    // Hangs the content from the viewport's top-left corner, so a growing height extends downwards
    // and a positive y scrolls towards the end.
    content->anchorMin = content->anchorMax = content->pivot = {0, 1};
    scroll->content = content;
    content->SetSize({0, 40 * 12.0f});
    EXPECT_EQ(content->size(), Vector2(0, 480));
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
    scroll->SetVerticalNormalizedPosition(0);
    // The content is 480 high in a view of 200, so the scroll range is 280. Its bottom edge is
    // then at 200 + 280 - 480 = 0.
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 280);
    EXPECT_FLOAT_EQ(content->rect().y, 0) << "the bottom of the list shows";
    content->SetSize({0, 100});
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1) << "a short list does not scroll";
}

}  // namespace
