/*
 * Stands in for Java with handlers kept in a map by method. The define functions wrap typed
 * callbacks into one Handler shape, and the three calls go through invoke, which checks the
 * signature, finds the handler, records the call and runs it. The recorded calls can then be
 * listed or counted by method name.
 */
#include "engine/java/ScriptedJavaBridge.h"

#include <utility>

namespace eng {

bool ScriptedJavaBridge::hasStaticMethod(const Method& method) {
    return handlers_.count(keyOf(method)) != 0;
}

bool ScriptedJavaBridge::invoke(const Method& method, const char* expectedSignature,
                                const std::optional<std::string>& argument,
                                std::optional<std::string>* result) {
    // Tested before the lookup, so a call with the wrong signature fails even for a defined method
    // and is not recorded.
    if (method.signature != expectedSignature) {
        return false;  // the real bridge refuses such a call as well
    }
    auto it = handlers_.find(keyOf(method));
    if (it == handlers_.end()) {
        return false;
    }
    // Recorded before the handler runs, so a handler that inspects the calls already finds its
    // own, and one that throws still leaves a record.
    calls_.push_back(Call{method, argument});
    Handler handler = it->second;  // a copy: the handler may redefine methods
    std::optional<std::string> value;
    // A method defined with an empty handler still counts as found: the call returns true and the
    // value stays nullopt.
    if (handler) {
        value = handler(argument);
    }
    // Null for the void calls, whose handler value is dropped.
    if (result) {
        *result = std::move(value);
    }
    return true;
}

bool ScriptedJavaBridge::callStaticVoid(const Method& method) {
    return invoke(method, kJavaVoidSignature, std::nullopt, nullptr);
}

bool ScriptedJavaBridge::callStaticVoid(const Method& method, const std::string& argument) {
    return invoke(method, kJavaVoidStringSignature, argument, nullptr);
}

std::optional<std::string> ScriptedJavaBridge::callStaticString(const Method& method) {
    std::optional<std::string> result;
    // The returned bool is not needed: an undefined method leaves result as nullopt, the same
    // answer as a handler that gives none.
    invoke(method, kJavaStringSignature, std::nullopt, &result);
    return result;
}

void ScriptedJavaBridge::define(const Method& method, Handler handler) {
    // Defining the same method again replaces its handler.
    handlers_[keyOf(method)] = std::move(handler);
}

void ScriptedJavaBridge::defineVoid(const std::string& classPath, const std::string& name,
                                    std::function<void()> handler) {
    define({classPath, name, kJavaVoidSignature},
           [handler = std::move(handler)](const std::optional<std::string>&) {
               // Calling an empty std::function would throw std::bad_function_call, so a missing
               // handler is treated as one that does nothing.
               if (handler) {
                   handler();
               }
               return std::optional<std::string>();
           });
}

void ScriptedJavaBridge::defineVoidString(const std::string& classPath, const std::string& name,
                                          std::function<void(const std::string&)> handler) {
    define({classPath, name, kJavaVoidStringSignature},
           [handler = std::move(handler)](const std::optional<std::string>& argument) {
               if (handler) {
                   // callStaticVoid with a string always supplies the argument; the fallback only
                   // satisfies the shared optional parameter.
                   handler(argument.value_or(""));
               }
               return std::optional<std::string>();
           });
}

void ScriptedJavaBridge::defineString(const std::string& classPath, const std::string& name,
                                      std::function<std::optional<std::string>()> handler) {
    define({classPath, name, kJavaStringSignature},
           [handler = std::move(handler)](const std::optional<std::string>&) {
               return handler ? handler() : std::optional<std::string>();
           });
}

void ScriptedJavaBridge::defineString(const std::string& classPath, const std::string& name,
                                      const std::optional<std::string>& result) {
    // The result is captured by copy, so each call gives the same value; nullopt here plays a Java
    // method that returns null.
    define({classPath, name, kJavaStringSignature},
           [result](const std::optional<std::string>&) { return result; });
}

void ScriptedJavaBridge::undefine(const Method& method) {
    // Calls recorded earlier stay in calls_, and undefining an unknown method does nothing.
    handlers_.erase(keyOf(method));
}

std::vector<ScriptedJavaBridge::Call> ScriptedJavaBridge::getCallsTo(
    const std::string& name) const {
    std::vector<Call> out;
    for (const Call& c : calls_) {
        // Matched by name alone, so same-named methods of other classes or signatures are
        // included, in call order.
        if (c.method.name == name) {
            out.push_back(c);
        }
    }
    return out;
}

size_t ScriptedJavaBridge::countCallsTo(const std::string& name) const {
    size_t n = 0;
    for (const Call& c : calls_) {
        // Uses the same match as getCallsTo, but without copying the calls.
        n += c.method.name == name ? 1 : 0;
    }
    return n;
}

}  // namespace eng
