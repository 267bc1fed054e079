#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

// Reading a field of a message from the other process: a field that is missing or of another
// type reads as the fallback, never as an exception (nlohmann's value() throws on a wrong type).
namespace MessageFields {

inline std::string Text(const nlohmann::json& message, const char* name,
                        const std::string& fallback = {}) {
    auto it = message.find(name);
    return it != message.end() && it->is_string() ? it->get<std::string>() : fallback;
}

inline int64_t Int(const nlohmann::json& message, const char* name, int64_t fallback = 0) {
    auto it = message.find(name);
    if (it == message.end()) return fallback;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_unsigned()) return static_cast<int64_t>(it->get<uint64_t>() & INT64_MAX);
    return fallback;
}

inline double Number(const nlohmann::json& message, const char* name, double fallback = 0) {
    auto it = message.find(name);
    return it != message.end() && it->is_number() ? it->get<double>() : fallback;
}

inline bool Flag(const nlohmann::json& message, const char* name, bool fallback = false) {
    auto it = message.find(name);
    return it != message.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

}  // namespace MessageFields
