/*
 * Turns the command line into one action on a data folder and reports the result as text and an
 * exit status. All options are declared first and bound to local variables, then parsed once, and
 * a chain of checks runs the chosen command. Making, resetting and listing mail work from the
 * folder alone and come before the Site object is built; serving and adding records need that
 * object and come after it. While serving, a separate thread waits for the stop signals and ends
 * the server's loop.
 */
#include "garden-site/site_cli.h"

#include "garden-site/site.h"
#include "garden-site/site_crypto.h"
#include "garden-site/site_server.h"
#include "garden-site/site_setup.h"

#include <fmt/format.h>
#include <signal.h>
#include <CLI/CLI.hpp>

#include <chrono>
#include <ctime>
#include <iostream>
#include <thread>

namespace site {

namespace {

// A set and non-empty XDG_DATA_HOME wins; otherwise the base is .local/share under HOME, or under
// the current folder when HOME is unset too.
std::filesystem::path DefaultDataDir()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path base =
        data && *data ? data : std::filesystem::path(home ? home : ".") / ".local/share";
    return base / "garden-guide" / "site";
}

int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// "YYYY-MM-DD HH:MM" in UTC.
int64_t ParseTime(const std::string& text)
{
    // Starts zeroed because the format sets no seconds, which therefore stay 0.
    std::tm tm{};
    const char* end = strptime(text.c_str(), "%Y-%m-%d %H:%M", &tm);
    // strptime gives null on a mismatch and otherwise points at the first unread character.
    // Requiring the end of the text there refuses trailing characters, as in "10:00x".
    if (!end || *end != '\0') {
        throw std::invalid_argument(fmt::format("'{}' is no time of the form YYYY-MM-DD HH:MM", text));
    }
    // timegm reads the fields as UTC, where mktime would apply the machine's time zone.
    return timegm(&tm);
}

void PrintStaff(const std::vector<Credential>& staff)
{
    for (const Credential& person : staff) {
        std::cout << "  employee " << person.login << "  password " << person.password << "\n";
    }
}

// Stops the server on SIGINT or SIGTERM; the signals wait on a thread of their own.
void ServeUntilSignal(SiteServer& server)
{
    // The signals must be blocked before any thread starts, because new threads inherit the mask.
    // A thread that left them unblocked could take the signal, and its default action would end
    // the process without Stop().
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // sigwait takes the blocked signal in ordinary thread code, so Stop() does not run under the
    // tight limits of a signal handler.
    std::thread waiter([&] {
        int received = 0;
        sigwait(&signals, &received);
        server.Stop();
    });
    server.Run();
    // Run() can also return without a signal. The waiter would then sit in sigwait and join()
    // would hang, so it is sent a SIGTERM of its own.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
}

}  // namespace

