#pragma once
// Small helpers the core tests share.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/UserError.h"

namespace quillfax::test {

// The message of the UserError that `action` throws, or nullopt when it throws none.
template <typename Action>
std::optional<std::string> errorOf(Action&& action)
{
    try {
        action();
    } catch (const UserError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// n bytes that are the same for the same seed.
inline std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out(n);
    for (auto& b : out) {
        b = static_cast<std::uint8_t>(rng());
    }
    return out;
}

// Names the cases of a parameterised test after their `name` field.
struct CaseName {
    template <typename ParamInfo>
    std::string operator()(const ParamInfo& info) const
    {
        return info.param.name;
    }
};

}  // namespace quillfax::test
