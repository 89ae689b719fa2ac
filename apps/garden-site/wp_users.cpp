// /wp-json/wp/v2/users: create, read and delete site users as WordPress 6.1 answers.
#include "garden-site/rest.h"
#include "garden-site/site_crypto.h"

#include <algorithm>
#include <map>
#include <regex>

namespace site {

namespace {

// Maps each role a user can be given to the capabilities it grants. CreateUser refuses a role that
// is not a key here, and UserJson turns the lists into the capabilities object of an answer, so a
// new role has to be entered here before it can be assigned.
const std::map<std::string, std::vector<const char*>> kRoleCapabilities = {
    {"administrator",
     {"switch_themes",
      "edit_themes",
      "activate_plugins",
      "edit_plugins",
      "edit_users",
      "edit_files",
      "manage_options",
      "moderate_comments",
      "manage_categories",
      "upload_files",
      "unfiltered_html",
      "edit_posts",
      "edit_others_posts",
      "edit_published_posts",
      "publish_posts",
      "edit_pages",
      "read",
      "delete_users",
      "create_users",
      "list_users",
      "remove_users",
      "promote_users",
      "amelia_read_menu",
      "amelia_read_customers",
      "amelia_write_customers",
      "amelia_delete_customers"}},
    {"wpamelia-customer",
     {"read", "amelia_read_menu", "amelia_read_calendar", "amelia_read_appointments", "amelia_read_events",
      "amelia_write_own_appointments"}},
    {"wpamelia-provider",
     {"read", "amelia_read_menu", "amelia_read_calendar", "amelia_read_appointments", "amelia_read_events",
      "amelia_read_employees", "amelia_write_own_appointments", "amelia_write_time_off"}},
};
// Has to be a key of kRoleCapabilities, because CreateUser runs the default through the same check
// as roles sent by the client; otherwise every request without roles would be answered with 400.
constexpr const char* kDefaultRole = "wpamelia-customer";

// user_nicename: the login made into a path segment.
std::string Slug(const std::string& login)
{
    std::string slug;
    // Read as unsigned char because tolower and isalnum are undefined for negative values, which
    // bytes above 127 would be where char is signed.
    for (unsigned char c : login) {
        c = static_cast<unsigned char>(tolower(c));
        if (c == '.' || c == ' ') {
            c = '-';
        }
        if (isalnum(c) || c == '-' || c == '_') {
            // A dash is dropped when the slug already ends in one, so a run of dots, spaces and
            // dashes leaves a single dash: "-A. b.-" becomes "-a-b-" here and "a-b" after the
            // trimming below.
            if (!(c == '-' && !slug.empty() && slug.back() == '-')) {
                slug += static_cast<char>(c);
            }
        }
    }
    // For a slug without any other character find_first_not_of gives npos and the erase empties
    // the whole text, so a login such as "..." ends as an empty slug.
    slug.erase(0, slug.find_first_not_of('-'));
    while (!slug.empty() && slug.back() == '-') {
        slug.pop_back();
    }
    return slug;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return tolower(c); });
    return text;
}

// Builds the JSON of one user. Without `edit` it holds only the public fields; with it come login,
// names, e-mail, roles and capabilities, so callers must settle the caller's rights before they
// pass true.
Json UserJson(Site& site, const SiteUser& user, bool edit)
{
    std::string self = site.BaseUrl() + "/wp-json/wp/v2/users/" + std::to_string(user.id);
    // Gravatar identifies a picture by the MD5 of the lower-case address, so the e-mail is lowered
    // first and two spellings that differ only in case give the same picture.
    std::string avatar = "https://secure.gravatar.com/avatar/" + Md5Hex(Lower(user.email));
    Json json = {{"id", user.id}};
    if (edit) {
        json["username"] = user.login;
    }
    json["name"] = user.displayName;
    if (edit) {
        json["first_name"] = user.firstName;
        json["last_name"] = user.lastName;
        json["email"] = user.email;
    }
    json["url"] = "";
    json["description"] = "";
    json["link"] = site.BaseUrl() + "/author/" + Slug(user.login) + "/";
    if (edit) {
        json["locale"] = "en_US";
        json["nickname"] = user.login;
    }
    json["slug"] = Slug(user.login);
    if (edit) {
        json["roles"] = user.roles;
        json["registered_date"] = IsoTime(user.registered) + "+00:00";
        // Created as objects explicitly: a user without roles then gets {} for both, where a
        // default-constructed value would be written as null.
        Json capabilities = Json::object(), extra = Json::object();
        for (const std::string& role : user.roles) {
            auto caps = kRoleCapabilities.find(role);
            if (caps != kRoleCapabilities.end()) {
                for (const char* cap : caps->second) {
                    capabilities[cap] = true;
                }
            }
            // The role's own name counts as a capability too, next to those from the table. This
            // also holds for a stored role the table does not know, which adds nothing but its
            // name.
            capabilities[role] = true;
            extra[role] = true;
        }
        json["capabilities"] = capabilities;
        json["extra_capabilities"] = extra;
    }
    json["avatar_urls"] = {{"24", avatar + "?s=24&d=mm&r=g"},
                           {"48", avatar + "?s=48&d=mm&r=g"},
                           {"96", avatar + "?s=96&d=mm&r=g"}};
    json["meta"] = Json::array();
    // Json::array is spelled out because a braced list of name and value pairs would otherwise
    // become an object; each link has to be a list holding one object with "href".
    json["_links"] = {{"self", Json::array({{{"href", self}}})},
                      {"collection", Json::array({{{"href", site.BaseUrl() + "/wp-json/wp/v2/users"}}})}};
    return json;
}

