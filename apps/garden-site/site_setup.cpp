/*
 * Creates a site's data folder, refills it on reset, and adds people by hand. InitSite checks that
 * the folder has no database and hands over to MakeSite, which makes the certificates, opens the
 * store, saves keys and settings, adds the administrator, then optionally seeds the demo and
 * writes the app's configuration; if any of that throws, InitSite deletes the site files and
 * rethrows. ResetSite works on an existing database, clearing it before it seeds again. Site
 * accounts go through AddSiteUser, so the store receives a hash and the plain password lives on
 * only in what is returned to the caller.
 */
#include "garden-site/site_setup.h"

#include "garden-site/rest.h"
#include "garden-site/site.h"
#include "garden-site/site_crypto.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace site {

namespace {

// Holds neither a space nor a backslash: AddSiteUser refuses a backslash, and AddAppPassword uses
// spaces as separators.
constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int64_t kDay = 24 * 3600;

// A short write counts as a failure and is not resumed. Errors are gathered in `ok` rather than
// thrown at once, so that the descriptor is closed first.
void WriteFile(const std::filesystem::path& file, const std::string& text, mode_t mode)
{
    // The mode given here is cut by the process's umask and applies only to a new file, so fchmod
    // sets it exactly.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    // An existing file keeps its mode on open; secrets must not stay readable by others.
    bool ok = fd >= 0 && fchmod(fd, mode) == 0 &&
              ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The close stands before `&& ok` so that it also runs after a failed write; with the operands
    // swapped, short-circuiting would leak the descriptor.
    ok = (fd >= 0 && ::close(fd) == 0) && ok;
    if (!ok) {
        throw std::runtime_error(fmt::format("{}: cannot write", file.string()));
    }
}

// Keeps what an existing configuration file says besides the site's own keys.
nlohmann::ordered_json ExistingConfig(const std::filesystem::path& file)
{
    std::ifstream in(file);
    // On a first run there is no file, and the configuration starts from an empty object.
    if (!in) {
        return nlohmann::ordered_json::object();
    }
    // With exceptions off, broken JSON yields a discarded value, for which is_object() is false.
    // Broken text and a valid array such as [1] therefore both end in the throw below, with the
    // file untouched.
    nlohmann::ordered_json config = nlohmann::ordered_json::parse(in, nullptr, false);
    if (!config.is_object()) {
        throw std::runtime_error(fmt::format("{}: not a JSON object; not overwriting it", file.string()));
    }
    return config;
}

// Needs the login, application password, booking key and certificate paths already in `report`,
// and adds the two file paths to it.
void WriteAppConfig(const std::filesystem::path& dir, const InitOptions& options, InitReport& report)
{
    std::filesystem::create_directories(dir);
    // Absolute paths keep the configuration valid whatever directory the app is later started
    // from.
    report.configFile = std::filesystem::absolute(dir / "config.json");
    report.secretsFile = std::filesystem::absolute(dir / "secrets.json");
    std::string server = fmt::format("{}:{}", options.host, options.port);
    // Read before anything is written, so a malformed config.json stops the run while the old
    // secrets file is still intact.
    nlohmann::ordered_json config = ExistingConfig(report.configFile);
    config["server"] = server;
    config["shop_host"] = server;
    config["ca_file"] = std::filesystem::absolute(report.certificates.caCertificate).string();
    config["secrets_file"] = report.secretsFile.string();
    // Where a script finds the reset codes the site mails (the visitor's inbox, for demos).
    config["site_outbox"] = std::filesystem::absolute(DataFiles::In(options.dataDir).outbox).string();
    // The app gets the application password, not the administrator's own one, which is only in the
    // report.
    nlohmann::ordered_json secrets = {{"wp_admin_user", report.admin.login},
                                      {"wp_admin_password", report.appPassword},
                                      {"amelia_key", report.ameliaKey}};
    // The secrets go first: if this write fails, config.json is not changed to point at them.
    WriteFile(report.secretsFile, secrets.dump(2) + "\n", 0600);
    WriteFile(report.configFile, config.dump(2) + "\n", 0644);
}

}  // namespace

