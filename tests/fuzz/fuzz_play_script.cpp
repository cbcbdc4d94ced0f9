// The desktop host's play scripts (host/PlayScript): every line is a command or an error with a
// message, and what the runner later trusts holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/PlayScript.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input_scope;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const host::PlayScript script = host::PlayScript::parse(text);
    for (const host::ScriptError& error : script.getErrors()) {
        if (error.line < 1 || error.message.empty())
            __builtin_trap();
    }
    for (const host::ScriptCommand& command : script.getCommands()) {
        if (command.line < 1 || command.text.empty())
            __builtin_trap();
        const bool timed = command.kind == host::ScriptCommand::Kind::Wait ||
                           command.kind == host::ScriptCommand::Kind::Drag;
        if (timed && !(command.seconds >= 0 && command.seconds <= host::PlayScript::kMaxSeconds))
            __builtin_trap();
        // A shot name becomes a file name in the output folder.
        if (command.kind == host::ScriptCommand::Kind::Shot &&
            (!host::PlayScript::isValidShotName(command.name) ||
             command.name.find('/') != std::string::npos))
            __builtin_trap();
    }
    return 0;
}
