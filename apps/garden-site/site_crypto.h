#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The site's secrets: password hashes, random keys and codes, signatures. Thread-safe.
namespace site {

// Call once before any other function here (and before threads start).
void InitCrypto();

// An Argon2id hash in its standard text form, with its own random salt.
std::string HashSecret(std::string_view secret);
// Whether `secret` matches `hash`; a malformed hash matches nothing.
bool VerifySecret(std::string_view secret, const std::string& hash);

// `length` characters drawn uniformly from `alphabet`.
std::string RandomText(std::string_view alphabet, size_t length);
// `bytes` random bytes as standard Base64 (32 bytes give the 44 characters of a booking API key).
std::string RandomKey(size_t bytes);

std::string Base64(std::string_view bytes);
std::optional<std::string> FromBase64(std::string_view text);
std::string Base64Url(std::string_view bytes);
std::optional<std::string> FromBase64Url(std::string_view text);

// Raw 32-byte digests.
std::string Sha256(std::string_view bytes);
std::string HmacSha256(std::string_view key, std::string_view message);
std::string Md5Hex(std::string_view bytes);

// Compares without leaking where the texts differ; texts of other lengths are unequal.
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace site
