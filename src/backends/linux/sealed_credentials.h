#pragma once

#include "platform/devices/credential_store.h"
#include "platform/engine/result.h"

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace backends::linux {

using CredentialKey = std::array<unsigned char, 32>;
using CredentialMap = std::map<std::string, std::string>;

// The credential file's bytes: "GGC1", a random nonce, then the JSON object of texts sealed
// with libsodium's secretbox (XSalsa20-Poly1305) under the key.
std::string SealCredentials(const CredentialMap& values, const CredentialKey& key);
// Opens what SealCredentials made; an error for anything else (another key, a byte changed, a
// file cut short, a value that is no text), never a partial result.
engine::Result<CredentialMap> OpenCredentials(std::string_view bytes, const CredentialKey& key);

// Credentials in one sealed file, by default $XDG_DATA_HOME/garden-guide/credentials, under a
// random key in a separate file, by default $XDG_CONFIG_HOME/garden-guide/credentials.key. Both
// are readable by their owner only and written atomically, the key with the first store; a key
// file others may read is not used. A file that cannot be opened is moved aside (FILE.corrupt) with one
// warning and the store starts empty. Main thread only.
class SealedFileCredentials : public devices::CredentialStore
{
public:
    static std::string DefaultPath();
    static std::string DefaultKeyPath();

    SealedFileCredentials(std::string path, std::string keyPath);

    std::string Get(const std::string& key) const override;
    bool Store(const Entries& entries) override;

private:
    engine::Result<void> LoadKey();
    void Load();

    std::string _path, _keyPath;
    CredentialKey _key{};
    bool _haveKey = false;
    bool _keyWritten = true;  // false for a new key until the first store
    CredentialMap _values;
};

}  // namespace backends::linux
