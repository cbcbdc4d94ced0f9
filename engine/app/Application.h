#pragma once

#include "engine/core/Window.h"

namespace eng {

// The process's application object, driven by the platform through four hooks.
class Application {
  public:
    Application();           // registers itself as the process's application
    virtual ~Application();  // clears the registration only while it still names this object
    static Application* getInstance();

    virtual void initContextAttributes() {}
    virtual bool onLaunch() = 0;
    virtual void onBackground() {}
    virtual void onForeground() {}

    // What the platform calls. The frame loop is stopped and restarted here, so the hooks above
    // need not do it: enterBackground() stops it before onBackground(), enterForeground()
    // restarts it before onForeground(). Going to the background also waits for the stored
    // values to reach their file.
    bool launch();  // initContextAttributes(), then onLaunch()
    void enterBackground();
    void enterForeground();
};

}  // namespace eng
