#pragma once

#include "garden-site/database.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The site's records in its database file. Every call is safe from any thread (one lock around
// one connection) and every write runs in its own transaction. Hashing happens outside, so no
// slow work holds the lock.
namespace site {

struct SiteUser
{
    int64_t id = 0;
    std::string login, email, firstName, lastName, displayName;
    std::vector<std::string> roles;
    int64_t registered = 0;  // seconds since 1970
};

struct NewSiteUser
{
    std::string login, email, passwordHash, firstName, lastName, displayName;
    std::vector<std::string> roles;
};

// A person of the booking plug-in: a customer or a provider (an employee of the garden).
struct AmeliaUser
{
    int64_t id = 0;
    std::string type;  // "customer" or "provider"
    std::string firstName, lastName, email;
    std::optional<std::string> phone, countryPhoneIso, note, description;
    std::optional<int64_t> externalId;
    // Customers only, computed from the appointments.
    std::optional<int64_t> lastAppointment;
    int64_t totalAppointments = 0;
    int64_t countPendingAppointments = 0;
};

struct Tour
{
    int64_t id = 0;
    std::string name, description;
    int64_t durationMinutes = 60;
    double price = 0;
    int64_t capacity = 10;
    std::optional<int64_t> providerId;
};

struct GardenEvent
{
    int64_t id = 0;
    std::string name, description, location;
    int64_t start = 0, end = 0;
    int64_t capacity = 0;
    std::optional<int64_t> providerId;
};

struct Appointment
{
    int64_t id = 0;
    int64_t tourId = 0, customerId = 0;
    std::optional<int64_t> providerId;
    int64_t start = 0, end = 0;
    std::string status;  // approved, pending, canceled, rejected
    std::string tourName, customerName, providerName;
};

struct ResetCode
{
    std::string hash;
    int64_t expires = 0;
    int64_t attempts = 0;
};

enum class Insert
{
    Done,
    LoginTaken,
    EmailTaken,
    LinkTaken,   // the site user is already linked to another booking person
    NoSuchLink,  // the linked site user does not exist
};

struct InsertResult
{
    Insert outcome = Insert::Done;
    int64_t id = 0;
};

enum class CustomerDeletion
{
    Deleted,
    NotFound,
    HasFutureBooking,
};

class Store
{
public:
    explicit Store(const std::filesystem::path& file);

    std::optional<std::string> Setting(const std::string& key);
    void SetSetting(const std::string& key, const std::string& value);

    std::optional<SiteUser> User(int64_t id);
    // By login, then by e-mail; with the login password hash.
    std::optional<std::pair<SiteUser, std::string>> UserWithPassword(const std::string& loginOrEmail);
    std::optional<SiteUser> UserByEmail(const std::string& email);
    std::vector<std::string> AppPasswordHashes(int64_t userId);
    // The login is checked before the e-mail.
    InsertResult AddUser(const NewSiteUser& user, int64_t now);
    void AddAppPassword(int64_t userId, const std::string& name, const std::string& hash, int64_t now);
    void SetPassword(int64_t userId, const std::string& hash);
    // Removes the user and unlinks its booking person; the user as it was, or nothing.
    std::optional<SiteUser> DeleteUser(int64_t id);

    std::optional<ResetCode> GetResetCode(int64_t userId);
    void PutResetCode(int64_t userId, const std::string& hash, int64_t expires);
    void CountResetAttempt(int64_t userId, int64_t attempts);
    void DeleteResetCode(int64_t userId);

    InsertResult AddAmeliaUser(const AmeliaUser& user);
    std::optional<AmeliaUser> AmeliaUserById(int64_t id);
    std::optional<AmeliaUser> AmeliaUserLinkedTo(int64_t siteUserId);
    // A literal partial match over names, e-mail, phone, note and id; `page` counts from 1.
    std::vector<AmeliaUser> SearchAmeliaUsers(const std::string& type, const std::string& term, int64_t page,
                                              int64_t pageSize, int64_t& total);
    // Refused while the customer has an approved or pending appointment after `now`.
    CustomerDeletion DeleteCustomer(int64_t id, int64_t now);

    int64_t AddTour(const Tour& tour);
    std::vector<Tour> Tours();
    std::optional<Tour> TourById(int64_t id);
    int64_t AddEvent(const GardenEvent& event);
    std::vector<GardenEvent> Events();
    // Books `persons` places of a tour at `start`; nothing when the tour is missing or full then.
    std::optional<int64_t> BookTour(int64_t tourId, int64_t customerId, int64_t start,
                                    const std::string& status);
    std::vector<Appointment> AppointmentsOfCustomer(int64_t customerId);
    std::vector<Appointment> AppointmentsOfProvider(int64_t providerId);

    // Removes every record but the administrators and the settings (a fresh demo).
    void ClearContent();

private:
    std::vector<std::string> RolesOf(int64_t userId);
    std::optional<SiteUser> UserWhere(const char* where, const std::string& value);
    std::vector<Appointment> AppointmentsWhere(const char* where, int64_t id);

    std::mutex _lock;
    Database _db;
};

}  // namespace site
