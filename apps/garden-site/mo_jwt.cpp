// The token plug-in: an HS256 access token for a login or e-mail and its password.
#include "garden-site/jwt.h"
#include "garden-site/rest.h"
#include "garden-site/site_crypto.h"

namespace site {

namespace {

// The status goes out twice, as the HTTP status and as text in "code": 403 gives "code": "403".
void SendTokenError(httplib::Response& response, int status, const std::string& error,
                    const std::string& text)
{
    SendJson(response, status,
             Json{{"status", "error"},
                  {"error", error},
                  {"code", std::to_string(status)},
                  {"error_description", text}});
}

void IssueToken(Site& site, const httplib::Request& request, httplib::Response& response)
{
    // The limit is counted per remote address and comes before the password check, so a refused
    // request never reaches that work.
    if (!site.tokenLimiter().Allow(request.remote_addr)) {
        response.set_header("Retry-After", "60");
        SendTokenError(response, 429, "TOO_MANY_REQUESTS", "Too many requests. Please try again later.");
        return;
    }
    if (!JsonBodyOk(request, response)) {
        return;
    }
    Params params(request);
    // A missing value, a null and an empty text all end as "", so the one test below covers them.
    std::string username = params.Text("username").value_or("");
    std::string password = params.Text("password").value_or("");
    if (username.empty() || password.empty()) {
        SendTokenError(response, 403, "FORBIDDEN", "Username and password are required.");
        return;
    }
    auto found = site.store().UserWithPassword(username);
    // An unknown user and a wrong password share one answer, so its text does not tell which of
    // the two was wrong.
    if (!found || !VerifySecret(password, found->second)) {
        SendTokenError(response, 400, "INVALID_CREDENTIALS", "Invalid username or password.");
        return;
    }
    const SiteUser& user = found->first;
    int64_t now = site.Now();
    int64_t expires = now + site.options().tokenLifetime;
    // "exp" must stay an integer, because CheckJwt calls a token without an integer "exp" Invalid.
    // With `now` 1000 and a lifetime of 3600 it is 4600, and the token counts as expired from that
    // second on.
    Json claims = {{"iat", now},
                   {"exp", expires},
                   {"sub", std::to_string(user.id)},
                   {"username", user.login},
                   {"email", user.email}};
    SendJson(response, 200,
             Json{{"token_type", "Bearer"},
                  {"iat", now},
                  {"expires_in", expires},
                  {"jwt_token", MakeJwt(claims, site.JwtSecret())},
                  {"code", 200}});
}

}  // namespace

void AddTokenRoutes(Routes& routes, Site& site)
{
    // The pattern leaves room on both sides, so the path may have a prefix before "/api/v1/mo-jwt"
    // and more text after it.
    routes.Add("POST", R"(.*/api/v1/mo-jwt.*)",
               [&site](const httplib::Request& request, httplib::Response& response) {
                   IssueToken(site, request, response);
               });
}

}  // namespace site
