// Several values of one key set in one change of a store: the options saved
// at the end of a run. The file store reads its file once and writes it once,
// however many values the change sets and the file holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"

namespace platform {

struct RegistryWrite {
    enum class Type { Dword, String, Binary };
    std::string name;
    Type type = Type::Dword;
    uint32_t dword = 0;
    std::string bytes;  // a string's text or binary data

    static RegistryWrite Dword(std::string_view name, uint32_t value) {
        return {std::string(name), Type::Dword, value, {}};
    }
    static RegistryWrite String(std::string_view name, std::string_view value) {
        return {std::string(name), Type::String, 0, std::string(value)};
    }
};

// True when every value was set.
bool SetRegistryValues(Registry& registry, std::string_view key, const std::vector<RegistryWrite>& values);

}  // namespace platform