std::string RandomPassword()
{
    return RandomText(kLetters, 20);
}

// Input is checked before the costly part, the hashing. Duplicates are left to the store, whose
// outcome is turned into an exception here.
int64_t AddSiteUser(Store& store, const std::string& login, const std::string& email,
                    const std::string& password, const std::vector<std::string>& roles,
                    const std::string& firstName, const std::string& lastName, int64_t now)
{
    // The limit of 60 counts bytes, not characters.
    if (login.empty() || login.size() > 60 || !IsValidUsername(login)) {
        throw std::invalid_argument(fmt::format("'{}' is no valid login", login));
    }
    if (!IsEmail(email)) {
        throw std::invalid_argument(fmt::format("'{}' is no valid e-mail address", email));
    }
    if (password.empty() || password.find('\\') != std::string::npos) {
        throw std::invalid_argument("a password cannot be empty or hold a backslash");
    }
    // "Eleni" and "Markou" give "Eleni Markou", one name alone is used as it is, and with neither
    // the login is shown.
    std::string display = !firstName.empty() && !lastName.empty() ? firstName + " " + lastName
                          : !firstName.empty()                    ? firstName
                          : !lastName.empty()                     ? lastName
                                                                  : login;
    InsertResult inserted = store.AddUser(
        NewSiteUser{login, email, HashSecret(password), firstName, lastName, display, roles}, now);
    // AddUser returns Done, LoginTaken or EmailTaken, so what passes these two checks was
    // inserted.
    if (inserted.outcome == Insert::LoginTaken) {
        throw std::runtime_error(fmt::format("the login '{}' is taken", login));
    }
    if (inserted.outcome == Insert::EmailTaken) {
        throw std::runtime_error(fmt::format("the e-mail '{}' is taken", email));
    }
    return inserted.id;
}

// The e-mail must be unique among booking people only; a site user may have the same one, as the
// seeded employees do. `type` is stored as given.
int64_t AddAmeliaPerson(Store& store, const std::string& type, const Person& person,
                        std::optional<int64_t> siteUserId)
{
    if (person.firstName.empty() || person.lastName.empty() || !IsEmail(person.email)) {
        throw std::invalid_argument(
            "a booking person needs a first name, a last name and a valid e-mail address");
    }
    AmeliaUser user;
    user.type = type;
    user.firstName = person.firstName;
    user.lastName = person.lastName;
    user.email = person.email;
    user.phone = person.phone;
    user.countryPhoneIso = person.countryPhoneIso;
    user.externalId = siteUserId;
    InsertResult inserted = store.AddAmeliaUser(user);
    switch (inserted.outcome) {
        case Insert::Done:
            return inserted.id;
        case Insert::EmailTaken:
            throw std::runtime_error(fmt::format("the e-mail '{}' is taken", person.email));
        case Insert::LinkTaken:
            throw std::runtime_error("that site user is linked to another booking person");
        // Of the outcomes AddAmeliaUser returns, only NoSuchLink is left for this branch.
        default:
            throw std::runtime_error("no site user has that id");
    }
}

// The hash covers the 24 letters without the spaces, so whoever checks a password typed in groups
// has to remove them first.
std::string AddAppPassword(Store& store, int64_t userId, const std::string& name, int64_t now)
{
    std::string letters = RandomText(kLetters, 24);
    store.AddAppPassword(userId, name, HashSecret(letters), now);
    std::string grouped;
    // 24 letters make six groups, 29 characters with the five spaces between them.
    for (size_t i = 0; i < letters.size(); i += 4) {
        grouped += grouped.empty() ? "" : " ";
        grouped += letters.substr(i, 4);
    }
    return grouped;
}

