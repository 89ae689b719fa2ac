#pragma once

#include "garden-site/http_util.h"
#include "garden-site/site.h"

#include <functional>
#include <optional>
#include <regex>
#include <vector>

// The WordPress REST side: signing in with an application password and the shared checks.
namespace site {

// The signed-in user of a REST request, or nobody.
using RestHandler =
    std::function<void(const httplib::Request&, httplib::Response&, const std::optional<SiteUser>& user)>;

// A handler that first checks "Authorization: Basic" (login or e-mail with an application password)
// and answers WordPress's 401 itself when the credentials are wrong; no header is nobody.
httplib::Server::Handler Rest(Site& site, RestHandler handler);

// WordPress's answer to a JSON body that does not parse: 400 rest_invalid_json; false then.
bool JsonBodyOk(const httplib::Request& request, httplib::Response& response);

// WordPress's is_email().
bool IsEmail(const std::string& text);

// WordPress's validate_username() in its strict form.
bool IsValidUsername(const std::string& name);

bool IsAdministrator(const std::optional<SiteUser>& user);

// 401 for nobody, 403 for a user without the right, as WordPress's rest_authorization_required_code().
int AuthorizationRequiredCode(const std::optional<SiteUser>& user);

// Missing required parameters in order: answers 400 rest_missing_callback_param and returns false.
bool RequireParams(const Params& params, std::initializer_list<const char*> names,
                   httplib::Response& response);

// Collects invalid parameters and answers them in one 400 rest_invalid_param.
class InvalidParams
{
public:
    void Add(const std::string& param, const std::string& code, const std::string& message);
    // Answers the collected ones; false when there were any.
    bool Check(httplib::Response& response) const;

private:
    Json _params = Json::object();
    Json _details = Json::object();
    std::string _names;
};

// The site's routes: a method, a pattern the whole path must match and its handler, tried in
// the order they were added, as httplib tries them.
class Routes
{
public:
    void Add(const std::string& method, const std::string& pattern, httplib::Server::Handler handler);
    void Install(httplib::Server& server) const;
    // Answers a request without a connection, as the server routes it (tests and fuzzing); false
    // when no route takes it, where the server answers 404.
    bool Dispatch(httplib::Request& request, httplib::Response& response) const;

private:
    struct Route
    {
        std::string method, pattern;
        std::regex regex;
        httplib::Server::Handler handler;
    };
    std::vector<Route> _routes;
};

// Every route of the site.
Routes SiteRoutes(Site& site);

void AddUserRoutes(Routes& routes, Site& site);
void AddTokenRoutes(Routes& routes, Site& site);
void AddResetRoutes(Routes& routes, Site& site);
void AddAmeliaRoutes(Routes& routes, Site& site);
void AddPageRoutes(Routes& routes, Site& site);
void AddFileRoutes(Routes& routes, Site& site);

}  // namespace site