// The "roles" parameter: a list, or a text with commas.
std::vector<std::string> RolesParam(const nlohmann::json& value)
{
    std::vector<std::string> roles;
    auto add = [&](const std::string& text) {
        size_t start = 0;
        // The bound includes text.size() so that an empty rest after a last comma is still a valid
        // substr, which gives an empty role that is skipped. For "a, b" the passes take "a" from 0
        // and " b" from 2, then start is 5 and the loop ends.
        while (start <= text.size()) {
            size_t comma = std::min(text.find(',', start), text.size());
            std::string role = text.substr(start, comma - start);
            // Trimming a text of spaces only is fine: this erase removes everything, and in the
            // next one npos + 1 wraps to 0, which erases nothing more.
            role.erase(0, role.find_first_not_of(' '));
            role.erase(role.find_last_not_of(' ') + 1);
            if (!role.empty()) {
                roles.push_back(role);
            }
            start = comma + 1;
        }
    };
    if (value.is_array()) {
        for (const auto& item : value) {
            if (item.is_string()) {
                add(item.get<std::string>());
            }
        }
    } else if (value.is_string()) {
        add(value.get<std::string>());
    }
    return roles;
}

// Records a finding for each named parameter that is present but not a text; an absent one passes,
// so required names need RequireParams as well. Nothing is answered here, the caller does that
// through invalid.Check.
void CheckTextParams(const Params& params, std::initializer_list<const char*> names, InvalidParams& invalid)
{
    for (const char* name : names) {
        const nlohmann::json* value = params.Find(name);
        if (value && !value->is_string()) {
            invalid.Add(name, "rest_invalid_type", std::string(name) + " is not of type string.");
        }
    }
}

