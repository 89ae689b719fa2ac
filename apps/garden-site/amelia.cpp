// The booking plug-in's API behind admin-ajax.php: customers and providers.
#include "garden-site/rest.h"

#include <regex>

namespace site {

namespace {

// Users per page of a search; a client gets further ones by asking for the next page.
constexpr int64_t kPageSize = 10;

// The envelope shared by the plug-in's answers: a message and the data. The HTTP status is passed
// separately and does not appear in the body.
void SendAmelia(httplib::Response& response, int status, const std::string& message, Json data)
{
    SendJson(response, status, Json{{"message", message}, {"data", std::move(data)}});
}

// OrNull and OrEmpty differ only in how an absent value is written: null in the answer to a
// creation, "" in a listing. A present number stays a JSON number in both.
Json OrNull(const std::optional<std::string>& value)
{
    return value ? Json(*value) : Json(nullptr);
}
Json OrNull(const std::optional<int64_t>& value)
{
    return value ? Json(*value) : Json(nullptr);
}
Json OrEmpty(const std::optional<std::string>& value)
{
    return value ? Json(*value) : Json("");
}
Json OrEmpty(const std::optional<int64_t>& value)
{
    return value ? Json(*value) : Json("");
}

// The person as the plug-in answers a creation (nulls kept).
Json CreatedJson(const AmeliaUser& user)
{
    // Keys with a fixed null or "visible" have no field behind them in AmeliaUser as used here;
    // they keep the shape of the answer complete for clients.
    return Json{{"id", user.id},
                {"firstName", user.firstName},
                {"lastName", user.lastName},
                {"birthday", nullptr},
                {"email", user.email},
                {"phone", OrNull(user.phone)},
                {"type", user.type},
                {"status", "visible"},
                {"note", OrNull(user.note)},
                {"zoomUserId", nullptr},
                {"countryPhoneIso", OrNull(user.countryPhoneIso)},
                {"externalId", OrNull(user.externalId)},
                {"pictureFullPath", nullptr},
                {"pictureThumbPath", nullptr},
                {"gender", nullptr}};
}

// The person as the plug-in lists it (nulls as "").
Json ListedJson(const AmeliaUser& user)
{
    Json json = {{"id", user.id},
                 {"firstName", user.firstName},
                 {"lastName", user.lastName},
                 {"birthday", ""},
                 {"email", user.email},
                 {"phone", OrEmpty(user.phone)},
                 {"type", user.type},
                 {"status", "visible"},
                 {"note", OrEmpty(user.note)},
                 {"countryPhoneIso", OrEmpty(user.countryPhoneIso)},
                 {"externalId", OrEmpty(user.externalId)},
                 {"pictureFullPath", ""},
                 {"pictureThumbPath", ""},
                 {"gender", ""}};
    // Customers carry their appointment figures and other types, here providers, a description
    // instead, so the two listings have different keys.
    if (user.type == "customer") {
        json["lastAppointment"] = user.lastAppointment ? Json(SqlTime(*user.lastAppointment)) : Json("");
        json["totalAppointments"] = user.totalAppointments;
        json["countPendingAppointments"] = user.countPendingAppointments;
    } else {
        json["description"] = OrEmpty(user.description);
    }
    return json;
}

std::optional<std::string> NonEmpty(const Params& params, const char* name)
{
    // A parameter sent empty counts as one not sent, which suits forms that submit blank fields.
    std::optional<std::string> text = params.Text(name);
    return text && !text->empty() ? text : std::nullopt;
}

// Checks run from cheap to costly: mandatory fields, email form, link form, and last the store,
// which decides on duplicates. The first failure answers and returns, so nothing is stored unless
// all the earlier checks pass.
void AddCustomer(Site& site, const Params& params, httplib::Response& response)
{
    std::string missing;
    for (const char* name : {"firstName", "lastName", "email"}) {
        if (!NonEmpty(params, name)) {
            // Collects all missing names before answering; without firstName and email the text
            // ends in "firstName, email".
            missing += missing.empty() ? "" : ", ";
            missing += std::string(name);
        }
    }
    if (!missing.empty()) {
        SendAmelia(response, 500, "Mandatory fields not passed! Missing: " + missing, nullptr);
        return;
    }
    AmeliaUser user;
    user.type = "customer";
    // Dereferencing is sound because the loop above has returned already if one of these three was
    // absent or empty.
    user.firstName = *params.Text("firstName");
    user.lastName = *params.Text("lastName");
    user.email = *params.Text("email");
    user.phone = NonEmpty(params, "phone");
    user.countryPhoneIso = NonEmpty(params, "countryPhoneIso");
    user.note = NonEmpty(params, "note");
    if (!IsEmail(user.email)) {
        SendAmelia(response, 500, "Invalid email address.", nullptr);
        return;
    }
    if (std::optional<std::string> link = NonEmpty(params, "externalId")) {
        // At most 18 digits, so the largest link, 999999999999999999, fits in int64_t and
        // std::stoll cannot throw on it.
        static const std::regex digits("[0-9]{1,18}");
        if (!std::regex_match(*link, digits)) {
            SendAmelia(response, 500, "Could not add new user.", "The WordPress user id is not a number.");
            return;
        }
        user.externalId = std::stoll(*link);
    }
    // The store reports a taken email or link as an outcome, and each is turned into its own
    // answer below; outcomes not named there go on to the success answer.
    InsertResult inserted = site.store().AddAmeliaUser(user);
    switch (inserted.outcome) {
        case Insert::EmailTaken:
            SendAmelia(response, 409, "Email already exist.", "This email is already in use.");
            return;
        case Insert::LinkTaken:
            SendAmelia(response, 409, "Could not add new user.",
                       "This WordPress user is already connected to another user.");
            return;
        case Insert::NoSuchLink:
            SendAmelia(response, 500, "Could not add new user.", "The WordPress user does not exist.");
            return;
        default:
            break;
    }
    // The id exists only after the insert and must be set before CreatedJson reads it.
    user.id = inserted.id;
    SendAmelia(response, 200, "Successfully added new user.", Json{{"user", CreatedJson(user)}});
}

void SearchUsers(Site& site, const std::string& type, const Params& params, httplib::Response& response)
{
    int64_t page = 1;
    if (std::optional<std::string> text = params.Text("page")) {
        // Nine characters at most keep the number small: "1234567890" becomes page 123456789. Text
        // that is no number gives 0, and that or a negative number is raised to page 1.
        page = std::max<int64_t>(1, std::atoll(text->substr(0, 9).c_str()));
    }
    // The search fills this in through its last argument while the loop's range is evaluated, so
    // it is ready when the answer is built.
    int64_t total = 0;
    Json users = Json::array();
    for (const AmeliaUser& user :
         site.store().SearchAmeliaUsers(type, params.Text("search").value_or(""), page, kPageSize, total)) {
        users.push_back(ListedJson(user));
    }
    SendAmelia(response, 200, "Successfully retrieved users.", Json{{"users", users}, {"totalCount", total}});
}

void DeleteCustomer(Site& site, const std::string& id, httplib::Response& response)
{
    // The id must consist of digits, as the route's pattern ensures. Longer ones are answered as
    // not found without reaching std::stoll, which would throw on a number beyond int64_t. The
    // current time is passed along for the outcome about future bookings.
    CustomerDeletion outcome =
        id.size() > 18 ? CustomerDeletion::NotFound : site.store().DeleteCustomer(std::stoll(id), site.Now());
    switch (outcome) {
        case CustomerDeletion::Deleted:
            SendAmelia(response, 200, "Successfully deleted user.", Json::array());
            return;
        case CustomerDeletion::HasFutureBooking:
            SendAmelia(response, 409, "Could not delete user.", Json::array());
            return;
        case CustomerDeletion::NotFound:
            SendAmelia(response, 500, "Data not found", nullptr);
            return;
    }
}

// Answers one request in three steps: the action, then the key in the "Amelia" header, then the
// route named by the "call" parameter. The key is checked before routing, so a caller without one
// gets 403 for unknown routes too.
void AmeliaApi(Site& site, const httplib::Request& request, httplib::Response& response)
{
    Params params(request);
    if (params.Text("action").value_or("") != "wpamelia_api") {
        // admin-ajax.php's answer to an action nobody handles.
        response.status = 400;
        response.set_content("0", "text/html; charset=UTF-8");
        return;
    }
    if (!site.IsAmeliaKey(request.get_header_value("Amelia"))) {
        SendAmelia(response, 403, "Not allowed to perform this action.", nullptr);
        return;
    }
    std::string call = params.Text("call").value_or("");
    // Matched against the whole call, with an optional slash at the end:
    // "/api/v1/users/customers/delete/42/" captures "42".
    static const std::regex deletion("/api/v1/users/customers/delete/([0-9]+)/?");
    std::smatch match;
    // The customers path serves two purposes by method: POST creates, anything else searches.
    // Deletion is a POST as well, told apart by its path.
    bool post = request.method == "POST";
    if (post && (call == "/api/v1/users/customers" || call == "/api/v1/users/customers/")) {
        AddCustomer(site, params, response);
    } else if (!post && (call == "/api/v1/users/customers" || call == "/api/v1/users/customers/")) {
        SearchUsers(site, "customer", params, response);
    } else if (!post && (call == "/api/v1/users/providers" || call == "/api/v1/users/providers/")) {
        SearchUsers(site, "provider", params, response);
    } else if (post && std::regex_match(call, match, deletion)) {
        // The match refers to characters inside `call`, so that string must stay alive and
        // unchanged until the id has been taken out.
        DeleteCustomer(site, match[1], response);
    } else {
        SendAmelia(response, 404, "Route not found.", nullptr);
    }
}

}  // namespace

void AddAmeliaRoutes(Routes& routes, Site& site)
{
    // The handler keeps a reference to the site, which must therefore outlive the routes. One
    // handler serves both methods, since AmeliaApi tells them apart itself.
    auto handler = [&site](const httplib::Request& request, httplib::Response& response) {
        AmeliaApi(site, request, response);
    };
    routes.Add("GET", "/wp-admin/admin-ajax.php", handler);
    routes.Add("POST", "/wp-admin/admin-ajax.php", handler);
}

}  // namespace site
