/*
 * Makes and checks tokens of three Base64url parts joined by dots: header, claims and an
 * HMAC-SHA256 over the first two as encoded. Both directions compute that signature from the same
 * text, so they need the same secret. When checking, neither header nor claims are decoded until
 * the signature has matched.
 */
#include "garden-site/jwt.h"

#include "garden-site/site_crypto.h"

namespace site {

namespace {

const std::string kHeader = Base64Url(R"({"alg":"HS256","typ":"JWT"})");

}  // namespace

std::string MakeJwt(const nlohmann::ordered_json& claims, const std::string& secret)
{
    std::string signedPart = kHeader + "." + Base64Url(claims.dump());
    return signedPart + "." + Base64Url(HmacSha256(secret, signedPart));
}

JwtCheck CheckJwt(const std::string& token, const std::string& secret, int64_t now)
{
    JwtCheck check;
    size_t first = token.find('.');
    size_t second = first == std::string::npos ? first : token.find('.', first + 1);
    // There must be exactly two dots: "a.b" and "a.b.c.d" both leave with the default outcome,
    // Invalid.
    if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) {
        return check;
    }
    std::string signedPart = token.substr(0, second);
    std::optional<std::string> signature = FromBase64Url(std::string_view(token).substr(second + 1));
    if (!signature || !SameSecret(*signature, HmacSha256(secret, signedPart))) {
        return check;
    }
    // The signature covers the header, so only our own header can carry it.
    std::optional<std::string> header = FromBase64Url(std::string_view(token).substr(0, first));
    std::optional<std::string> payload =
        FromBase64Url(std::string_view(token).substr(first + 1, second - first - 1));
    if (!header || !payload) {
        return check;
    }
    nlohmann::json claims = nlohmann::json::parse(*payload, nullptr, false);
    nlohmann::json head = nlohmann::json::parse(*header, nullptr, false);
    if (!claims.is_object() || !head.is_object() || head.value("alg", "") != "HS256" ||
        !claims.contains("exp") || !claims["exp"].is_number_integer()) {
        return check;
    }
    // The expiry second itself counts as expired: "exp" 100 with `now` 100 is Expired, with `now`
    // 99 Valid. The claims are handed over in both cases, so callers must look at the outcome
    // first.
    check.outcome =
        claims["exp"].get<int64_t>() <= now ? JwtCheck::Outcome::Expired : JwtCheck::Outcome::Valid;
    check.claims = std::move(claims);
    return check;
}

}  // namespace site