// Expects a store without these logins: a second run with no ClearContent between throws at the
// first employee, whose login is taken. The credentials returned carry the e-mail as login.
std::vector<Credential> SeedDemo(Store& store, int64_t now)
{
    struct Employee
    {
        // `role` is the text for the provider's description; the site role is the fixed
        // "wpamelia-provider" below.
        const char *first, *last, *login, *role;
    };
    const Employee employees[] = {
        {"Eleni", "Markou", "eleni.markou",
         "Head gardener; leads the garden highlights and the arboretum walks."},
        {"Nikos", "Petridis", "nikos.petridis", "Keeper of the Tropical Glasshouse and the Desert House."},
        {"Sofia", "Alexiou", "sofia.alexiou",
         "Education officer; runs the herb walks and the children's days."},
    };
    std::vector<Credential> staff;
    // Ids in the order of `employees`; the tours and events below pick their guide by index, so
    // reordering the table reassigns them.
    std::vector<int64_t> providers;
    for (const Employee& e : employees) {
        std::string email = std::string(e.login) + "@anthemiongarden.gr";
        std::string password = RandomPassword();
        // The site user comes first because AddAmeliaUser refuses a link to a user that does not
        // exist.
        int64_t userId =
            AddSiteUser(store, e.login, email, password, {"wpamelia-provider"}, e.first, e.last, now);
        AmeliaUser provider;
        provider.type = "provider";
        provider.firstName = e.first;
        provider.lastName = e.last;
        provider.email = email;
        provider.phone = "+302101234567";
        provider.countryPhoneIso = "gr";
        provider.description = e.role;
        provider.externalId = userId;
        providers.push_back(store.AddAmeliaUser(provider).id);
        staff.push_back({email, password});
    }
    // The leading 0 fills the id field, which AddTour does not read. After the texts come minutes,
    // price, capacity and provider.
    store.AddTour(
        {0, "Highlights of the Garden",
         "The garden's best-loved corners in one hour: the rose garden, the pond with its lilies and the "
         "great plane tree.",
         60, 8.0, 15, providers[0]});
    store.AddTour(
        {0, "Inside the Tropical Glasshouse",
         "Bananas, cacao and orchids in the warm and humid house, and how we keep them through the winter.",
         45, 6.0, 10, providers[1]});
    store.AddTour(
        {0, "Trees of the Arboretum",
         "From the ancient maidenhair tree to the Judas trees: how to tell the garden's trees apart in "
         "every season.",
         75, 8.0, 15, providers[0]});
    store.AddTour(
        {0, "Mediterranean Herbs and Their Uses",
         "Thyme, sage, rosemary and mastic: the herbs of Greek hillsides, smelled, tasted and explained.", 60,
         7.0, 12, providers[2]});
    // Rounds down to 00:00 UTC, so the event hours are UTC too: for now = 1000000 the remainder is
    // 49600 and midnight is 950400.
    int64_t midnight = now - now % kDay;
    // Runs from 11:00 to 12:30 on the fifth day after today; the 1800 is the half hour.
    store.AddEvent({0, "Children's Seed Workshop",
                    "Children from six to twelve sow their own pot of sunflowers and learn how seeds travel.",
                    "Education room by the nursery", midnight + 5 * kDay + 11 * 3600,
                    midnight + 5 * kDay + 12 * 3600 + 1800, 20, providers[2]});
    store.AddEvent(
        {0, "Spring Plant Fair",
         "Growers from all over Greece sell plants, seeds and bulbs; our nursery opens its greenhouses.",
         "Visitor centre lawn", midnight + 10 * kDay + 10 * 3600, midnight + 10 * kDay + 17 * 3600, 300,
         providers[2]});
    store.AddEvent({0, "Night of the Moonflowers",
                    "An evening in the glasshouse when the moonflowers and the night-blooming cacti open.",
                    "Tropical Glasshouse", midnight + 20 * kDay + 20 * 3600,
                    midnight + 20 * kDay + 22 * 3600 + 1800, 40, providers[1]});
    return staff;
}

