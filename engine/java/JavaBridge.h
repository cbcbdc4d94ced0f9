#pragma once

#include <memory>
#include <optional>
#include <string>

namespace eng {

// The three JNI signatures the bridge can call.
inline constexpr const char* kJavaVoidSignature = "()V";
inline constexpr const char* kJavaVoidStringSignature = "(Ljava/lang/String;)V";
inline constexpr const char* kJavaStringSignature = "()Ljava/lang/String;";

// Static Java methods found by class path, name and JNI signature. A method that cannot be found
// makes a call do nothing and a query give nullopt.
class JavaBridge {
  public:
    struct Method {
        std::string classPath;  // "org/example/Helper"
        std::string name;
        std::string signature;  // "()V", "(Ljava/lang/String;)V", "()Ljava/lang/String;"
    };
    virtual ~JavaBridge() = default;
    virtual bool hasStaticMethod(const Method& method) = 0;
    // "()V"; false when not found.
    virtual bool callStaticVoid(const Method& method) = 0;
    // "(Ljava/lang/String;)V" with UTF-8 text; false when not found.
    virtual bool callStaticVoid(const Method& method, const std::string& argument) = 0;
    // "()Ljava/lang/String;"; nullopt when not found, thrown or null.
    virtual std::optional<std::string> callStaticString(const Method& method) = 0;
};

// The class path of the app's Java helper class, named in one place. Setting it while a VM is
// known looks the class up at once, on the calling thread.
const std::string& javaHelperClassPath();
void setJavaHelperClassPath(const std::string& classPath);

// The JNI backend when a Java VM is attached to the process (stored by JNI_OnLoad or
// setJavaVM()), otherwise a scripted bridge with nothing registered: every method is not found.
std::unique_ptr<JavaBridge> createDefaultJavaBridge();

}  // namespace eng
