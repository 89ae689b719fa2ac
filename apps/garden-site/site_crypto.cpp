/*
 * Wraps libsodium and OpenSSL so that the rest of the site works with plain strings: password
 * hashing, random texts, Base64, digests and constant-time comparison. Binary results travel in
 * std::string and may contain zero bytes, so their length matters, not a terminator. Failures of
 * the hashing functions throw, while undecodable text gives an empty optional.
 */
#include "garden-site/site_crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sodium.h>

#include <stdexcept>

namespace site {

namespace {

// The smallest Argon2id cost that is still a sound choice for passwords (19 MiB, 2 passes).
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19 * 1024 * 1024;

// Four characters encode at most three bytes, so a buffer as long as the text is enough and is cut
// afterwards: "QUJD" fills 3 of 4. As no end pointer is passed, libsodium also fails on characters
// left over after the encoded part.
std::optional<std::string> Decode(std::string_view text, int variant)
{
    std::string out(text.size(), '\0');
    size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &length, nullptr, variant) != 0) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

std::string Encode(std::string_view bytes, int variant)
{
    // The length from libsodium counts a terminating zero: 32 bytes in the standard variant give
    // 45, of which 44 are kept.
    std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), variant);
    out.resize(out.size() - 1);  // the terminating zero
    return out;
}

std::string Digest(const EVP_MD* md, std::string_view bytes)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out, &length, md, nullptr) != 1) {
        throw std::runtime_error("digest failed");
    }
    return std::string(reinterpret_cast<char*>(out), length);
}

}  // namespace

void InitCrypto()
{
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium could not be initialised");
    }
}

// The text form carries the salt and cost settings, so VerifySecret() needs only the hash, and
// hashes made earlier still verify after the limits change.
std::string HashSecret(std::string_view secret)
{
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, secret.data(), secret.size(), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("out of memory while hashing a password");
    }
    return hash;
}

bool VerifySecret(std::string_view secret, const std::string& hash)
{
    return crypto_pwhash_str_verify(hash.c_str(), secret.data(), secret.size()) == 0;
}

std::string RandomText(std::string_view alphabet, size_t length)
{
    std::string out(length, '\0');
    for (char& c : out) {
        // Draws without the bias that a plain remainder would give. The alphabet must not be
        // empty, since a character is read from it in any case.
        c = alphabet[randombytes_uniform(static_cast<uint32_t>(alphabet.size()))];
    }
    return out;
}

std::string RandomKey(size_t bytes)
{
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    return Base64(raw);
}

std::string Base64(std::string_view bytes)
{
    return Encode(bytes, sodium_base64_VARIANT_ORIGINAL);
}
std::optional<std::string> FromBase64(std::string_view text)
{
    return Decode(text, sodium_base64_VARIANT_ORIGINAL);
}
std::string Base64Url(std::string_view bytes)
{
    return Encode(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}
std::optional<std::string> FromBase64Url(std::string_view text)
{
    return Decode(text, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::string Sha256(std::string_view bytes)
{
    return Digest(EVP_sha256(), bytes);
}

std::string Md5Hex(std::string_view bytes)
{
    std::string raw = Digest(EVP_md5(), bytes);
    // One more than two digits per byte, for the zero that sodium_bin2hex writes: 16 bytes need
    // 33, and pop_back leaves 32.
    std::string hex(raw.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    hex.pop_back();
    return hex;
}

std::string HmacSha256(std::string_view key, std::string_view message)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), out, &length)) {
        throw std::runtime_error("HMAC failed");
    }
    return std::string(reinterpret_cast<char*>(out), length);
}

bool SameSecret(std::string_view a, std::string_view b)
{
    // The lengths are compared first because sodium_memcmp reads a.size() bytes from both sides.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace site
