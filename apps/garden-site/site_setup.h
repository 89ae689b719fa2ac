#pragma once

#include "garden-site/certificates.h"
#include "garden-site/store.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Making a data folder, filling it with the demo's records and adding people by hand.
namespace site {

struct InitOptions
{
    std::filesystem::path dataDir;
    std::string host = "localhost";
    int port = 8443;
    bool seed = true;
    // Where to write the app's config.json and secrets.json for this site; none when unset.
    std::optional<std::filesystem::path> appConfigDir;
};

struct Credential
{
    std::string login, password;
};

// What init made; the secrets are shown once and kept only as hashes.
struct InitReport
{
    Credential admin;               // the administrator's own password
    std::string appPassword;        // the administrator's application password, in groups of four
    std::string ameliaKey;          // the booking API key
    std::vector<Credential> staff;  // the seeded employees' passwords
    CertificateFiles certificates;
    std::filesystem::path configFile, secretsFile;
};

// Refuses a folder that already holds a site (std::runtime_error).
InitReport InitSite(const InitOptions& options, int64_t now);

// Removes everything but the administrators, the keys and the certificates, and seeds again
// when asked; the app's configuration stays valid.
std::vector<Credential> ResetSite(const std::filesystem::path& dataDir, bool seed, int64_t now);

// The garden's employees (with site users), tours and events; returns the employees' passwords.
std::vector<Credential> SeedDemo(Store& store, int64_t now);

struct Person
{
    std::string firstName, lastName, email;
    std::optional<std::string> phone, countryPhoneIso;
};

// A site user; the password is hashed here. Throws std::invalid_argument for a bad login, e-mail or
// password and std::runtime_error for a taken login or e-mail.
int64_t AddSiteUser(Store& store, const std::string& login, const std::string& email,
                    const std::string& password, const std::vector<std::string>& roles,
                    const std::string& firstName, const std::string& lastName, int64_t now);
// A booking person of `type` ("customer" or "provider"), linked to a site user when given.
int64_t AddAmeliaPerson(Store& store, const std::string& type, const Person& person,
                        std::optional<int64_t> siteUserId);
// An application password for the user, returned once in groups of four.
std::string AddAppPassword(Store& store, int64_t userId, const std::string& name, int64_t now);

std::string RandomPassword();

}  // namespace site