namespace {

// Leaves whatever it has made in place when it throws; InitSite does the cleaning up.
InitReport MakeSite(const InitOptions& options, const DataFiles& files, int64_t now)
{
    InitReport report;
    report.certificates = CertificateFiles::In(options.dataDir);
    std::vector<std::string> hosts = {"localhost", "127.0.0.1", "::1"};
    // A host already in the list is not added twice. Another name, say "garden.local", goes to the
    // front and makes four.
    if (std::find(hosts.begin(), hosts.end(), options.host) == hosts.end()) {
        hosts.insert(hosts.begin(), options.host);
    }
    MakeCertificates(report.certificates, hosts);

    Store store(files.database);
    // Done after the store is opened, since permissions() throws when the file does not exist. The
    // database holds jwt_secret in plain form, hence owner access only.
    std::filesystem::permissions(files.database,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    store.SetSetting("jwt_secret", RandomKey(32));
    report.ameliaKey = RandomKey(32);
    // Only the digest is stored; the key itself survives in the report and, when asked for, in
    // secrets.json.
    store.SetSetting("amelia_key_sha256", Base64(Sha256(report.ameliaKey)));
    store.SetSetting("host", options.host);
    store.SetSetting("port", std::to_string(options.port));

    report.admin = {"garden-admin", RandomPassword()};
    // ClearContent recognises the accounts to keep by the role "administrator"; with another role
    // this one would vanish at the first reset.
    int64_t adminId = AddSiteUser(store, report.admin.login, "webmaster@anthemiongarden.gr",
                                  report.admin.password, {"administrator"}, "Garden", "Webmaster", now);
    report.appPassword = AddAppPassword(store, adminId, "Garden Guide app", now);
    if (options.seed) {
        report.staff = SeedDemo(store, now);
    }
    // Last, because it copies the credentials and paths collected in the report above.
    if (options.appConfigDir) {
        WriteAppConfig(*options.appConfigDir, options, report);
    }
    return report;
}

}  // namespace

InitReport InitSite(const InitOptions& options, int64_t now)
{
    DataFiles files = DataFiles::In(options.dataDir);
    // The database file alone marks a folder as a site; leftover certificates do not block init.
    if (std::filesystem::exists(files.database)) {
        throw std::runtime_error(fmt::format(
            "{}: a garden site is already here (garden-site reset empties it)", options.dataDir.string()));
    }
    std::filesystem::create_directories(options.dataDir);
    // Applies to a folder that was there before as well, which create_directories leaves as it is.
    std::filesystem::permissions(options.dataDir, std::filesystem::perms::owner_all);
    try {
        // If this throws, unwinding destroys the Store before the handler runs, so the database is
        // closed when its files are removed.
        return MakeSite(options, files, now);
    } catch (...) {
        // A half-made site would refuse the next init; nothing of it stays.
        CertificateFiles certificates = CertificateFiles::In(options.dataDir);
        // Files not yet made are no error, and a failed removal cannot replace the exception being
        // handled.
        std::error_code ignored;
        for (const std::filesystem::path& file :
             {files.database, std::filesystem::path(files.database.string() + "-wal"),
              std::filesystem::path(files.database.string() + "-shm"), certificates.caCertificate,
              certificates.serverCertificate, certificates.serverKey}) {
            std::filesystem::remove(file, ignored);
        }
        throw;
    }
}

std::vector<Credential> ResetSite(const std::filesystem::path& dataDir, bool seed, int64_t now)
{
    DataFiles files = DataFiles::In(dataDir);
    // Checked before the Store is constructed, so a mistyped folder is reported instead of being
    // opened as a site.
    if (!std::filesystem::exists(files.database)) {
        throw std::runtime_error(
            fmt::format("{}: no garden site here (run garden-site init first)", dataDir.string()));
    }
    Store store(files.database);
    // Has to precede SeedDemo, which would otherwise find its logins taken.
    store.ClearContent();
    Outbox(files.outbox).Clear();
    return seed ? SeedDemo(store, now) : std::vector<Credential>{};
}

}  // namespace site
