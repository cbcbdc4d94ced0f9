#include "engine/app/Application.h"

#include "engine/core/Engine.h"
#include "engine/storage/Settings.h"

namespace eng {

namespace {
Application* g_application = nullptr;
}

Application::Application() {
    g_application = this;
}

Application::~Application() {
    // A newer application may already have taken the registration (the entry point creates the
    // new one before deleting the old one); leave it in place.
    if (g_application == this) {
        g_application = nullptr;
    }
}

Application* Application::getInstance() {
    return g_application;
}

bool Application::launch() {
    // The launching thread runs the game from here on; calls from others are queued for it.
    Engine::getInstance().bindToCurrentThread();
    initContextAttributes();
    return onLaunch();
}

void Application::enterBackground() {
    Engine::getInstance().stop();
    onBackground();
    // The OS may end a process in the background without another call: what is stored so far
    // reaches the file now.
    Engine::getInstance().getSettings().flush();
}

void Application::enterForeground() {
    Engine::getInstance().start();
    onForeground();
}

}  // namespace eng
