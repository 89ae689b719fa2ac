// The password reset plug-in: a code e-mailed to the outbox, checked, then spent on a new password.
#include "garden-site/reset_mail.h"
#include "garden-site/rest.h"
#include "garden-site/site_crypto.h"

#include <fmt/format.h>

#include <mutex>

namespace site {

namespace {

constexpr int kCodeLength = 8;
// Wrong guesses allowed per code; CheckCode deletes the code on the third.
constexpr int kAttempts = 3;
// In seconds, so 15 minutes. ResetMailBody states the same time in its text, and the two must
// change together.
constexpr int64_t kCodeLifetime = 900;

// Reading, checking and counting an attempt happen as one step, so parallel guesses cannot
// get more than their three attempts.
std::mutex codeLock;

void SendDone(httplib::Response& response, const std::string& message)
{
    SendJson(response, 200, Json{{"data", {{"status", 200}}}, {"message", message}});
}

// The e-mail's user, or the plug-in's answer for a missing or unknown address.
std::optional<SiteUser> UserOfEmail(Site& site, const Params& params, httplib::Response& response)
{
    std::string email = params.Text("email").value_or("");
    if (email.empty()) {
        SendWpError(response, 400, "no_email", "You must provide an email address.");
        return std::nullopt;
    }
    std::optional<SiteUser> user = site.store().UserByEmail(email);
    if (!user) {
        SendWpError(response, 500, "bad_email", "No user found with this email address.");
    }
    return user;
}

// Returns true when the 429 answer has already been sent, so the caller just returns. The three
// routes share this limiter, so one client's requesting, checking and setting a password draw on
// the same allowance.
bool Limited(Site& site, const httplib::Request& request, httplib::Response& response)
{
    if (site.resetLimiter().Allow(request.remote_addr)) {
        return false;
    }
    response.set_header("Retry-After", "60");
    SendWpError(response, 429, "too_many_requests", "Too many requests. Please try again later.");
    return true;
}

// The unnamed last parameter is the signed-in user that Rest passes. It is ignored because the
// e-mail address names the account, and whoever forgot a password cannot be expected to sign in.
void RequestCode(Site& site, const httplib::Request& request, httplib::Response& response,
                 const std::optional<SiteUser>&)
{
    if (Limited(site, request, response)) {
        return;
    }
    Params params(request);
    std::optional<SiteUser> user = UserOfEmail(site, params, response);
    if (!user) {
        return;
    }
    // Kept as text, so leading zeros survive and the code has its full eight digits.
    std::string code = RandomText("0123456789", kCodeLength);
    int64_t now = site.Now();
    {
        // Without the lock, a check still working on the old code could count its miss against the
        // new one or delete it. The store gets a hash; the readable code goes into the mail alone.
        std::lock_guard<std::mutex> lock(codeLock);
        site.store().PutResetCode(user->id, HashSecret(code), now + kCodeLifetime);
    }
    // Sent after the code is stored and the lock released. The recipient is the address in the
    // user's record, not the text typed into the request.
    site.outbox().Send(user->email, std::string(kResetMailSubject), ResetMailBody(user->displayName, code),
                       now);
    SendDone(response, "A password reset email has been sent to your email address.");
}

// Checks the code for the user and counts the attempt; the plug-in's error when it fails.
bool CheckCode(Site& site, const SiteUser& user, const std::string& code, httplib::Response& response)
{
    // The caller must hold codeLock until it has finished acting on the result. On false the
    // answer is already sent; on true the caller still has to send one.
    std::optional<ResetCode> stored = site.store().GetResetCode(user.id);
    if (!stored) {
        SendWpError(response, 500, "bad_request",
                    "You must request a password reset code before you try to set a new password.");
        return false;
    }
    // The code is compared before its expiry is looked at, so a wrong guess counts even against an
    // expired code, and just the right code earns the "expired" answer.
    if (!VerifySecret(code, stored->hash)) {
        // With 0 misses stored, the first wrong code saves 1 and reports 2 attempts left, the
        // second saves 2 and reports 1, and the third reaches kAttempts and deletes the code.
        int64_t attempts = stored->attempts + 1;
        if (attempts >= kAttempts) {
            site.store().DeleteResetCode(user.id);
            SendWpError(response, 500, "bad_request",
                        "The reset code provided is not valid. You have used the maximum number of attempts "
                        "allowed. You must request a new code.");
        } else {
            site.store().CountResetAttempt(user.id, attempts);
            int64_t left = kAttempts - attempts;
            SendWpError(response, 500, "bad_request",
                        fmt::format("The reset code provided is not valid. You have {} {} remaining.", left,
                                    left == 1 ? "attempt" : "attempts"));
        }
        return false;
    }
    if (site.Now() > stored->expires) {
        SendWpError(response, 500, "bad_request", "The reset code provided has expired.");
        return false;
    }
    return true;
}

// Leaves a valid code in place, so that SetPassword can check it again and spend it.
void ValidateCode(Site& site, const httplib::Request& request, httplib::Response& response,
                  const std::optional<SiteUser>&)
{
    if (Limited(site, request, response)) {
        return;
    }
    Params params(request);
    std::optional<SiteUser> user = UserOfEmail(site, params, response);
    if (!user) {
        return;
    }
    std::string code = params.Text("code").value_or("");
    // Refused before CheckCode runs, so an empty field does not cost an attempt.
    if (code.empty()) {
        SendWpError(response, 400, "no_code", "You must provide a code.");
        return;
    }
    std::lock_guard<std::mutex> lock(codeLock);
    if (CheckCode(site, *user, code, response)) {
        SendDone(response, "The code supplied is valid.");
    }
}

// Checks the code itself and does not depend on an earlier ValidateCode call.
void SetPassword(Site& site, const httplib::Request& request, httplib::Response& response,
                 const std::optional<SiteUser>&)
{
    if (Limited(site, request, response)) {
        return;
    }
    Params params(request);
    std::optional<SiteUser> user = UserOfEmail(site, params, response);
    if (!user) {
        return;
    }
    std::string code = params.Text("code").value_or("");
    std::string password = params.Text("password").value_or("");
    if (code.empty()) {
        SendWpError(response, 400, "no_code", "You must provide a code.");
        return;
    }
    if (password.empty()) {
        SendWpError(response, 400, "no_password", "You must provide a new password.");
        return;
    }
    // Hashed before the lock is taken, so that other reset requests do not wait for this work.
    std::string hash = HashSecret(password);
    std::lock_guard<std::mutex> lock(codeLock);
    if (CheckCode(site, *user, code, response)) {
        site.store().SetPassword(user->id, hash);
        // Makes the code good for one password. Because the check, the change and this deletion
        // share one lock, a second request with the same code finds none stored.
        site.store().DeleteResetCode(user->id);
        SendDone(response, "Password reset successfully.");
    }
}

}  // namespace

void AddResetRoutes(Routes& routes, Site& site)
{
    using namespace std::placeholders;
    // std::ref matters here: std::bind copies its arguments, and the handlers must work on the one
    // shared Site, which has to outlive them.
    routes.Add("POST", R"(/wp-json/bdpwr/v1/reset-password/?)",
               Rest(site, std::bind(RequestCode, std::ref(site), _1, _2, _3)));
    routes.Add("POST", R"(/wp-json/bdpwr/v1/validate-code/?)",
               Rest(site, std::bind(ValidateCode, std::ref(site), _1, _2, _3)));
    routes.Add("POST", R"(/wp-json/bdpwr/v1/set-password/?)",
               Rest(site, std::bind(SetPassword, std::ref(site), _1, _2, _3)));
}

}  // namespace site
