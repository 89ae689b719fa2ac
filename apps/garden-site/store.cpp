/*
 * Stores the site's accounts, booking people, tours, events, appointments, reset codes and
 * settings in one SQLite database. Operations hold one mutex over the shared connection until they
 * return; it is not recursive, so code that holds it may call RolesOf and UserWhere, which do not
 * lock, but no method that does. Changes take effect at Commit, and a refusal returns before
 * reaching it. Rows are read by column position, so a SELECT list and the code that reads it must
 * change together.
 */
#include "garden-site/store.h"

#include <fmt/format.h>

namespace site {

namespace {

using Lock = std::lock_guard<std::mutex>;

// In the order ReadUser expects. The password hash is left out, so a SiteUser never carries it;
// UserWithPassword fetches it separately.
constexpr const char* kUserColumns = "id, login, email, first_name, last_name, display_name, registered";

// Leaves `roles` empty, as they are in another table; UserWhere fills them in.
SiteUser ReadUser(const Statement& row)
{
    SiteUser user;
    user.id = row.Int(0);
    user.login = row.Text(1);
    user.email = row.Text(2);
    user.firstName = row.Text(3);
    user.lastName = row.Text(4);
    user.displayName = row.Text(5);
    user.registered = row.Int(6);
    return user;
}

// The columns of a booking person and its appointment counts (customers only have any).
constexpr const char* kAmeliaSelect = R"sql(
SELECT u.id, u.type, u.first_name, u.last_name, u.email, u.phone, u.country_phone_iso, u.note,
       u.description, u.external_id,
       (SELECT MAX(a.start) FROM appointments a WHERE a.customer_id = u.id),
       (SELECT COUNT(*) FROM appointments a WHERE a.customer_id = u.id),
       (SELECT COUNT(*) FROM appointments a WHERE a.customer_id = u.id AND a.status = 'pending')
FROM amelia_users u )sql";

// Follows the order of kAmeliaSelect. The Optional readers are for columns that may be NULL.
AmeliaUser ReadAmeliaUser(const Statement& row)
{
    AmeliaUser user;
    user.id = row.Int(0);
    user.type = row.Text(1);
    user.firstName = row.Text(2);
    user.lastName = row.Text(3);
    user.email = row.Text(4);
    user.phone = row.OptionalText(5);
    user.countryPhoneIso = row.OptionalText(6);
    user.note = row.OptionalText(7);
    user.description = row.OptionalText(8);
    user.externalId = row.OptionalInt(9);
    // MAX over no rows is NULL, so a person without appointments has no value here while both
    // counts are 0. It is the latest start of any status, future ones included.
    user.lastAppointment = row.OptionalInt(10);
    user.totalAppointments = row.Int(11);
    user.countPendingAppointments = row.Int(12);
    return user;
}

// LIKE with the term's own wildcards taken literally.
std::string LikePattern(const std::string& term)
{
    // An empty term becomes "%%", which matches any text that is not NULL.
    std::string pattern = "%";
    for (char c : term) {
        // The backslash is the ESCAPE character of the queries and so needs escaping itself: the
        // term 5%_a becomes %5\%\_a%.
        if (c == '%' || c == '_' || c == '\\') {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern + "%";
}

// The SQL must have exactly one parameter, the id. Runs inside the caller's lock and transaction.
bool Exists(Database& db, const char* sql, int64_t id)
{
    Statement query = db.Prepare(sql);
    query.Bind(id);
    return query.Step();
}

}  // namespace

Store::Store(const std::filesystem::path& file) : _db(file)
{
    // No lock is needed yet, as no other thread can know the object during construction.
    _db.Migrate();
}

// An unknown key gives nullopt, which differs from a key stored with an empty value.
std::optional<std::string> Store::Setting(const std::string& key)
{
    Lock lock(_lock);
    Statement query = _db.Prepare("SELECT value FROM settings WHERE key = ?1");
    query.Bind(key);
    if (!query.Step()) {
        return std::nullopt;
    }
    return query.Text(0);
}

void Store::SetSetting(const std::string& key, const std::string& value)
{
    Lock lock(_lock);
    Transaction transaction(_db);
    // Inserts or overwrites in one statement; ?2 appears twice but is bound once.
    _db.Prepare(
           "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = ?2")
        .Bind(key, value)
        .Run();
    transaction.Commit();
}

// The caller must hold the lock. Sorting by position returns the roles in the order AddUser
// received them.
std::vector<std::string> Store::RolesOf(int64_t userId)
{
    Statement query = _db.Prepare("SELECT role FROM user_roles WHERE user_id = ?1 ORDER BY position");
    query.Bind(userId);
    std::vector<std::string> roles;
    while (query.Step()) {
        roles.push_back(query.Text(0));
    }
    return roles;
}

// `where` is pasted into the SQL, so it must be a fixed condition from this code with ?1 in it;
// outside data goes in through `value` alone. The caller holds the lock.
std::optional<SiteUser> Store::UserWhere(const char* where, const std::string& value)
{
    Statement query = _db.Prepare(fmt::format("SELECT {} FROM users WHERE {}", kUserColumns, where));
    query.Bind(value);
    if (!query.Step()) {
        return std::nullopt;
    }
    SiteUser user = ReadUser(query);
    user.roles = RolesOf(user.id);
    return user;
}

std::optional<SiteUser> Store::User(int64_t id)
{
    Lock lock(_lock);
    // UserWhere binds text, so this relies on the integer affinity of the id column to make '7'
    // equal 7.
    return UserWhere("id = ?1", std::to_string(id));
}

std::optional<SiteUser> Store::UserByEmail(const std::string& email)
{
    Lock lock(_lock);
    return UserWhere("email = ?1", email);
}

// The login is tried first, so if one user's login equals another's e-mail, the owner of the login
// is returned.
std::optional<std::pair<SiteUser, std::string>> Store::UserWithPassword(const std::string& loginOrEmail)
{
    Lock lock(_lock);
    std::optional<SiteUser> user = UserWhere("login = ?1", loginOrEmail);
    if (!user) {
        user = UserWhere("email = ?1", loginOrEmail);
    }
    if (!user) {
        return std::nullopt;
    }
    Statement query = _db.Prepare("SELECT password_hash FROM users WHERE id = ?1");
    query.Bind(user->id);
    // The row was found under the same lock, so no other caller of this Store can have deleted it
    // in between.
    query.Step();
    return std::make_pair(std::move(*user), query.Text(0));
}

// A user without application passwords and an unknown id both give an empty list.
std::vector<std::string> Store::AppPasswordHashes(int64_t userId)
{
    Lock lock(_lock);
    Statement query = _db.Prepare("SELECT hash FROM app_passwords WHERE user_id = ?1 ORDER BY id");
    query.Bind(userId);
    std::vector<std::string> hashes;
    while (query.Step()) {
        hashes.push_back(query.Text(0));
    }
    return hashes;
}

// Looks for duplicates before inserting, so the caller learns which field is taken. Lock and
// transaction keep the check and the insert together.
InsertResult Store::AddUser(const NewSiteUser& user, int64_t now)
{
    Lock lock(_lock);
    Transaction transaction(_db);
    // The order decides the answer: with both login and e-mail taken, the result is LoginTaken.
    for (auto [column, taken] :
         {std::pair{"login", Insert::LoginTaken}, std::pair{"email", Insert::EmailTaken}}) {
        Statement query = _db.Prepare(fmt::format("SELECT 1 FROM users WHERE {} = ?1", column));
        // `column` is a char pointer, so it is wrapped in a string to compare the text and not the
        // address.
        query.Bind(std::string(column) == "login" ? user.login : user.email);
        if (query.Step()) {
            return {taken, 0};
        }
    }
    _db.Prepare(
           "INSERT INTO users (login, email, password_hash, first_name, last_name, display_name, registered) "
           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
        .Bind(user.login, user.email, user.passwordHash, user.firstName, user.lastName, user.displayName, now)
        .Run();
    // Read before the roles go in, because their inserts can change the last id.
    int64_t id = _db.LastInsertId();
    int position = 0;
    for (const std::string& role : user.roles) {
        // OR IGNORE skips a row that breaks a uniqueness rule. The position still advances, and
        // the gap does not matter because RolesOf only sorts by it.
        _db.Prepare("INSERT OR IGNORE INTO user_roles (user_id, position, role) VALUES (?1, ?2, ?3)")
            .Bind(id, position++, role)
            .Run();
    }
    transaction.Commit();
    return {Insert::Done, id};
}

// Adds to the user's application passwords; earlier ones stay valid.
void Store::AddAppPassword(int64_t userId, const std::string& name, const std::string& hash, int64_t now)
{
    Lock lock(_lock);
    Transaction transaction(_db);
    _db.Prepare("INSERT INTO app_passwords (user_id, name, hash, created) VALUES (?1, ?2, ?3, ?4)")
        .Bind(userId, name, hash, now)
        .Run();
    transaction.Commit();
}

// An unknown id changes no row and is not reported. Application passwords are not touched.
void Store::SetPassword(int64_t userId, const std::string& hash)
{
    Lock lock(_lock);
    Transaction transaction(_db);
    _db.Prepare("UPDATE users SET password_hash = ?2 WHERE id = ?1").Bind(userId, hash).Run();
    transaction.Commit();
}

std::optional<SiteUser> Store::DeleteUser(int64_t id)
{
    Lock lock(_lock);
    Transaction transaction(_db);
    // Read before the delete, so that the caller gets the user as it was, roles included.
    std::optional<SiteUser> user = UserWhere("id = ?1", std::to_string(id));
    if (!user) {
        return std::nullopt;
    }
    // The booking plug-in keeps its person and only forgets the link.
    _db.Prepare("UPDATE amelia_users SET external_id = NULL WHERE external_id = ?1").Bind(id).Run();
    // Follows the unlinking above, so no booking person refers to a user that is gone.
    _db.Prepare("DELETE FROM users WHERE id = ?1").Bind(id).Run();
    transaction.Commit();
    return user;
}

// Expiry and attempts are returned as stored; judging them is left to the caller.
std::optional<ResetCode> Store::GetResetCode(int64_t userId)
{
    Lock lock(_lock);
    Statement query = _db.Prepare("SELECT hash, expires, attempts FROM reset_codes WHERE user_id = ?1");
    query.Bind(userId);
    if (!query.Step()) {
        return std::nullopt;
    }
    return ResetCode{query.Text(0), query.Int(1), query.Int(2)};
}

// A user has one code at a time: a new one replaces the old and sets the attempts back to 0.
void Store::PutResetCode(int64_t userId, const std::string& hash, int64_t expires)
{
    Lock lock(_lock);
    Transaction transaction(_db);
    _db.Prepare(
           "INSERT INTO reset_codes (user_id, hash, expires, attempts) VALUES (?1, ?2, ?3, 0) "
           "ON CONFLICT (user_id) DO UPDATE SET hash = ?2, expires = ?3, attempts = 0")
        .Bind(userId, hash, expires)
        .Run();
    transaction.Commit();
}

// Stores the total it is given and adds nothing itself: after two attempts the caller passes 3 for
// the next.
void Store::CountResetAttempt(int64_t userId, int64_t attempts)
{
    Lock lock(_lock);
    Transaction transaction(_db);
    _db.Prepare("UPDATE reset_codes SET attempts = ?2 WHERE user_id = ?1").Bind(userId, attempts).Run();
    transaction.Commit();
}

// Having no code to delete is not an error.
void Store::DeleteResetCode(int64_t userId)
{
    Lock lock(_lock);
    Transaction transaction(_db);
    _db.Prepare("DELETE FROM reset_codes WHERE user_id = ?1").Bind(userId).Run();
    transaction.Commit();
}

// Checks the e-mail first, then that the linked user exists, then that the link is free. The
// e-mail must be unique across customers and providers together. The id and the appointment
// figures in `user` are ignored.
InsertResult Store::AddAmeliaUser(const AmeliaUser& user)
{
    Lock lock(_lock);
    Transaction transaction(_db);
    {
        Statement query = _db.Prepare("SELECT 1 FROM amelia_users WHERE email = ?1");
        query.Bind(user.email);
        if (query.Step()) {
            return {Insert::EmailTaken, 0};
        }
    }
    // The link is optional, and any number of people may be without one.
    if (user.externalId) {
        if (!Exists(_db, "SELECT 1 FROM users WHERE id = ?1", *user.externalId)) {
            return {Insert::NoSuchLink, 0};
        }
        // Keeps the link one to one; AmeliaUserLinkedTo reads just one row and depends on it.
        if (Exists(_db, "SELECT 1 FROM amelia_users WHERE external_id = ?1", *user.externalId)) {
            return {Insert::LinkTaken, 0};
        }
    }
    _db.Prepare(
           "INSERT INTO amelia_users (type, first_name, last_name, email, phone, country_phone_iso, note, "
           "description, external_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
        .Bind(user.type, user.firstName, user.lastName, user.email, user.phone, user.countryPhoneIso,
              user.note, user.description, user.externalId)
        .Run();
    int64_t id = _db.LastInsertId();
    transaction.Commit();
    return {Insert::Done, id};
}

std::optional<AmeliaUser> Store::AmeliaUserById(int64_t id)
{
    Lock lock(_lock);
    // The shared SELECT ends in a space, so the condition can be appended directly.
    Statement query = _db.Prepare(std::string(kAmeliaSelect) + "WHERE u.id = ?1");
    query.Bind(id);
    if (!query.Step()) {
        return std::nullopt;
    }
    return ReadAmeliaUser(query);
}

std::optional<AmeliaUser> Store::AmeliaUserLinkedTo(int64_t siteUserId)
{
    Lock lock(_lock);
    Statement query = _db.Prepare(std::string(kAmeliaSelect) + "WHERE u.external_id = ?1");
    query.Bind(siteUserId);
    if (!query.Step()) {
        return std::nullopt;
    }
    return ReadAmeliaUser(query);
}

// Pages count from 1. `total` receives the number of all matches, so it is set even when the
// requested page is empty.
std::vector<AmeliaUser> Store::SearchAmeliaUsers(const std::string& type, const std::string& term,
                                                 int64_t page, int64_t pageSize, int64_t& total)
{
    // Used by both queries, so the total and the listed rows follow the same condition. A NULL
    // phone or note does not stop another column from matching. The id matches as text, so "12"
    // also finds person 112, and an empty term finds everyone of the type.
    constexpr const char* kMatch =
        "u.type = ?1 AND (u.first_name LIKE ?2 ESCAPE '\\' OR u.last_name LIKE ?2 ESCAPE '\\' "
        "OR u.email LIKE ?2 ESCAPE '\\' OR u.phone LIKE ?2 ESCAPE '\\' OR u.note LIKE ?2 ESCAPE '\\' "
        "OR CAST(u.id AS TEXT) LIKE ?2 ESCAPE '\\')";
    std::string pattern = LikePattern(term);
    Lock lock(_lock);
    {
        Statement count = _db.Prepare(fmt::format("SELECT COUNT(*) FROM amelia_users u WHERE {}", kMatch));
        count.Bind(type, pattern);
        count.Step();
        total = count.Int(0);
    }
    // Sorting by the id gives pages a fixed order, without which a row could appear on two pages
    // or on none.
    Statement query =
        _db.Prepare(fmt::format("{}WHERE {} ORDER BY u.id LIMIT ?3 OFFSET ?4", kAmeliaSelect, kMatch));
    // Page 3 with 20 per page skips 40 rows.
    query.Bind(type, pattern, pageSize, (page - 1) * pageSize);
    std::vector<AmeliaUser> users;
    while (query.Step()) {
        users.push_back(ReadAmeliaUser(query));
    }
    return users;
}

CustomerDeletion Store::DeleteCustomer(int64_t id, int64_t now)
{
    Lock lock(_lock);
    Transaction transaction(_db);
    // A provider's id counts as not found, so this method cannot delete an employee.
    if (!Exists(_db, "SELECT 1 FROM amelia_users WHERE id = ?1 AND type = 'customer'", id)) {
        return CustomerDeletion::NotFound;
    }
    // Only approved or pending bookings that start strictly after `now` block the deletion: with
    // now = 1000, a start at 1000 does not and one at 1001 does.
    Statement future = _db.Prepare(
        "SELECT 1 FROM appointments WHERE customer_id = ?1 AND start > ?2 AND status IN ('approved', "
        "'pending')");
    future.Bind(id, now);
    if (future.Step()) {
        return CustomerDeletion::HasFutureBooking;
    }
    _db.Prepare("DELETE FROM amelia_users WHERE id = ?1").Bind(id).Run();
    transaction.Commit();
    return CustomerDeletion::Deleted;
}

// The id in `tour` is ignored; the database assigns one, which is returned.
int64_t Store::AddTour(const Tour& tour)
{
    Lock lock(_lock);
    Transaction transaction(_db);
    _db.Prepare(
           "INSERT INTO tours (name, description, duration_min, price, capacity, provider_id) "
           "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .Bind(tour.name, tour.description, tour.durationMinutes, tour.price, tour.capacity, tour.providerId)
        .Run();
    int64_t id = _db.LastInsertId();
    transaction.Commit();
    return id;
}

namespace {

// Fills Tour by position, so kTourSelect and the struct's fields must keep the same order.
Tour ReadTour(const Statement& row)
{
    return Tour{row.Int(0),  row.Text(1), row.Text(2),       row.Int(3),
                row.Real(4), row.Int(5),  row.OptionalInt(6)};
}

constexpr const char* kTourSelect =
    "SELECT id, name, description, duration_min, price, capacity, provider_id FROM tours ";

}  // namespace

std::vector<Tour> Store::Tours()
{
    Lock lock(_lock);
    Statement query = _db.Prepare(std::string(kTourSelect) + "ORDER BY id");
    std::vector<Tour> tours;
    while (query.Step()) {
        tours.push_back(ReadTour(query));
    }
    return tours;
}

std::optional<Tour> Store::TourById(int64_t id)
{
    Lock lock(_lock);
    Statement query = _db.Prepare(std::string(kTourSelect) + "WHERE id = ?1");
    query.Bind(id);
    if (!query.Step()) {
        return std::nullopt;
    }
    return ReadTour(query);
}

int64_t Store::AddEvent(const GardenEvent& event)
{
    Lock lock(_lock);
    Transaction transaction(_db);
    // Here start and end come before location, whereas Events() selects location first; each list
    // matches only its own values.
    _db.Prepare(
           "INSERT INTO events (name, description, start, end, location, capacity, provider_id) "
           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
        .Bind(event.name, event.description, event.start, event.end, event.location, event.capacity,
              event.providerId)
        .Run();
    int64_t id = _db.LastInsertId();
    transaction.Commit();
    return id;
}

std::vector<GardenEvent> Store::Events()
{
    Lock lock(_lock);
    // The id settles the order of events that start at the same time.
    Statement query = _db.Prepare(
        "SELECT id, name, description, location, start, end, capacity, provider_id FROM events ORDER BY "
        "start, id");
    std::vector<GardenEvent> events;
    while (query.Step()) {
        events.push_back(GardenEvent{query.Int(0), query.Text(1), query.Text(2), query.Text(3), query.Int(4),
                                     query.Int(5), query.Int(6), query.OptionalInt(7)});
    }
    return events;
}

// Returns nullopt when the tour does not exist, the person is no customer or the group is full;
// the caller cannot tell which. Counting and inserting happen under one lock, so two threads
// cannot both take the last place.
std::optional<int64_t> Store::BookTour(int64_t tourId, int64_t customerId, int64_t start,
                                       const std::string& status)
{
    Lock lock(_lock);
    Transaction transaction(_db);
    Statement tour = _db.Prepare("SELECT duration_min, capacity, provider_id FROM tours WHERE id = ?1");
    tour.Bind(tourId);
    if (!tour.Step() ||
        !Exists(_db, "SELECT 1 FROM amelia_users WHERE id = ?1 AND type = 'customer'", customerId)) {
        return std::nullopt;
    }
    // Places are counted per tour and exact start time. Bookings with a status other than these
    // two take up no place.
    Statement taken = _db.Prepare(
        "SELECT COUNT(*) FROM appointments WHERE tour_id = ?1 AND start = ?2 AND status IN ('approved', "
        "'pending')");
    taken.Bind(tourId, start);
    taken.Step();
    // With a capacity of 15, a count of 14 lets one more in and 15 refuses.
    if (taken.Int(0) >= tour.Int(1)) {
        return std::nullopt;
    }
    // `tour` still stands on its row, so its columns can be read here. The duration is in minutes
    // and the times in seconds: 75 minutes put the end 4500 after the start. The provider is
    // copied, so the booking keeps it if the tour later gets another.
    _db.Prepare(
           "INSERT INTO appointments (tour_id, customer_id, provider_id, start, end, status) "
           "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .Bind(tourId, customerId, tour.OptionalInt(2), start, start + tour.Int(0) * 60, status)
        .Run();
    int64_t id = _db.LastInsertId();
    transaction.Commit();
    return id;
}

// Takes the lock itself, so the callers must not. `where` becomes part of the SQL and has to be a
// fixed condition with ?1 for the id.
std::vector<Appointment> Store::AppointmentsWhere(const char* where, int64_t id)
{
    Lock lock(_lock);
    // The LEFT JOIN keeps appointments without a provider. Joining a missing name with || gives
    // NULL, which COALESCE turns into an empty text, so it can be read as plain Text.
    Statement query = _db.Prepare(fmt::format(
        "SELECT a.id, a.tour_id, a.customer_id, a.provider_id, a.start, a.end, a.status, t.name, "
        "c.first_name || ' ' || c.last_name, COALESCE(p.first_name || ' ' || p.last_name, '') "
        "FROM appointments a JOIN tours t ON t.id = a.tour_id JOIN amelia_users c ON c.id = a.customer_id "
        "LEFT JOIN amelia_users p ON p.id = a.provider_id WHERE {} ORDER BY a.start, a.id",
        where));
    query.Bind(id);
    std::vector<Appointment> appointments;
    while (query.Step()) {
        appointments.push_back(Appointment{query.Int(0), query.Int(1), query.Int(2), query.OptionalInt(3),
                                           query.Int(4), query.Int(5), query.Text(6), query.Text(7),
                                           query.Text(8), query.Text(9)});
    }
    return appointments;
}

std::vector<Appointment> Store::AppointmentsOfCustomer(int64_t customerId)
{
    return AppointmentsWhere("a.customer_id = ?1", customerId);
}

std::vector<Appointment> Store::AppointmentsOfProvider(int64_t providerId)
{
    return AppointmentsWhere("a.provider_id = ?1", providerId);
}

void Store::ClearContent()
{
    Lock lock(_lock);
    Transaction transaction(_db);
    // Appointments go first because they refer to tours and people, and booking people go before
    // the site users they link to. A user with several roles stays if one of them is
    // administrator. The settings are not listed, so the keys and the address survive.
    _db.Execute(
        "DELETE FROM appointments; DELETE FROM events; DELETE FROM tours; DELETE FROM amelia_users; "
        "DELETE FROM reset_codes; "
        "DELETE FROM users WHERE id NOT IN (SELECT user_id FROM user_roles WHERE role = 'administrator');");
    transaction.Commit();
}

}  // namespace site
