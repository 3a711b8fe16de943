// Reading what `syslevel --json` and `--since --json` write: one JSON
// object a line.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

inline std::vector<nlohmann::json> jsonLines(const std::string& text) {
    std::vector<nlohmann::json> objects;
    std::size_t at = 0;
    while (at < text.size()) {
        auto end = text.find('\n', at);
        objects.push_back(nlohmann::json::parse(text.substr(at, end - at)));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return objects;
}

// A string value, or "null" for a null one.
inline std::string text(const nlohmann::json& value) {
    return value.is_null() ? "null" : value.get<std::string>();
}
