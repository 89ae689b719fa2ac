/*
 * Keeps named texts in one encrypted file and the random key for it in another. Construction
 * starts libsodium, then takes or makes the key, then loads the file; a failed step skips those
 * after it. From then on lookups are answered from memory, while a store updates memory first and
 * then rewrites the whole file. Sealing and opening work on buffers alone and leave the disk to
 * the class.
 */
#include "backends/linux/sealed_credentials.h"

#include "backends/linux/atomic_file.h"
#include "backends/linux/xdg_folders.h"
#include "platform/engine/json_file.h"
#include "platform/engine/log.h"

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace backends::linux {
namespace {

namespace fs = std::filesystem;

// The size of this view is also the offset of the nonce, for sealing and opening alike. With a
// 24-byte nonce and a 16-byte tag, the shortest accepted file is 4 + 24 + 16 = 44 bytes.
constexpr std::string_view kMagic = "GGC1";

// An empty file gives an empty text, not nullopt, so callers must check the length as well.
std::optional<std::string> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The mask picks the group and other bits: mode 0600 leaves 0 and passes, 0640 leaves 040 and
// fails. A file that cannot be examined fails too.
bool OwnerOnly(const std::string& path)
{
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) == 0 && (status.st_mode & 077) == 0;
}

}  // namespace

std::string SealCredentials(const CredentialMap& values, const CredentialKey& key)
{
    const std::string plain = engine::Json(values).dump();
    std::string sealed(kMagic.size() + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                       '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data() + kMagic.size());
    sealed.replace(0, kMagic.size(), kMagic);
    // The key stays the same from store to store, so each sealing needs a new nonce: secretbox
    // loses its secrecy when one repeats under the same key. The nonce itself is no secret and is
    // stored in clear.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          key.data());
    return sealed;
}

engine::Result<CredentialMap> OpenCredentials(std::string_view bytes, const CredentialKey& key)
{
    const size_t header = kMagic.size() + crypto_secretbox_NONCEBYTES;
    // The length is tested first because the subtraction for the text's size below is unsigned and
    // would wrap on shorter input.
    if (bytes.size() < header + crypto_secretbox_MACBYTES || bytes.substr(0, kMagic.size()) != kMagic) {
        return engine::Error{"not a credential file", ""};
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(bytes.data() + kMagic.size());
    std::string plain(bytes.size() - header - crypto_secretbox_MACBYTES, '\0');
    // The tag is verified here, so the JSON below is parsed only if it was sealed under this key.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, bytes.size() - header, nonce,
                                   key.data()) != 0) {
        return engine::Error{
            "the credential file does not open with its key (changed, cut short or another key)", ""};
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, which is_object()
    // rejects.
    const auto json = engine::Json::parse(plain, nullptr, false);
    if (!json.is_object()) {
        return engine::Error{"the credential file holds no object of texts", ""};
    }
    CredentialMap values;
    for (const auto& [name, value] : json.items()) {
        if (!value.is_string()) {
            return engine::Error{"the credential '" + name + "' is no text", ""};
        }
        values[name] = value.get<std::string>();
    }
    return values;
}

std::string SealedFileCredentials::DefaultPath()
{
    return (XdgFolder("XDG_DATA_HOME", ".local/share") / "garden-guide" / "credentials").string();
}

std::string SealedFileCredentials::DefaultKeyPath()
{
    return (XdgFolder("XDG_CONFIG_HOME", ".config") / "garden-guide" / "credentials.key").string();
}

SealedFileCredentials::SealedFileCredentials(std::string path, std::string keyPath)
    : _path(std::move(path)), _keyPath(std::move(keyPath))
{
    // sodium_init gives 1 when the library is already running, so only a negative result is a
    // failure. After an early return _haveKey is still false, and Store then changes memory but
    // writes nothing.
    if (sodium_init() < 0) {
        engine::Log::Error("credentials: libsodium cannot start; the sign-in is kept for this run only");
        return;
    }
    if (auto key = LoadKey(); !key) {
        engine::Log::Error("credentials: {}; the sign-in is kept for this run only", key.error().ToString());
        return;
    }
    Load();
}

// Without a key file a new key is made, and written with the first store: a run that stores
// nothing leaves nothing behind. An old credential file is then moved aside by Load.
engine::Result<void> SealedFileCredentials::LoadKey()
{
    std::error_code missing;
    if (!fs::exists(_keyPath, missing)) {
        randombytes_buf(_key.data(), _key.size());
        _haveKey = true;
        // The flag starts as true, so this is the one path that makes Store write a key file.
        _keyWritten = false;
        return {};
    }
    if (!OwnerOnly(_keyPath)) {
        return engine::Error{"the key file may be read by others and is not used", _keyPath};
    }
    auto bytes = ReadBytes(_keyPath);
    // The key is raw bytes of exactly this length; a newline added by an editor makes 33 and is
    // refused.
    if (!bytes || bytes->size() != _key.size()) {
        return engine::Error{"the key file cannot be read or is no key", _keyPath};
    }
    std::copy(bytes->begin(), bytes->end(), _key.begin());
    _haveKey = true;
    return {};
}

void SealedFileCredentials::Load()
{
    RemoveWriteLeftovers(_path);
    std::error_code missing;
    if (!fs::exists(_path, missing)) {
        return;
    }
    auto bytes = ReadBytes(_path);
    auto opened = bytes ? OpenCredentials(*bytes, _key)
                        : engine::Result<CredentialMap>(engine::Error{"unreadable", ""});
    // Once the file is moved, its path is free: the next store writes a new file there and the old
    // bytes are kept.
    if (!opened) {
        const std::string aside = AsideName(_path);
        std::error_code error;
        fs::rename(_path, aside, error);
        engine::Log::Warning(
            "credentials {}: {}; {}, and nobody is stored", _path, opened.error().message,
            error ? "it cannot be moved aside (" + error.message() + ")" : "it is kept as " + aside);
        return;
    }
    _values = std::move(opened.value());
}

// An unknown name and a stored empty text look the same to the caller.
std::string SealedFileCredentials::Get(const std::string& key) const
{
    auto it = _values.find(key);
    return it == _values.end() ? std::string() : it->second;
}

// Memory changes before anything can fail, so false means the entries last for this run. A later
// store that succeeds writes the whole map, these entries included.
bool SealedFileCredentials::Store(const Entries& entries)
{
    for (const auto& [key, value] : entries) {
        _values[key] = value;
    }
    if (!_haveKey) {
        engine::Log::Error("cannot write the credentials {}: no key (they stay in memory)", _path);
        return false;
    }
    // The key goes to disk before the credentials, since a file sealed under an unsaved key could
    // not be opened by the next run. If this write fails the flag stays false and the next store
    // tries again.
    if (!_keyWritten) {
        auto key = WriteFileAtomically(_keyPath,
                                       std::string(reinterpret_cast<const char*>(_key.data()), _key.size()));
        if (!key) {
            engine::Log::Error("cannot write the credentials' key {}: {} (they stay in memory)", _keyPath,
                               key.error().ToString());
            return false;
        }
        _keyWritten = true;
    }
    auto written = WriteFileAtomically(_path, SealCredentials(_values, _key));
    if (!written) {
        engine::Log::Error("cannot write the credentials {}: {} (they stay in memory)", _path,
                           written.error().ToString());
        return false;
    }
    return true;
}

}  // namespace backends::linux
