#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/BitmapFont.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/TextPicture.h"

namespace eng {

// A label in a bitmap font: glyphs cut from the font's page pictures, kerned, lines the font's
// line height apart; the content size follows the text. Without a usable font file (missing or
// broken: one log line) it shows the text like a text widget, measured by the current
// TextMetrics at a nominal size. Anchor (0.5, 0.5).
class BitmapLabel : public Node {
  public:
    static constexpr float kNominalFontSize = 24;

    static BitmapLabel* create();
    static BitmapLabel* create(const std::string& text, const std::string& fontFile);
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontFile(const std::string& file);
    const std::string& getFontFile() const { return fontFile_; }
    // The font the glyphs come from; null when the label falls back to the text widget's look.
    const BitmapFont* getFont() const { return font_; }
    const TextLayout& getLayout() const { return layout_; }

    void draw(Renderer& renderer) override;

  private:
    void relayout();

    std::string text_;
    std::string fontFile_;
    const BitmapFont* font_ = nullptr;
    TextLayout layout_;
    TextPicture picture_;
};

}  // namespace eng
