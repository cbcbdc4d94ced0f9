#pragma once

#include "engine/core/Window.h"

namespace eng {

// The process's application object, driven by the platform through four hooks.
class Application {
public:
    Application();  // registers itself as the process's application
    virtual ~Application();  // clears the registration only while it still names this object
    static Application* getInstance();

    virtual void initContextAttributes() {}
    virtual bool onLaunch() = 0;
    virtual void onBackground() {}
    virtual void onForeground() {}
};

}  // namespace eng
