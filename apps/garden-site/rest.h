#pragma once

#include "garden-site/http_util.h"
#include "garden-site/site.h"

#include <functional>
#include <optional>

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

void AddUserRoutes(httplib::Server& server, Site& site);
void AddTokenRoutes(httplib::Server& server, Site& site);
void AddResetRoutes(httplib::Server& server, Site& site);
void AddAmeliaRoutes(httplib::Server& server, Site& site);
void AddPageRoutes(httplib::Server& server, Site& site);
void AddFileRoutes(httplib::Server& server, Site& site);

}  // namespace site
