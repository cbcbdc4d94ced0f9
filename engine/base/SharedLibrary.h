#pragma once

#include <string>

namespace eng {

// A shared library opened at run time, for a dependency only some runs need: a program that
// never asks for it does not pay for loading it (and all it pulls in) before main. Its
// functions are bound by name; the library stays loaded for the rest of the process, since its
// threads and exit handlers may outlive any user.
class SharedLibrary {
  public:
    // False (and `error`) when `name` cannot be loaded.
    bool open(const char* name, std::string* error);
    bool isOpen() const { return handle_ != nullptr; }

    // Points `slot` at the function `symbol`; false when the library has none (the first such
    // name is kept for the message).
    template <typename Function>
    bool bind(const char* symbol, Function* slot) {
        *slot = reinterpret_cast<Function>(find(symbol));
        if (!*slot && missing_.empty())
            missing_ = symbol;
        return *slot != nullptr;
    }
    // "<library> has no <symbol>" for the first function not found, empty when all were.
    std::string missingMessage() const;

  private:
    void* find(const char* symbol) const;

    void* handle_ = nullptr;
    std::string name_;
    std::string missing_;
};

}  // namespace eng
