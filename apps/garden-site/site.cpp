/*
 * Puts one site together from its options and its data folder. Unset options get defaults first,
 * then the folder is checked for a database, and only then are the store, outbox and limiters
 * built. The constructor body reads the secrets and address from the store's settings and throws
 * when a key is missing, so a constructed site has both.
 */
#include "garden-site/site.h"

#include "garden-site/site_crypto.h"

#include <fmt/format.h>

#include <chrono>
#include <iostream>
#include <stdexcept>

namespace site {

namespace {

SiteOptions WithDefaults(SiteOptions options)
{
    if (!options.clock) {
        options.clock = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    }
    if (!options.log) {
        options.log = [](const std::string& line) { std::cerr << line << std::endl; };
    }
    if (options.filesDir.empty()) {
        options.filesDir = GARDEN_SITE_FILES_DIR;
    }
    if (options.pdfjsDir.empty()) {
        options.pdfjsDir = GARDEN_PDFJS_DIR;
    }
    return options;
}

// Runs inside the initialiser of _store, so a folder without a database throws before the store is
// built.
const DataFiles& CheckInitialised(const SiteOptions& options, const DataFiles& files)
{
    if (!std::filesystem::is_regular_file(files.database)) {
        throw std::runtime_error(
            fmt::format("{}: no garden site here (run garden-site init first)", options.dataDir.string()));
    }
    return files;
}

}  // namespace

DataFiles DataFiles::In(const std::filesystem::path& dataDir)
{
    return {dataDir / "site.db", dataDir / "outbox"};
}

Site::Site(SiteOptions options)
    : _options(WithDefaults(std::move(options))),
      _store(CheckInitialised(_options, DataFiles::In(_options.dataDir)).database),
      _outbox(DataFiles::In(_options.dataDir).outbox),
      _tokenLimiter(_options.rateLimit),
      _resetLimiter(_options.rateLimit)
{
    std::optional<std::string> secret = _store.Setting("jwt_secret");
    std::optional<std::string> key = _store.Setting("amelia_key_sha256");
    if (!secret || !key) {
        throw std::runtime_error(fmt::format("{}: the site's keys are missing (run garden-site init again)",
                                             _options.dataDir.string()));
    }
    _jwtSecret = *secret;
    _ameliaKeyDigest = *key;
    // An option wins over the stored setting, and the setting over the built-in default.
    _host = _options.host.value_or(_store.Setting("host").value_or("localhost"));
    // The stored port is parsed even when the option is set, so a setting that is no number throws
    // either way.
    _port = _options.port.value_or(std::stoi(_store.Setting("port").value_or("8443")));
    if (!_options.faults.empty()) {
        _faults = std::make_unique<Faults>(FaultPlan::Parse(_options.faults));
    }
}

std::string Site::BaseUrl() const
{
    // Reads the port at each call, so links follow SetPort().
    return fmt::format("https://{}:{}", _host, _port.load());
}

bool Site::IsAmeliaKey(const std::string& key) const
{
    return SameSecret(Base64(Sha256(key)), _ameliaKeyDigest);
}

}  // namespace site
