/*
 * Talks to the garden site and its booking plug-in for accounts: registration, deletion, sign-in,
 * access tokens and password reset. Each operation is a coroutine that builds a form or URL,
 * passes it through Exchange, reads the JSON answer leniently and reports through a callback. The
 * signed-in person is a shared object in loggedInUser; FindPerson sets it, the profile elements
 * and the credential store follow it, and SignOut clears it. At start the stored e-mail and
 * password are used to fetch a token and then to sign in again. A sign-in takes its token as an
 * argument, so RequestJwtToken comes before it.
 */
#include "account/quillo_server.h"

#include "account/quillo_config.h"
#include "platform/devices/credential_store.h"
#include "platform/engine/log.h"
#include "platform/engine/player.h"
#include "platform/ui/panel.h"
#include "platform/ui/text_element.h"
#include "platform/ui/ui_document.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cmath>

namespace garden {
namespace {

constexpr const char* kEmailKey = "email";
constexpr const char* kPasswordKey = "password";
constexpr const char* kOwner = "QuilloServer";

// An empty callback is skipped, so an operation can be run by a caller that wants no answer.
template <class Callback, class... Args>
void Call(const Callback& callback, Args&&... args)
{
    if (callback) {
        callback(std::forward<Args>(args)...);
    }
}

// The false argument makes parse return a discarded value instead of throwing. Callers replace a
// missing result with a null JSON, in which Member finds nothing, so a broken body takes the same
// path as a missing field.
std::optional<engine::Json> ParseJson(const std::string& body)
{
    auto json = engine::Json::parse(body, nullptr, false);
    if (json.is_discarded()) {
        return std::nullopt;
    }
    return json;
}

// Accepts a text only when the whole of it is one number in range: "42" gives 42, while "", "42 ",
// "+42" and, for uint32_t, "4294967296" or "-1" give nothing. The emptiness test stands before
// front(), which needs a character.
template <class Integer>
std::optional<Integer> ParseDecimal(std::string_view text)
{
    Integer value{};
    const auto* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || text.front() == '+') {
        return std::nullopt;
    }
    return value;
}

// Folds ASCII letters only, whatever the locale; other bytes compare as they are.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The first UTF-8 character of `text`, or nothing.
std::string FirstCharacter(const std::optional<std::string>& text)
{
    if (!text || text->empty()) {
        return {};
    }
    // Continuation bytes have the form 10xxxxxx, so a name starting with 0xC3 0x89 gives both
    // bytes, not half a character.
    size_t length = 1;
    while (length < text->size() && (static_cast<unsigned char>((*text)[length]) & 0xC0) == 0x80) {
        ++length;
    }
    return text->substr(0, length);
}

// The answer's text with the value of every "jwt_token" written as "<token>", for a log line: an
// answer refused for another reason may still carry a token.
std::string WithoutJwtTokens(std::string body)
{
    static constexpr std::string_view kKey = "\"jwt_token\"";
    static constexpr std::string_view kMask = "\"<token>\"";
    static constexpr const char* kSpace = " \t\r\n";
    // In {"jwt_token":"abc"} the key starts at 1, the value runs from 13 up to 18, and the mask
    // puts 9 characters in place of those 5, so the search goes on at 22. Stepping past the key or
    // the mask each time is what ends the loop.
    for (size_t at = body.find(kKey); at != std::string::npos; at = body.find(kKey, at)) {
        at += kKey.size();
        size_t value = body.find_first_not_of(kSpace, at);
        if (value == std::string::npos || body[value] != ':') {
            continue;
        }
        value = body.find_first_not_of(kSpace, value + 1);
        if (value == std::string::npos) {
            break;
        }
        size_t end = value + 1;
        if (body[value] == '"') {
            while (end < body.size() && body[end] != '"') {
                // A backslash takes the next character along, so an escaped quote does not end the
                // value. In a body cut off after a backslash this steps past the end, and the min
                // below brings it back.
                end += body[end] == '\\' ? 2 : 1;
            }
            end = std::min(end + 1, body.size());
        } else {
            end = std::min(body.find_first_of(",}]", value), body.size());
        }
        body.replace(value, end - value, kMask);
        at = value + kMask.size();
    }
    return body;
}

devices::HttpHeaders SiteAdmin()
{
    return {{"AUTHORIZATION", QuilloConfig::authorization}};
}

// Goes with the booking calls; amelia_user is the header's name here, not its value.
devices::HttpHeaders BookingKey()
{
    return {{QuilloConfig::amelia_user, QuilloConfig::amelia_key}};
}

}  // namespace

