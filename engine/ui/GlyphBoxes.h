#pragma once

#include "engine/base/Types.h"
#include "engine/ui/TextBox.h"
#include "engine/ui/TextMetrics.h"

namespace eng {

class Node;
class Renderer;

// Draws a laid-out text as one filled box per visible glyph inside the node's content box,
// tinted by the node's displayed colour and opacity. Stands in for real glyph rendering.
void drawGlyphBoxes(Renderer& renderer, const Node& node, const TextLayout& layout, float fontSize,
                    const Color4B& color, TextHAlign hAlign, TextVAlign vAlign);

}  // namespace eng
