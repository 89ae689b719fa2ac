// The credential file's reader. An input whose first byte is even is a whole file as it lies on
// disk (its header, nonce and box); otherwise the rest is the text inside a file sealed
// properly under the key, so that what is read after the box opens is reached too. Either the
// file opens to texts that seal and open again to the same, or it is one error; a text inside a
// well-sealed box opens exactly when it is a JSON object of texts.
#include "backends/linux/sealed_credentials.h"

#include "fuzz/fuzz_support.h"
#include "platform/engine/json_file.h"

#include <sodium.h>

namespace {

using backends::linux::CredentialKey;

const CredentialKey kKey = [] {
    CredentialKey key{};
    for (size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<unsigned char>(i * 7 + 1);
    }
    return key;
}();

// The file layout of SealCredentials around any text: "GGC1", a nonce, the box.
std::string SealText(const std::string& plain)
{
    std::string sealed = "GGC1" + std::string(crypto_secretbox_NONCEBYTES, '\x2a') +
                         std::string(crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data() + 4);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          kKey.data());
    return sealed;
}

bool ObjectOfTexts(const std::string& plain)
{
    const auto json = engine::Json::parse(plain, nullptr, false);
    if (!json.is_object()) {
        return false;
    }
    for (const auto& [name, value] : json.items()) {
        if (!value.is_string()) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::QuietLog();
    if (sodium_init() < 0) {
        return 0;
    }
    const bool wholeFile = size == 0 || data[0] % 2 == 0;
    const std::string rest = size == 0 ? std::string() : fuzz::Text(data + 1, size - 1);
    const std::string bytes = wholeFile ? rest : SealText(rest);
    auto opened = backends::linux::OpenCredentials(bytes, kKey);
    if (!wholeFile) {
        fuzz::Expect(opened.ok() == ObjectOfTexts(rest),
                     "a sealed text opens exactly when it is an object of texts");
    }
    if (!opened) {
        fuzz::Expect(!opened.error().message.empty(), "a refused file says why");
        return 0;
    }
    auto again =
        backends::linux::OpenCredentials(backends::linux::SealCredentials(opened.value(), kKey), kKey);
    fuzz::Expect(again.ok() && again.value() == opened.value(), "what opens seals and opens again the same");
    return 0;
}
