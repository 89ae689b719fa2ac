#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace site {

// An HS256 JSON web token with the given claims.
std::string MakeJwt(const nlohmann::ordered_json& claims, const std::string& secret);

struct JwtCheck
{
    enum class Outcome
    {
        Valid,
        Expired,
        Invalid,  // malformed, another algorithm or a wrong signature
    };
    Outcome outcome = Outcome::Invalid;
    nlohmann::json claims;  // set when the signature is good
};

// Checks the signature in constant time, then "exp" against `now` (seconds since 1970).
JwtCheck CheckJwt(const std::string& token, const std::string& secret, int64_t now);

}  // namespace site
