#pragma once
// Object <-> JSON text for the whole client (socket payloads, room messages, replies, log entries).

#include <string>
#include <string_view>

#include "json/JsonMapper.h"

namespace Modules::Common {

class JsonUtilities {
public:
    // The mapper's compact text of the value; with isPrettyPrint, indented text instead.
    template <class T>
    static std::string ToJson(const T& json, bool isPrettyPrint = false) {
        if (!isPrettyPrint) return Zorvane::Json::JsonMapper::ToJson(json);
        std::string text;
        Zorvane::Json::JsonWriter writer(text);
        writer.SetPrettyPrint(true);
        Zorvane::Json::JsonMapper::ToJson(json, writer);
        return text;
    }

    // A new T read from the text; fails with Zorvane::Json::JsonException on malformed text.
    template <class T>
    static T FromJson(std::string_view json) {
        return Zorvane::Json::JsonMapper::ToObject<T>(json);
    }
};

}  // namespace Modules::Common