// Spares callers from caring whether the server sent 57, 57.0 or "57": each becomes "57", while
// 1.5 stays "1.5". A null pointer is accepted so that the result of Member can be passed straight
// in.
std::optional<std::string> ReadAsText(const engine::Json* value)
{
    if (!value || value->is_null()) {
        return std::nullopt;
    }
    if (value->is_string()) {
        return value->get<std::string>();
    }
    if (value->is_number_integer() || value->is_boolean()) {
        return value->dump();
    }
    if (value->is_number_float()) {
        const double number = value->get<double>();
        if (std::isfinite(number) && number == std::trunc(number)) {
            return fmt::format("{:.0f}", number);
        }
        return fmt::format("{}", number);
    }
    return std::nullopt;  // a list or an object has no text form
}

// Returns a pointer into `object`, so the JSON must outlive its use. A value that is no object
// gives null, which lets lookups go on over an answer of any shape.
const engine::Json* Member(const engine::Json& object, std::string_view key)
{
    if (!object.is_object()) {
        return nullptr;
    }
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<uint32_t> ParseUint32(std::string_view text)
{
    return ParseDecimal<uint32_t>(text);
}

std::optional<int32_t> ParseInt32(std::string_view text)
{
    return ParseDecimal<int32_t>(text);
}

// Returns the first entry under data.users whose e-mail is equal apart from ASCII case. `shaped`
// tells a list without the address (true) from an answer with no such list (false). The pointer
// refers into `answer`.
const engine::Json* MatchingEntry(const engine::Json& answer, std::string_view email, bool& shaped)
{
    const engine::Json* data = Member(answer, "data");
    const engine::Json* users = data ? Member(*data, "users") : nullptr;
    shaped = users && users->is_array();
    if (!shaped) {
        return nullptr;
    }
    for (const auto& entry : *users) {
        if (auto address = ReadAsText(Member(entry, "email"));
            address && EqualIgnoringCase(*address, email)) {
            return &entry;
        }
    }
    return nullptr;
}

std::string InitialsOf(const AmeliaCustomer& customer)
{
    return FirstCharacter(customer.firstName) + FirstCharacter(customer.lastName);
}

// The elements stay null in a scene without a screen, and the code using them checks for that.
// They are looked up before the restore starts, since a restored sign-in ends by updating them.
void QuilloServer::Start()
{
    // The scene's profile objects, when the scene has a screen.
    if (player().Find<ui::Panel>()) {
        if (ui::Element* root = ui::ScreenRoot(*this, kOwner)) {
            _userProfile = ui::FindOnScreen(*root, "UserProfile", kOwner);
            _userProfileLoggedIn = ui::FindOnScreen(*root, "UserProfileLoggedIn", kOwner);
            _userInitialLetters = ui::FindOnScreen<ui::TextElement>(*root, "UserInitialLetters", kOwner);
        }
    }
    StartTask(LoadLastLoggedInUserToPrefs());
}

// Seconds of Unix time. A `clock` that replaces the system's must use the same unit, because the
// result is compared with the token's expiry.
int64_t QuilloServer::Now() const
{
    if (clock) {
        return clock();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The gate that the requests here pass through. A refusal is written into `result` as a failed
// answer with its reason, so callers treat it like a network error and still run their callback.
// `result` is the caller's local and stays alive because the caller awaits this task.
engine::Task QuilloServer::Exchange(devices::HttpRequest request, devices::HttpResult& result)
{
    auto* http = player().Find<devices::HttpClient>();
    if (!QuilloConfig::Configured()) {
        result = {false, "the garden site is not configured (setting 'server')", 0, {}};
        co_return;
    }
    if (!http) {
        result = {false, "no HTTP client", 0, {}};
        co_return;
    }
    result = co_await devices::HttpAwaiter(http->Send(std::move(request)));
}

// Site users.

engine::Task QuilloServer::RegisterWordpressUser(CustomerRef customer, TextCallback callback)
{
    // `customer` must not be null. The reference stays good across the awaits because the
    // coroutine's own copy of the pointer keeps the object alive.
    const AmeliaCustomer& c = *customer;
    devices::HttpResult answer;
    devices::HttpRequest request{devices::HttpMethod::Post,
                                 QuilloConfig::wp_api_users,
                                 SiteAdmin(),
                                 {{"username", c.email.value_or("")},
                                  {"email", c.email.value_or("")},
                                  {"password", c.password.value_or("")},
                                  {"first_name", c.firstName.value_or("")},
                                  {"last_name", c.lastName.value_or("")},
                                  {"roles", "wpamelia-customer"}}};
    co_await Exchange(std::move(request), answer);
    engine::Log::Info("RegisterWordpressUser, Received: " + answer.body);
    const auto json = ParseJson(answer.body).value_or(engine::Json());
    if (answer.success) {
        if (auto id = ReadAsText(Member(json, "id"))) {
            engine::Log::Info("id: " + *id);
            // RegisterAmeliaUser sends this id in its form, so it has to be set first. The
            // callback moves on to that call, and the booking step's outcome is the one reported.
            customer->externalId = *id;
            co_await RegisterAmeliaUser(customer, std::move(callback));
            co_return;
        }
    }
    // Also reached by a successful answer without an id. The server's own message is preferred to
    // the request's error text.
    const std::string message = ReadAsText(Member(json, "message")).value_or(answer.error);
    engine::Log::Info("Error: " + answer.error + ", " + message);
    Call(callback, message, false);
}

engine::Task QuilloServer::DeleteWordpressUser(int32_t externalId, OkCallback callback)
{
    devices::HttpResult answer;
    devices::HttpRequest request{
        devices::HttpMethod::Delete,
        QuilloConfig::wp_api_users + "/" + std::to_string(externalId) + "?reassign=false&force=true",
        SiteAdmin(),
        {}};
    co_await Exchange(std::move(request), answer);
    Call(callback, answer.success);
}

// WordPress lists a user's roles only in the edit context, hence the parameter and the
// administrator's header.
engine::Task QuilloServer::RolesOfWordpressUser(int32_t externalId, RolesCallback callback)
{
    devices::HttpResult answer;
    devices::HttpRequest request{
        devices::HttpMethod::Get,
        QuilloConfig::wp_api_users + "/" + std::to_string(externalId) + "?context=edit",
        SiteAdmin(),
        {}};
    co_await Exchange(std::move(request), answer);
    if (answer.success) {
        engine::Log::Info("RolesOfWordpressUser received: " + answer.body);
        const auto json = ParseJson(answer.body).value_or(engine::Json());
        if (const engine::Json* roles = Member(json, "roles"); roles && roles->is_array()) {
            std::vector<std::string> names;
            for (const auto& role : *roles) {
                if (!role.is_string()) {
                    break;
                }
                names.push_back(role.get<std::string>());
            }
            // All or nothing: ["editor", 5] stops after one name, 1 is not 2, and the callback
            // gets a failure instead of a partial list. An empty list counts as success.
            if (names.size() == roles->size()) {
                Call(callback, std::optional(std::move(names)), true);
                co_return;
            }
        }
    } else {
        engine::Log::Info("Error: " + answer.error);
    }
    Call(callback, std::nullopt, false);
}

// Booking customers and sign-in.

engine::Task QuilloServer::RegisterAmeliaUser(CustomerRef customer, TextCallback callback)
{
    const AmeliaCustomer& c = *customer;
    devices::HttpResult answer;
    devices::HttpRequest request{devices::HttpMethod::Post,
                                 QuilloConfig::amelia_customer_url,
                                 BookingKey(),
                                 {{"firstName", c.firstName.value_or("")},
                                  {"lastName", c.lastName.value_or("")},
                                  {"externalId", c.externalId.value_or("")},
                                  {"phone", c.phone.value_or("")},
                                  {"countryPhoneIso", c.countryPhoneIso.value_or("")},
                                  {"email", c.email.value_or("")}}};
    co_await Exchange(std::move(request), answer);
    if (answer.success) {
        engine::Log::Info("Received: " + answer.body);
    } else {
        engine::Log::Info("Error: " + answer.error);
    }
    Call(callback, answer.body, answer.success);
}

// Deletes the booking customer first and the site user second, and reports success only when both
// requests succeeded. A false result can therefore come after the booking customer is already
// gone: when externalId is no number, or when the second request fails.
engine::Task QuilloServer::DeleteAmeliaUser(CustomerRef customer, TextCallback callback)
{
    if (!customer) {
        // Nobody signed in: there is no booking customer to delete.
        engine::Log::Error("DeleteAmeliaUser: nobody is signed in");
        Call(callback, "nobody is signed in", false);
        co_return;
    }
    devices::HttpResult answer;
    devices::HttpRequest request{devices::HttpMethod::Post,
                                 QuilloConfig::amelia_customer_url + "/delete/" + customer->id.value_or(""),
                                 BookingKey(),
                                 {}};
    co_await Exchange(std::move(request), answer);
    if (!answer.success) {
        engine::Log::Info(" DeleteAmeliaUser Error: " + answer.error);
        Call(callback, answer.error, false);
        co_return;
    }
    engine::Log::Info("DeleteAmeliaUser Received: " + answer.body);
    const auto json = ParseJson(answer.body).value_or(engine::Json());
    const std::string message = ReadAsText(Member(json, "message")).value_or("");
    // A successful request is not enough: the message must contain this word, in this spelling.
    if (message.find("Successfully") == std::string::npos) {
        Call(callback, message, false);
        co_return;
    }
    const auto externalId = ParseInt32(customer->externalId.value_or(""));
    if (!externalId) {
        Call(callback, message, false);
        co_return;
    }
    // Lambdas are made outside the co_await: the compiler mishandles temporaries across it.
    OkCallback deleted = [&](bool ok) { Call(callback, message, ok); };
    // Capturing by reference works because this coroutine, which owns `callback` and `message`,
    // stays suspended until the deletion has finished. Starting the task without awaiting it would
    // leave both dangling.
    co_await DeleteWordpressUser(*externalId, std::move(deleted));
}

engine::Task QuilloServer::SignIn(std::string email, std::string password, MyToken jwt_token,
                                  CustomerCallback callback)
{
    co_await FindPerson(std::move(email), std::move(password), std::move(jwt_token), false,
                        std::move(callback));
}

engine::Task QuilloServer::SignInEmployee(std::string email, std::string password, MyToken jwt_token,
                                          CustomerCallback callback)
{
    co_await FindPerson(std::move(email), std::move(password), std::move(jwt_token), true,
                        std::move(callback));
}

// The plug-in's search matches parts of texts, so only the entry with this very e-mail is the
// person signing in: "ann@garden.test" must not sign in as "joann@garden.test".
engine::Task QuilloServer::FindPerson(std::string email, std::string password, MyToken jwt_token,
                                      bool provider, CustomerCallback callback)
{
    // Calls back once on each path, with null when the request fails or nobody matches. In those
    // cases loggedInUser stays as it was.
    engine::Log::Info("SignIn");
    auto* http = player().Find<devices::HttpClient>();
    // The address becomes part of a query string, where a raw '+' or '&' would change its meaning.
    // Without a client the unescaped text is not sent, as Exchange refuses the request.
    const std::string escaped = http ? http->Escape(email) : email;
    devices::HttpResult answer;
    devices::HttpRequest request{
        devices::HttpMethod::Get,
        (provider ? QuilloConfig::amelia_search_providers : QuilloConfig::amelia_search_customer) + escaped,
        BookingKey(),
        {}};
    co_await Exchange(std::move(request), answer);
    if (!answer.success) {
        engine::Log::Info("Error: " + answer.error);
        Call(callback, nullptr);
        co_return;
    }
    engine::Log::Info("Received: " + answer.body);
    const auto json = ParseJson(answer.body).value_or(engine::Json());
    bool shaped = false;
    const engine::Json* entry = MatchingEntry(json, email, shaped);
    if (!entry) {
        Call(callback, nullptr);
        co_return;
    }
    auto person = std::make_shared<AmeliaCustomer>();
    // Set before the callback runs, so the callback can already find the person here. The object
    // is shared, so fields filled in below show up through this pointer too.
    loggedInUser = person;
    person->email = email;
    person->password = password;
    person->token = jwt_token;
    person->id = ReadAsText(Member(*entry, "id"));
    person->firstName = ReadAsText(Member(*entry, "firstName"));
    person->lastName = ReadAsText(Member(*entry, "lastName"));
    person->phone = ReadAsText(Member(*entry, "phone"));
    person->externalId = ReadAsText(Member(*entry, "externalId"));
    if (provider) {
        person->isProvider = true;
    } else {
        person->lastAppointment = ReadAsText(Member(*entry, "lastAppointment"));
        person->totalAppointments = ReadAsText(Member(*entry, "totalAppointments"));
        person->countPendingAppointments = ReadAsText(Member(*entry, "countPendingAppointments"));
    }
    // The callback runs before the profile elements and the stored sign-in are updated.
    Call(callback, person);
    ShowSignedIn(true);
    // The cast holds because Start looks this element up as a TextElement.
    if (auto* label = static_cast<ui::TextElement*>(_userInitialLetters.get())) {
        label->SetText(InitialsOf(*person));
    }
    SaveLoggedInUserToPrefs();
}

// Access token and the booking pages' links.

engine::Task QuilloServer::RequestJwtToken(std::string email, std::string password, TokenCallback callback)
{
    engine::Log::Info("RequestJwtToken...");
    devices::HttpResult answer;
    devices::HttpRequest request{
        devices::HttpMethod::Post, QuilloConfig::mo_jwt, {}, {{"username", email}, {"password", password}}};
    co_await Exchange(std::move(request), answer);
    if (!answer.success) {
        engine::Log::Info("RequestJwtToken, error: " + answer.error);
        // An expiry of 0 lies before the present time, so such a token would count as run out in
        // AddJwtTokenToURLAndRefreshIfNeeded.
        Call(callback, MyToken("", 0), false);
        co_return;
    }
    engine::Log::Info("RequestJwtToken received an answer");
    const auto json = ParseJson(answer.body).value_or(engine::Json());
    // ReadAsText makes this match whether the code was sent as 200 or "200". A missing token or an
    // unreadable expiry ends in the failure below as well.
    if (ReadAsText(Member(json, "code")) == "200") {
        auto token = ReadAsText(Member(json, "jwt_token"));
        auto expiry = ParseUint32(ReadAsText(Member(json, "expires_in")).value_or(""));
        if (token && expiry) {
            engine::Log::Info("RequestJwtToken received a token");
            Call(callback, MyToken(std::move(*token), *expiry), true);
            co_return;
        }
    }
    engine::Log::Error("RequestJwtToken failed, response: " + WithoutJwtTokens(answer.body));
    Call(callback, MyToken("", 0), false);
}

engine::Task QuilloServer::AddJwtTokenToURLAndRefreshIfNeeded(std::string url, CustomerRef ac,
                                                              TextCallback ready)
{
    engine::Log::Info("AddJWTtoURL..." + url);
    // 64 bits: a signed 32-bit count of seconds ends in 2038.
    const int64_t now = Now();
    engine::Log::Info("now: " + std::to_string(now));
    if (!ac) {
        // `url` must have no query of its own, since the token is added with '?'. Without a person
        // the link carries an empty token and the flag is false.
        Call(ready, url + "?mo_jwt_token=", false);
        co_return;
    }
    // With an expiry of 900 and a time of 1000 the token is renewed first; with an expiry of 5000
    // the stored one is used as it is.
    if (int64_t(ac->token.jwt_token_expires_in) < now) {
        // Writes the new token into the shared customer, so later links use it too. When the
        // renewal fails the old token stays, its expiry is still past, and the link goes out with
        // the flag false.
        TokenCallback renewed = [ac](MyToken token, bool ok) {
            if (ok) {
                ac->token = std::move(token);
            }
        };
        co_await RequestJwtToken(ac->email.value_or(""), ac->password.value_or(""), std::move(renewed));
    }
    Call(ready, url + "?mo_jwt_token=" + ac->token.jwt_token, now < int64_t(ac->token.jwt_token_expires_in));
}

// Password reset.

struct ResetTexts
{
    const char* start;
    const char* received;
    const char* status;
    const char* error;
};

// ResetStep holds a reference to one of these across its awaits, so they must be objects that
// last, not temporaries.
constexpr ResetTexts kResetPasswordTexts{
    "ResetPassword...", "ResetPassword Received: ", "ResetPassword status: ", "ResetPassword Error: "};
constexpr ResetTexts kValidateCodeTexts{"ValidateCode...",
                                        "ValidateCode Received: ", "ValidateCode status: ", "Error: "};
constexpr ResetTexts kSetPasswordTexts{"SetPassword...",
                                       "SetPassword Received: ", "SetPassword status: ", "Error: "};

engine::Task QuilloServer::ResetStep(const ResetTexts& texts, std::string url, devices::FormFields form,
                                     OkCallback callback)
{
    // The three password steps differ only in texts, URL and form, so they share this body. They
    // send no authorization header.
    engine::Log::Info(texts.start);
    devices::HttpResult answer;
    devices::HttpRequest request{devices::HttpMethod::Post, std::move(url), {}, std::move(form)};
    co_await Exchange(std::move(request), answer);
    if (answer.success) {
        engine::Log::Info(texts.received + answer.body);
        const auto json = ParseJson(answer.body).value_or(engine::Json());
        const engine::Json* data = Member(json, "data");
        // The status in the body is only logged; the callback's flag comes from the request
        // itself.
        if (auto status = data ? ReadAsText(Member(*data, "status")) : std::nullopt) {
            engine::Log::Info(texts.status + *status);
        }
    } else {
        engine::Log::Info(texts.error + answer.error);
    }
    Call(callback, answer.success);
    // The request is released one frame after the callback.
    co_await engine::Wait::NextFrame();
}

engine::Task QuilloServer::ResetPassword(std::string email, OkCallback callback)
{
    devices::FormFields form{{"email", std::move(email)}};
    co_await ResetStep(kResetPasswordTexts, QuilloConfig::reset_password, std::move(form),
                       std::move(callback));
}

engine::Task QuilloServer::ValidateCode(std::string email, std::string code, OkCallback callback)
{
    devices::FormFields form{{"email", std::move(email)}, {"code", std::move(code)}};
    co_await ResetStep(kValidateCodeTexts, QuilloConfig::validate_code, std::move(form), std::move(callback));
}

engine::Task QuilloServer::SetPassword(std::string email, std::string code, std::string newpassword,
                                       OkCallback callback)
{
    // The code is sent again with the new password, since ValidateCode keeps nothing in this
    // class.
    devices::FormFields form{
        {"email", std::move(email)}, {"code", std::move(code)}, {"password", std::move(newpassword)}};
    co_await ResetStep(kSetPasswordTexts, QuilloConfig::set_password, std::move(form), std::move(callback));
}

// The stored sign-in.

engine::Task QuilloServer::LoadLastLoggedInUserToPrefs()
{
    // Despite its name this reads the store. It asks for a token, then tries the pair as a
    // customer, then as an employee. Each ending sets LoadLastLoggedInUserDone: nothing stored,
    // token refused, customer found, or the employee search answered either way.
    auto* store = player().Find<devices::CredentialStore>();
    const std::string email = store ? store->Get(kEmailKey) : std::string();
    const std::string password = store ? store->Get(kPasswordKey) : std::string();
    engine::Log::Info("LoadLastLoggedInUserToPrefs: email: " + email);
    if (email.empty() || password.empty()) {
        LoadLastLoggedInUserDone = true;
        co_return;
    }
    // This lambda is no coroutine and cannot await, so the next steps are started as tasks of
    // their own. They may run on after it returns, so e-mail, password and token are captured by
    // copy.
    TokenCallback restored = [this, email, password](MyToken token, bool ok) {
        if (!ok) {
            LoadLastLoggedInUserDone = true;
            return;
        }
        StartTask(SignIn(email, password, token, [this, email, password, token](CustomerRef customer) {
            if (customer) {
                LoadLastLoggedInUserDone = true;
                return;
            }
            StartTask(SignInEmployee(email, password, token,
                                     [this](CustomerRef) { LoadLastLoggedInUserDone = true; }));
        }));
    };
    co_await RequestJwtToken(email, password, std::move(restored));
}

void QuilloServer::SaveLoggedInUserToPrefs()
{
    // With nobody signed in, two empty texts replace the old pair, and the next load takes them as
    // no stored sign-in.
    const AmeliaCustomer* person = loggedInUser.get();
    const std::string email = person ? person->email.value_or("") : std::string();
    const std::string password = person ? person->password.value_or("") : std::string();
    if (auto* store = player().Find<devices::CredentialStore>()) {
        store->Store({{kEmailKey, email}, {kPasswordKey, password}});
    } else {
        engine::Log::Warning("QuilloServer: no credential store; the sign-in is not kept");
    }
}

void QuilloServer::SignOut()
{
    // Cleared first, because SaveLoggedInUserToPrefs stores what loggedInUser holds at that
    // moment.
    loggedInUser = nullptr;
    ShowSignedIn(false);
    SaveLoggedInUserToPrefs();
}

// Shows one of the two profile elements and hides the other; an element that was not found is
// skipped.
void QuilloServer::ShowSignedIn(bool signedIn)
{
    if (ui::Element* profile = _userProfile.get()) {
        profile->style().SetDisplay(signedIn ? ui::Display::None : ui::Display::Flex);
    }
    if (ui::Element* loggedIn = _userProfileLoggedIn.get()) {
        loggedIn->style().SetDisplay(signedIn ? ui::Display::Flex : ui::Display::None);
    }
}

}  // namespace garden
