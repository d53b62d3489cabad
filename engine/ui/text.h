#pragma once
// A text label drawn inside its RectTransform: utf-8 text, a font by name, a size in canvas units, colour,
// one of nine alignments, optional bold, wrapped at the rectangle's width.
#include <string>

#include "engine/core/component.h"

namespace engine {

enum class TextAlignment : int {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text : public Component {
public:
    static constexpr const char* kDefaultFont = "DejaVuSans";
    // In canvas units: a label this size fills the design's height.
    static constexpr int kMaxFontSize = 1080;

    const std::string& text() const { return text_; }
    void set_text(std::string t) { text_ = std::move(t); }
    const std::string& font() const { return font_; }
    void set_font(std::string f) { font_ = std::move(f); }
    int font_size() const { return font_size_; }
    void set_font_size(int s) { font_size_ = s; }
    Color color() const { return color_; }
    void set_color(Color c) { color_ = c; }
    TextAlignment alignment() const { return alignment_; }
    void set_alignment(TextAlignment a) { alignment_ = a; }
    bool bold() const { return bold_; }
    void set_bold(bool b) { bold_ = b; }
    bool wrap() const { return wrap_; }
    void set_wrap(bool w) { wrap_ = w; }
    // Labels let the pointer through unless this is set.
    bool raycast_target() const { return raycast_target_; }
    void set_raycast_target(bool r) { raycast_target_ = r; }

    void reflect(Reflector& r) override;

private:
    std::string text_;
    std::string font_ = kDefaultFont;
    int font_size_ = 14;
    Color color_{0.196f, 0.196f, 0.196f, 1};
    TextAlignment alignment_ = TextAlignment::UpperLeft;
    bool bold_ = false;
    bool wrap_ = true;
    bool raycast_target_ = false;
};

}  // namespace engine
