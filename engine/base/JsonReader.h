#pragma once

#include <string>

#include <rapidjson/document.h>

namespace eng {

// Typed reads of untrusted JSON. A missing member or a JSON null reads as "absent" and gives the
// default; a member of the wrong type records the first error and gives the default, so a parser
// reads on and checks ok() once at the end.
class JsonReader {
  public:
    using Value = rapidjson::Value;

    // The member `key` of `object`, or null when `object` is not an object, lacks it or holds null.
    static const Value* find(const Value& object, const char* key);
    // Parses a whole reply or file as one JSON value, iteratively (deep nesting costs heap, not
    // stack). False with `error` saying why ("holds a NUL byte", "is not JSON (... at N)"): a
    // NUL would end the parser's input early and let trailing garbage through.
    static bool parse(const std::string& text, rapidjson::Document* document, std::string* error);

    float number(const Value& object, const char* key, float fallback);
    int integer(const Value& object, const char* key, int fallback);
    bool boolean(const Value& object, const char* key, bool fallback);
    std::string string(const Value& object, const char* key, const std::string& fallback = "");
    // Null when absent; records an error when present with another type.
    const Value* array(const Value& object, const char* key);
    const Value* object(const Value& object, const char* key);
    // The value itself read as a number or an integer (for array elements).
    float asNumber(const Value& value, const char* what);
    int asInteger(const Value& value, const char* what);

    void fail(const std::string& message);
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

  private:
    std::string error_;
};

}  // namespace eng
