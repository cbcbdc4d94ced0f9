#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/java/JavaBridge.h"

namespace eng {

// A Java bridge without a VM, for tests and the desktop host: methods exist only once a handler
// is registered for their (class, method, signature); every call that reaches a handler is
// logged. Handlers may call back into the bridge.
class ScriptedJavaBridge : public JavaBridge {
  public:
    struct Call {
        Method method;
        std::optional<std::string> argument;  // set for "(Ljava/lang/String;)V"
    };
    // Receives the argument (if the signature takes one); its result is the string result of a
    // "()Ljava/lang/String;" method, ignored otherwise. nullopt stands for Java's null.
    using Handler =
        std::function<std::optional<std::string>(const std::optional<std::string>& argument)>;

    bool hasStaticMethod(const Method& method) override;
    bool callStaticVoid(const Method& method) override;
    bool callStaticVoid(const Method& method, const std::string& argument) override;
    std::optional<std::string> callStaticString(const Method& method) override;

    // Registers or replaces a method; an empty handler does nothing and returns null.
    void define(const Method& method, Handler handler = {});
    // Shorthands on the given class.
    void defineVoid(const std::string& classPath, const std::string& name,
                    std::function<void()> handler = {});
    void defineVoidString(const std::string& classPath, const std::string& name,
                          std::function<void(const std::string&)> handler = {});
    void defineString(const std::string& classPath, const std::string& name,
                      std::function<std::optional<std::string>()> handler);
    void defineString(const std::string& classPath, const std::string& name,
                      const std::optional<std::string>& result);
    void undefine(const Method& method);

    const std::vector<Call>& getCalls() const { return calls_; }
    // Calls of the method with this name, any class and signature.
    std::vector<Call> getCallsTo(const std::string& name) const;
    size_t countCallsTo(const std::string& name) const;
    void clearCalls() { calls_.clear(); }

  private:
    using Key = std::tuple<std::string, std::string, std::string>;
    static Key keyOf(const Method& m) { return {m.classPath, m.name, m.signature}; }
    // Runs the handler when the method exists; false when it does not.
    bool invoke(const Method& method, const char* expectedSignature,
                const std::optional<std::string>& argument, std::optional<std::string>* result);
    std::map<Key, Handler> handlers_;
    std::vector<Call> calls_;
};

}  // namespace eng