// Answers in a fixed order, and the first failure wins: missing parameters, malformed parameters
// (reported together), the caller's rights, unknown roles, login length, then a login or e-mail
// already in use. Nothing is stored before all but the last have passed.
void CreateUser(Site& site, const httplib::Request& request, httplib::Response& response,
                const std::optional<SiteUser>& me)
{
    Params params(request);
    if (!RequireParams(params, {"username", "email", "password"}, response)) {
        return;
    }
    InvalidParams invalid;
    CheckTextParams(params, {"username", "email", "password", "first_name", "last_name", "name"}, invalid);
    std::string username = params.Text("username").value_or("");
    std::string email = params.Text("email").value_or("");
    std::string password = params.Text("password").value_or("");
    if (!IsValidUsername(username)) {
        invalid.Add(
            "username", "rest_user_invalid_username",
            "This username is invalid because it uses illegal characters. Please enter a valid username.");
    }
    if (!IsEmail(email)) {
        invalid.Add("email", "rest_invalid_email", "Invalid email address.");
    }
    if (password.empty()) {
        invalid.Add("password", "rest_user_invalid_password", "Passwords cannot be empty.");
    } else if (password.find('\\') != std::string::npos) {
        invalid.Add("password", "rest_user_invalid_password",
                    "Passwords cannot contain the \"\\\" character.");
    }
    const nlohmann::json* rolesValue = params.Find("roles");
    if (rolesValue && !rolesValue->is_string() && !rolesValue->is_array()) {
        invalid.Add("roles", "rest_invalid_type", "roles is not of type array.");
    }
    if (!invalid.Check(response)) {
        return;
    }
    if (!IsAdministrator(me)) {
        SendWpError(response, AuthorizationRequiredCode(me), "rest_cannot_create_user",
                    "Sorry, you are not allowed to create new users.");
        return;
    }
    // The default role applies only when the parameter is absent. An empty list or text counts as
    // given and creates a user without roles.
    std::vector<std::string> roles =
        rolesValue ? RolesParam(*rolesValue) : std::vector<std::string>{kDefaultRole};
    for (const std::string& role : roles) {
        if (!kRoleCapabilities.count(role)) {
            SendWpError(response, 400, "rest_user_invalid_role", "The role " + role + " does not exist.");
            return;
        }
    }
    // A login of exactly 60 bytes passes, one of 61 is refused.
    if (username.size() > 60) {
        SendWpError(response, 500, "user_login_too_long", "Username may not be longer than 60 characters.",
                    nullptr);
        return;
    }
    // Filled by position, and the first six members are all strings, so a changed order in
    // NewSiteUser would still compile and mix up the values. The empty third one is the password
    // hash, set below.
    NewSiteUser user{username,
                     email,
                     "",
                     params.Text("first_name").value_or(""),
                     params.Text("last_name").value_or(""),
                     params.Text("name").value_or(""),
                     roles};
    if (user.displayName.empty()) {
        // Falls back from both names to whichever one is given and then to the login: "Ann" and
        // "Lee" give "Ann Lee", "Ann" alone gives "Ann".
        user.displayName = !user.firstName.empty() && !user.lastName.empty()
                               ? user.firstName + " " + user.lastName
                           : !user.firstName.empty() ? user.firstName
                           : !user.lastName.empty()  ? user.lastName
                                                     : username;
    }
    // Hashed after the checks above, so a refused request does not pay for it, and before the
    // store is called, so that its lock is not held meanwhile.
    user.passwordHash = HashSecret(password);
    // Whether the login or e-mail is taken is learnt from the insert itself, not from an earlier
    // lookup whose result could be outdated by the time of the write.
    InsertResult inserted = site.store().AddUser(user, site.Now());
    if (inserted.outcome == Insert::LoginTaken) {
        SendWpError(response, 500, "existing_user_login", "Sorry, that username already exists!", nullptr);
        return;
    }
    if (inserted.outcome == Insert::EmailTaken) {
        SendWpError(response, 500, "existing_user_email", "Sorry, that email address is already used!",
                    nullptr);
        return;
    }
    std::optional<SiteUser> created = site.store().User(inserted.id);
    if (!created) {  // deleted by another request in between
        SendWpError(response, 404, "rest_user_invalid_id", "Invalid user ID.");
        return;
    }
    response.set_header("Location", site.BaseUrl() + "/wp-json/wp/v2/users/" + std::to_string(inserted.id));
    SendJson(response, 201, UserJson(site, *created, true));
}

// The "context" parameter: view, embed or edit.
std::optional<std::string> Context(const Params& params, httplib::Response& response)
{
    std::string context = params.Text("context").value_or("view");
    // "embed" is accepted but gives the same answer as "view", since GetUser only asks whether the
    // context is "edit".
    if (context != "view" && context != "embed" && context != "edit") {
        InvalidParams invalid;
        invalid.Add("context", "rest_not_in_enum", "context is not one of view, embed, and edit.");
        // Called for the error answer it writes; its result is known, as a finding was just added.
        // An empty return therefore tells the caller that the response is complete.
        invalid.Check(response);
        return std::nullopt;
    }
    return context;
}

std::optional<int64_t> PathId(const httplib::Request& request)
{
    try {
        // The route's (\d+) group guarantees digits, so the failure left is a number beyond
        // int64_t: "99999999999999999999" throws std::out_of_range, a std::logic_error. Callers
        // treat the empty result like an unknown id and answer 404.
        return std::stoll(request.matches[1]);
    } catch (const std::logic_error&) {
        return std::nullopt;  // more digits than an id has
    }
}

void GetUser(Site& site, const httplib::Request& request, httplib::Response& response,
             const std::optional<SiteUser>& me)
{
    Params params(request);
    std::optional<std::string> context = Context(params, response);
    if (!context) {
        return;
    }
    std::optional<int64_t> id = PathId(request);
    std::optional<SiteUser> user = id ? site.store().User(*id) : std::nullopt;
    if (!user) {
        SendWpError(response, 404, "rest_user_invalid_id", "Invalid user ID.");
        return;
    }
    // Users may read their own record in any context, including "edit"; anyone else's needs an
    // administrator. `me` is empty when nobody is signed in, so it is tested before its id is
    // read.
    bool self = me && me->id == user->id;
    if (!self && !IsAdministrator(me)) {
        SendWpError(response, AuthorizationRequiredCode(me), "rest_user_cannot_view",
                    "Sorry, you are not allowed to list users.");
        return;
    }
    SendJson(response, 200, UserJson(site, *user, *context == "edit"));
}

