/*
 * Records window state only; a repeated create just replaces the title.
 */
#include "engine/core/Window.h"

namespace eng {

void Window::create(const std::string& title) {
    exists_ = true;
    title_ = title;
}

void Window::setSize(const Size& size) {
    size_ = size;
    safeArea_ = Rect(0, 0, size.width, size.height);
}

}  // namespace eng
