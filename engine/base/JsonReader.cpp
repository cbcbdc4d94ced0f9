/*
 * Wraps RapidJSON so that a parser can read many members without checking each one. The typed
 * readers look a member up through find(), check its type and range, and report problems to
 * fail(), which keeps them in error_. parse() and find() are static and leave error_ alone;
 * parse() reports through its own argument.
 */
#include "engine/base/JsonReader.h"

#include <rapidjson/error/en.h>

#include <cmath>

namespace eng {

namespace {
// Values beyond this are certainly corrupt for positions, sizes, frames and counts, and keep the
// float and int conversions below well defined.
constexpr double kMaxMagnitude = 1e9;
}  // namespace

bool JsonReader::parse(const std::string& text, rapidjson::Document* document, std::string* error) {
    if (text.find('\0') != std::string::npos) {
        *error = "holds a NUL byte";
        return false;
    }
    // The length is passed on, so the text is not scanned for a terminator.
    document->Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document->HasParseError()) {
        *error = std::string("is not JSON (") +
                 rapidjson::GetParseError_En(document->GetParseError()) + " at " +
                 std::to_string(document->GetErrorOffset()) + ")";
        return false;
    }
    return true;
}

// The result points into the parsed document and is valid only while that document lives
// unchanged.
const JsonReader::Value* JsonReader::find(const Value& object, const char* key) {
    if (!object.IsObject())
        return nullptr;
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || it->value.IsNull())
        return nullptr;
    return &it->value;
}

// A value that fails gives 0 and records an error under the name `what`.
float JsonReader::asNumber(const Value& value, const char* what) {
    if (!value.IsNumber()) {
        fail(std::string("\"") + what + "\" is not a number");
        return 0;
    }
    double v = value.GetDouble();
    // Checked as a double, before narrowing to float.
    if (!std::isfinite(v) || std::fabs(v) > kMaxMagnitude) {
        fail(std::string("\"") + what + "\" is out of range");
        return 0;
    }
    return static_cast<float>(v);
}

int JsonReader::asInteger(const Value& value, const char* what) {
    // Fits an int but may still pass the limit: 2000000000 is refused as out of range.
    if (value.IsInt()) {
        int v = value.GetInt();
        if (v > kMaxMagnitude || v < -kMaxMagnitude) {
            fail(std::string("\"") + what + "\" is out of range");
            return 0;
        }
        return v;
    }
    // Whole numbers written as decimals are accepted: 3.0 reads as 3, while 3.5 fails. 3000000000
    // does not fit an int and lands here too, so it is reported as not an integer.
    if (value.IsNumber()) {
        double v = value.GetDouble();
        if (std::isfinite(v) && std::fabs(v) <= kMaxMagnitude && v == std::floor(v)) {
            return static_cast<int>(v);
        }
    }
    fail(std::string("\"") + what + "\" is not an integer");
    return 0;
}

// The fallback serves an absent or null member; a present one that asNumber() refuses reads as 0.
float JsonReader::number(const Value& object, const char* key, float fallback) {
    const Value* v = find(object, key);
    return v ? asNumber(*v, key) : fallback;
}

// Works as number() does, with 0 for a refused value.
int JsonReader::integer(const Value& object, const char* key, int fallback) {
    const Value* v = find(object, key);
    return v ? asInteger(*v, key) : fallback;
}

bool JsonReader::boolean(const Value& object, const char* key, bool fallback) {
    const Value* v = find(object, key);
    if (!v)
        return fallback;
    // Numbers are not converted: 0 or 1 in place of false or true is an error.
    if (v->IsBool())
        return v->GetBool();
    fail(std::string("\"") + key + "\" is not a boolean");
    return fallback;
}

std::string JsonReader::string(const Value& object, const char* key, const std::string& fallback) {
    const Value* v = find(object, key);
    if (!v)
        return fallback;
    if (v->IsString())
        return std::string(v->GetString(), v->GetStringLength());
    fail(std::string("\"") + key + "\" is not a string");
    return fallback;
}

// Null means absent or of the wrong type; only ok() tells the two apart.
const JsonReader::Value* JsonReader::array(const Value& object, const char* key) {
    const Value* v = find(object, key);
    if (!v)
        return nullptr;
    if (v->IsArray())
        return v;
    fail(std::string("\"") + key + "\" is not an array");
    return nullptr;
}

const JsonReader::Value* JsonReader::object(const Value& object, const char* key) {
    const Value* v = find(object, key);
    if (!v)
        return nullptr;
    if (v->IsObject())
        return v;
    fail(std::string("\"") + key + "\" is not an object");
    return nullptr;
}

void JsonReader::fail(const std::string& message) {
    // The first error is kept, since later ones may only follow from it. An empty message would
    // leave ok() true.
    if (error_.empty())
        error_ = message;
}

}  // namespace eng