// rest_sanitize_boolean() with rest_is_boolean()'s check.
std::optional<bool> BooleanParam(const nlohmann::json& value)
{
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    // Other JSON values are compared by their written form: the number 1 gives "1" and counts as
    // true, while 2, 1.0 and null match neither list and return nothing. Texts match in any case,
    // so "YES" is true.
    std::string text = value.is_string() ? Lower(value.get<std::string>()) : value.dump();
    if (text == "true" || text == "1" || text == "yes") {
        return true;
    }
    if (text == "false" || text == "0" || text == "no" || text.empty()) {
        return false;
    }
    return std::nullopt;
}

// Checks the parameters first, then that the user exists, the caller's rights, `force` and the
// reassign target; the delete comes last, so a refused request changes nothing.
void DeleteUser(Site& site, const httplib::Request& request, httplib::Response& response,
                const std::optional<SiteUser>& me)
{
    Params params(request);
    if (!RequireParams(params, {"reassign"}, response)) {
        return;
    }
    InvalidParams invalid;
    // The "?" stands in when there is no text to read; it is neither a "none" value nor digits, so
    // it ends in the error below.
    std::string reassign = params.Text("reassign").value_or("?");
    bool reassignNone = reassign.empty() || reassign == "false" || reassign == "0";
    // At most 18 digits are accepted, which always fit int64_t, so the std::stoll further down
    // cannot throw.
    bool reassignId =
        !reassign.empty() && std::all_of(reassign.begin(), reassign.end(), ::isdigit) && reassign.size() < 19;
    if (!reassignNone && !reassignId) {
        invalid.Add("reassign", "rest_invalid_param", "Invalid user parameter(s).");
    }
    // Three results: an absent parameter is false, a readable one is its value, and an unreadable
    // one is empty. `!force` below tests for that empty case, whereas `!*force` later tests the
    // value and relies on the check in between.
    std::optional<bool> force = params.Find("force") ? BooleanParam(*params.Find("force")) : false;
    if (!force) {
        invalid.Add("force", "rest_invalid_type", "force is not of type boolean.");
    }
    if (!invalid.Check(response)) {
        return;
    }
    std::optional<int64_t> id = PathId(request);
    std::optional<SiteUser> user = id ? site.store().User(*id) : std::nullopt;
    if (!user) {
        SendWpError(response, 404, "rest_user_invalid_id", "Invalid user ID.");
        return;
    }
    if (!IsAdministrator(me)) {
        SendWpError(response, AuthorizationRequiredCode(me), "rest_user_cannot_delete",
                    "Sorry, you are not allowed to delete this user.");
        return;
    }
    if (!*force) {
        SendWpError(response, 501, "rest_trash_not_supported",
                    "Users do not support trashing. Set 'force=true' to delete.");
        return;
    }
    // "0" satisfies both flags, as it is all digits and also means nobody, so reassignNone has to
    // be excluded before the target is looked up.
    if (reassignId && !reassignNone && !site.store().User(std::stoll(reassign))) {
        SendWpError(response, 400, "rest_user_invalid_reassign", "Invalid user ID for reassignment.");
        return;
    }
    // The store hands back the user as it was, since the record can no longer be read when the
    // answer is built.
    std::optional<SiteUser> previous = site.store().DeleteUser(*id);
    if (!previous) {  // deleted by another request in between
        SendWpError(response, 404, "rest_user_invalid_id", "Invalid user ID.");
        return;
    }
    SendJson(response, 200, Json{{"deleted", true}, {"previous", UserJson(site, *previous, true)}});
}

}  // namespace

void AddUserRoutes(Routes& routes, Site& site)
{
    using namespace std::placeholders;
    // std::ref keeps std::bind from copying the site; the handlers refer to it, so it must outlive
    // the routes. The outer parentheses belong to the raw string, not to the pattern.
    routes.Add("POST", R"(/wp-json/wp/v2/users/?)",
               Rest(site, std::bind(CreateUser, std::ref(site), _1, _2, _3)));
    // The parentheses around \d+ form the first capture group, which PathId reads as matches[1]; a
    // group added before it would shift the id.
    routes.Add("GET", R"(/wp-json/wp/v2/users/(\d+)/?)",
               Rest(site, std::bind(GetUser, std::ref(site), _1, _2, _3)));
    routes.Add("DELETE", R"(/wp-json/wp/v2/users/(\d+)/?)",
               Rest(site, std::bind(DeleteUser, std::ref(site), _1, _2, _3)));
}

}  // namespace site
