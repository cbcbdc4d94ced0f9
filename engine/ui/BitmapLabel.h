#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/TextPicture.h"

namespace eng {

// A label in a bitmap font. The font file's name is kept but the file is not read: glyphs are
// measured by the current TextMetrics at a nominal size and the content size follows the text.
// Anchor (0.5, 0.5).
class BitmapLabel : public Node {
  public:
    static constexpr float kNominalFontSize = 24;

    static BitmapLabel* create();
    static BitmapLabel* create(const std::string& text, const std::string& fontFile);
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontFile(const std::string& file) { fontFile_ = file; }
    const std::string& getFontFile() const { return fontFile_; }
    const TextLayout& getLayout() const { return layout_; }

    void draw(Renderer& renderer) override;

  private:
    void relayout();

    std::string text_;
    std::string fontFile_;
    TextLayout layout_;
    TextPicture picture_;
};

}  // namespace eng
