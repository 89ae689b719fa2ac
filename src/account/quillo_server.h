#pragma once

#include "account/account_records.h"
#include "platform/devices/http.h"
#include "platform/engine/component.h"
#include "platform/engine/json_file.h"
#include "platform/ui/element.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace garden {

using CustomerRef = std::shared_ptr<AmeliaCustomer>;

// The log texts of one password reset step.
struct ResetTexts;

// A JSON value read as text: a text unchanged, a number as its decimal text (integral ones without
// fraction or exponent), a boolean as true/false; missing or null is nothing.
std::optional<std::string> ReadAsText(const engine::Json* value);
// The member `key` of `object` when it is an object, else null.
const engine::Json* Member(const engine::Json& object, std::string_view key);
// An unsigned 32-bit decimal integer, nothing for anything else.
std::optional<uint32_t> ParseUint32(std::string_view text);
// A signed 32-bit decimal integer, nothing for anything else.
std::optional<int32_t> ParseInt32(std::string_view text);
// The first entry of a booking search answer whose "email" equals `email`, compared without
// case; null when the answer has no list data.users (`shaped` false) or no such entry.
const engine::Json* MatchingEntry(const engine::Json& answer, std::string_view email, bool& shaped);
// Initials: the first character of each name (a UTF-8 character, not a byte).
std::string InitialsOf(const AmeliaCustomer& customer);

// The account service: the signed-in person, the stored sign-in and every request to the garden
// site (site users, booking customers, access tokens, password reset). Every operation is a task
// that its caller starts on a component of its own; its callback, when present, runs exactly
// once, on the main thread, unless the task is stopped first (its component destroyed). Uses the
// HTTP client and the credential store of the player.
class QuilloServer : public engine::Component
{
public:
    using TextCallback = std::function<void(std::string, bool)>;
    using OkCallback = std::function<void(bool)>;
    using TokenCallback = std::function<void(MyToken, bool)>;
    using CustomerCallback = std::function<void(CustomerRef)>;
    using RolesCallback = std::function<void(std::optional<std::vector<std::string>>, bool)>;

    void Start() override;

    // Site users.
    engine::Task RegisterWordpressUser(CustomerRef customer, TextCallback callback);
    engine::Task DeleteWordpressUser(int32_t externalId, OkCallback callback);
    engine::Task RolesOfWordpressUser(int32_t externalId, RolesCallback callback);
    // Booking customers and sign-in.
    engine::Task DeleteAmeliaUser(CustomerRef customer, TextCallback callback);
    engine::Task SignIn(std::string email, std::string password, MyToken jwt_token,
                        CustomerCallback callback);
    engine::Task SignInEmployee(std::string email, std::string password, MyToken jwt_token,
                                CustomerCallback callback);
    // Access token and the booking pages' links.
    engine::Task RequestJwtToken(std::string email, std::string password, TokenCallback callback);
    engine::Task AddJwtTokenToURLAndRefreshIfNeeded(std::string url, CustomerRef ac, TextCallback ready);
    // Password reset.
    engine::Task ResetPassword(std::string email, OkCallback callback);
    engine::Task ValidateCode(std::string email, std::string code, OkCallback callback);
    engine::Task SetPassword(std::string email, std::string code, std::string newpassword,
                             OkCallback callback);
    // The stored sign-in.
    engine::Task LoadLastLoggedInUserToPrefs();
    void SignOut();

    CustomerRef loggedInUser;
    bool LoadLastLoggedInUserDone = false;

    // Seconds since 1970; the system clock unless a test sets another.
    std::function<int64_t()> clock;

private:
    engine::Task RegisterAmeliaUser(CustomerRef customer, TextCallback callback);
    engine::Task FindPerson(std::string email, std::string password, MyToken jwt_token, bool provider,
                            CustomerCallback callback);
    engine::Task ResetStep(const ResetTexts& texts, std::string url, devices::FormFields form,
                           OkCallback callback);
    // Sends `request` and awaits its end; a client or site that is missing is a failure.
    engine::Task Exchange(devices::HttpRequest request, devices::HttpResult& result);
    void SaveLoggedInUserToPrefs();
    void ShowSignedIn(bool signedIn);
    int64_t Now() const;

    ui::ElementRef _userProfile, _userProfileLoggedIn, _userInitialLetters;
};

}  // namespace garden
