/*
 * Yields the readable string, parsing tags only when richText is on.
 */
#include "engine/ui/Text.h"

#include "engine/ui/RichText.h"

namespace engine::ui {

CABINDRILL_COMPONENT(Text);

std::string Text::plainText() const { return richText ? StripRichText(text) : text; }

}  // namespace engine::ui