// Returns 0 on success and 1 for a refused booking or an exception; for arguments that do not
// parse, the status comes from CLI11.
int RunSiteCli(int argc, char** argv)
{
    CLI::App app{"garden-site: the garden's local web site (REST API, booking API, pages, PDFs) over HTTPS"};
    app.require_subcommand(1);
    // Lets a subcommand hand options it does not know to its parent, so "serve --port 0" works as
    // well as "--port 0 serve". Subcommands copy this setting when they are created, so it has to
    // be set before the first add_subcommand.
    app.fallthrough();
    std::string dataDir = DefaultDataDir().string();
    std::string host;
    // -1 means not given, since 0 is a real choice (any free port). The range check below keeps a
    // user from entering -1.
    int port = -1;
    app.add_option("--data", dataDir, "the site's data folder")->capture_default_str();
    app.add_option("--host", host, "host name in links and the certificate (init: default localhost)");
    app.add_option("--port", port, "port (init: default 8443; serve: 0 takes a free one)")
        ->check(CLI::Range(0, 65535));

    CLI::App* init =
        app.add_subcommand("init", "make a new site: keys, certificates, administrator, demo data");
    bool noSeed = false;
    std::string appConfig;
    init->add_flag("--no-seed", noSeed, "no demo employees, tours and events");
    init->add_option("--app-config", appConfig,
                     "write the app's config.json and secrets.json into this folder");

    CLI::App* serve = app.add_subcommand("serve", "answer HTTPS requests until stopped");
    // The options of serve write straight into this object. The other commands that build a Site
    // use it too, with the defaults unchanged.
    SiteOptions options;
    serve->add_option("--bind", options.bindAddress, "address to listen on")->capture_default_str();
    serve->add_option(
        "--faults", options.faults,
        "seeded faults, e.g. seed=7,latency=50,error=0.1,drop=0.05,truncate=0.05,malformed=0.05,stall=0.02");
    serve->add_option("--token-lifetime", options.tokenLifetime, "seconds a token is valid")
        ->capture_default_str();
    serve
        ->add_option("--rate-limit", options.rateLimit,
                     "token and reset requests per client and minute (0: none)")
        ->capture_default_str();
    serve->add_option("--workers", options.workers, "worker threads (open connections at once)")
        ->capture_default_str();
    serve->add_option("--max-body", options.maxBodyBytes, "largest request body in bytes")
        ->capture_default_str();

    CLI::App* user = app.add_subcommand("user", "site users")->require_subcommand(1);
    CLI::App* userAdd =
        user->add_subcommand("add", "add a site user (a password is made when none is given)");
    // Several subcommands bind to these same variables. That works because require_subcommand(1)
    // lets only one command through per run, so one command's values cannot mix with another's.
    std::string login, email, password, firstName, lastName, phone, country, start, status = "approved";
    std::vector<std::string> roles;
    bool appPassword = false;
    int64_t userId = 0, customerId = 0, tourId = 0;
    userAdd->add_option("--login", login, "login name")->required();
    userAdd->add_option("--email", email, "e-mail address")->required();
    userAdd->add_option("--password", password, "password");
    userAdd->add_option("--role", roles, "administrator, wpamelia-customer or wpamelia-provider")
        ->check(CLI::IsMember({"administrator", "wpamelia-customer", "wpamelia-provider"}));
    userAdd->add_option("--first-name", firstName);
    userAdd->add_option("--last-name", lastName);
    userAdd->add_flag("--app-password", appPassword, "also make an application password");

    // Shared by customer and provider, where names and e-mail are required. The user command
    // declares its own set because names are optional there. The variables are captured by
    // reference and must outlive the parse below.
    auto addPersonOptions = [&](CLI::App* command) {
        command->add_option("--first-name", firstName)->required();
        command->add_option("--last-name", lastName)->required();
        command->add_option("--email", email)->required();
        command->add_option("--phone", phone);
        command->add_option("--country", country, "ISO code of the phone's country, e.g. gr");
    };
    CLI::App* customer = app.add_subcommand("customer", "booking customers")->require_subcommand(1);
    CLI::App* customerAdd = customer->add_subcommand("add", "add a booking customer");
    addPersonOptions(customerAdd);
    customerAdd->add_option("--user-id", userId, "the site user it belongs to");
    CLI::App* provider =
        app.add_subcommand("provider", "booking providers (the garden's employees)")->require_subcommand(1);
    CLI::App* providerAdd =
        provider->add_subcommand("add", "add an employee with a site user to sign in with");
    addPersonOptions(providerAdd);
    providerAdd->add_option("--password", password, "the employee's password (made when none is given)");

    CLI::App* booking = app.add_subcommand("booking", "tour bookings")->require_subcommand(1);
    CLI::App* bookingAdd = booking->add_subcommand("add", "book a customer on a tour");
    bookingAdd->add_option("--customer", customerId, "booking customer id")->required();
    bookingAdd->add_option("--tour", tourId, "tour id")->required();
    bookingAdd->add_option("--start", start, "start, YYYY-MM-DD HH:MM in UTC")->required();
    bookingAdd->add_option("--status", status)
        ->check(CLI::IsMember({"approved", "pending", "canceled", "rejected"}))
        ->capture_default_str();

    CLI::App* outbox = app.add_subcommand("outbox", "list the mail the site has sent");
    bool clear = false;
    outbox->add_flag("--clear", clear, "delete the messages");
    CLI::App* reset =
        app.add_subcommand("reset", "empty the site but its administrators, keys and certificates");
    reset->add_flag("--no-seed", noSeed, "no demo data afterwards");

    // Returns from this function on --help or bad arguments, so nothing below runs then.
    CLI11_PARSE(app, argc, argv);
    try {
        // Comes before every command because hashing and random passwords need libsodium ready. It
        // stands inside the try so that its failure is reported like the others.
        InitCrypto();
        // Has to come before the Site object is built: a new folder has no database yet, and the
        // Site constructor would throw.
        if (init->parsed()) {
            // Unlike serve, which leaves an absent host or port unset, init fills in the defaults
            // here.
            InitOptions initOptions{dataDir, host.empty() ? "localhost" : host, port < 0 ? 8443 : port,
                                    !noSeed, std::nullopt};
            if (!appConfig.empty()) {
                initOptions.appConfigDir = appConfig;
            }
            InitReport report = InitSite(initOptions, Now());
            std::cout << "garden-site: made a site in " << dataDir << "\n"
                      << "  CA file " << report.certificates.caCertificate.string() << "\n"
                      << "  administrator " << report.admin.login << "  password " << report.admin.password
                      << "\n"
                      << "  application password " << report.appPassword << "\n"
                      << "  booking API key " << report.ameliaKey << "\n";
            PrintStaff(report.staff);
            if (!report.configFile.empty()) {
                std::cout << "  app configuration " << report.configFile.string() << " (secrets in "
                          << report.secretsFile.string() << ")\n";
            }
            std::cout << "These secrets are shown only now.\n";
            return 0;
        }
        if (reset->parsed()) {
            std::vector<Credential> staff = ResetSite(dataDir, !noSeed, Now());
            std::cout << "garden-site: emptied " << dataDir << "\n";
            PrintStaff(staff);
            return 0;
        }
        if (outbox->parsed()) {
            // Opens only the mail folder; neither the database nor the site's keys are read for
            // this.
            Outbox mail(DataFiles::In(dataDir).outbox);
            if (clear) {
                mail.Clear();
                return 0;
            }
            std::vector<Mail> messages = mail.Messages();
            for (const Mail& message : messages) {
                // A line break is added only when the body is empty or does not end in one, so the
                // next "==" header starts on its own line: "Hi" gets one, "Hi\n" does not.
                std::cout << "== " << message.date << "  to " << message.to << "  " << message.subject << "\n"
                          << message.body
                          << (message.body.empty() || message.body.back() != '\n' ? "\n" : "");
            }
            if (messages.empty()) {
                std::cout << "garden-site: the outbox is empty\n";
            }
            return 0;
        }
        // Host and port are passed on only when given. Left unset, they let Site fall back to the
        // folder's settings; a port of 0 counts as given, -1 does not.
        options.dataDir = dataDir;
        if (!host.empty()) {
            options.host = host;
        }
        if (port >= 0) {
            options.port = port;
        }
        options.log = [](const std::string& line) { std::cerr << line << std::endl; };
        // Throws for a folder that was never initialised, so the commands below can rely on an
        // open store.
        Site site(options);
        if (serve->parsed()) {
            SiteServer server(site);
            // Must come before the address is printed: Bind() puts the real port into the site,
            // and BaseUrl() reads it from there. With --port 0 the line would otherwise end in
            // ":0". The std::endl flushes the line before the serving call blocks.
            int bound = server.Bind();
            std::cout << "garden-site: serving " << site.BaseUrl() << "/ (CA file "
                      << CertificateFiles::In(dataDir).caCertificate.string() << ")" << std::endl;
            (void)bound;
            ServeUntilSignal(server);
            return 0;
        }
        Store& store = site.store();
        if (userAdd->parsed()) {
            // Remembers that the password was generated, because only then is it printed; one the
            // caller supplied is not repeated.
            bool made = password.empty();
            if (made) {
                password = RandomPassword();
            }
            // Without any --role the user becomes a wpamelia-customer.
            int64_t id = AddSiteUser(store, login, email, password,
                                     roles.empty() ? std::vector<std::string>{"wpamelia-customer"} : roles,
                                     firstName, lastName, Now());
            std::cout << "garden-site: site user " << id << " (" << login << ")";
            if (made) {
                std::cout << "  password " << password;
            }
            if (appPassword) {
                std::cout << "  application password " << AddAppPassword(store, id, "garden-site", Now());
            }
            std::cout << "\n";
            return 0;
        }
        // Used by both the customer and the provider command. An empty phone or country becomes no
        // value rather than an empty text.
        Person person{firstName, lastName, email, phone.empty() ? std::nullopt : std::optional(phone),
                      country.empty() ? std::nullopt : std::optional(country)};
        if (customerAdd->parsed()) {
            // Ids of 0, the default, and below count as not given, so the customer is then added
            // without a site user.
            int64_t id = AddAmeliaPerson(store, "customer", person,
                                         userId > 0 ? std::optional<int64_t>(userId) : std::nullopt);
            std::cout << "garden-site: booking customer " << id << "\n";
            return 0;
        }
        if (providerAdd->parsed()) {
            bool made = password.empty();
            if (made) {
                password = RandomPassword();
            }
            // The e-mail address doubles as the login name. The site user is made first because
            // the provider record needs its id.
            int64_t siteUser =
                AddSiteUser(store, email, email, password, {"wpamelia-provider"}, firstName, lastName, Now());
            int64_t id = AddAmeliaPerson(store, "provider", person, siteUser);
            std::cout << "garden-site: employee " << id << " with site user " << siteUser;
            if (made) {
                std::cout << "  password " << password;
            }
            std::cout << "\n";
            return 0;
        }
        if (bookingAdd->parsed()) {
            // No id back means the booking was refused, which ends in status 1. A malformed start
            // time throws in ParseTime and reaches the same status through the handler below.
            std::optional<int64_t> id = store.BookTour(tourId, customerId, ParseTime(start), status);
            if (!id) {
                std::cerr << "garden-site: no such tour or customer, or the tour is full then\n";
                return 1;
            }
            std::cout << "garden-site: appointment " << *id << "\n";
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "garden-site: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace site
