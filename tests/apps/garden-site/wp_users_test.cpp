/*
 * Pins down the users route of the WordPress-style API: create, read and delete, with the status
 * and code of the refusals. Requests go over HTTP, mostly with an application password, and a
 * second user is written to the store directly. Many cases depend on which check the site makes
 * first, so the users present before a table runs matter as much as its rows. The delete test also
 * follows the effect into the booking customers.
 */
#include "site_fixture.h"

namespace site::test {
namespace {

using UsersTest = SiteTest;

// Order matters: the refusal test changes fields by index, with 0 username, 1 email, 2 password
// and 5 roles.
const Form kAnn = {{"username", "ann@garden.test"}, {"email", "ann@garden.test"},
                   {"password", "tulip-2024"},      {"first_name", "Ann"},
                   {"last_name", "O'Brien"},        {"roles", "wpamelia-customer"}};

TEST_F(UsersTest, CreateAnswersTheUserInEditContextAndStoresQuotesSafely)
{
    Answer created = client->Post("/wp-json/wp/v2/users", kAnn, {AdminAuth()});
    ASSERT_EQ(created.status, 201) << created.body;
    int64_t id = created.json["id"].get<int64_t>();
    EXPECT_EQ(created.headers["location"], Base() + "/wp-json/wp/v2/users/" + std::to_string(id));
    EXPECT_EQ(created.json["username"], "ann@garden.test");
    EXPECT_EQ(created.json["email"], "ann@garden.test");
    EXPECT_EQ(created.json["last_name"], "O'Brien");
    EXPECT_EQ(created.json["name"], "Ann O'Brien");
    EXPECT_EQ(created.json["roles"], nlohmann::json::array({"wpamelia-customer"}));
    EXPECT_TRUE(created.json["capabilities"]["wpamelia-customer"].get<bool>());
    EXPECT_TRUE(created.json["registered_date"].is_string());
    EXPECT_TRUE(created.json["_links"]["self"].is_array());

    Answer read = client->Get("/wp-json/wp/v2/users/" + std::to_string(id) + "?context=edit", {AdminAuth()});
    ASSERT_EQ(read.status, 200) << read.body;
    // A create answers in the edit context, so reading the user back that way has to give the same
    // JSON, field for field.
    EXPECT_EQ(read.json, created.json);

    // Without a context parameter the view context applies, even for an administrator.
    Answer view = client->Get("/wp-json/wp/v2/users/" + std::to_string(id), {AdminAuth()});
    EXPECT_EQ(view.status, 200);
    EXPECT_FALSE(view.json.contains("email")) << "the view context leaves private fields out";
}

TEST_F(UsersTest, ApplicationPasswordWorksWithSpacesAndWithTheEmailAsUser)
{
    std::string letters = report.appPassword;
    // The application password comes with spaces between its groups. The first case sends it
    // without them; the second keeps them and logs in by e-mail.
    letters.erase(std::remove(letters.begin(), letters.end(), ' '), letters.end());
    for (const std::string& auth : {Authorization("garden-admin", letters),
                                    Authorization("webmaster@anthemiongarden.gr", report.appPassword)}) {
        // User 1 is the administrator that InitSite created.
        Answer read = client->Get("/wp-json/wp/v2/users/1?context=edit", {auth});
        EXPECT_EQ(read.status, 200) << auth;
        EXPECT_EQ(read.json["roles"], nlohmann::json::array({"administrator"}));
    }
}

// `auth` is a std::string because some headers are put together at run time; "admin" and "none"
// are markers that the loop resolves.
struct ErrorCase
{
    const char* name;
    Form form;
    std::string auth;  // "admin", "none", or a header
    long status;
    const char* code;
    const char* message;
};

TEST_F(UsersTest, CreateRefusesAsWordPressDoes)
{
    std::string customerApp;
    {
        // This customer has a valid application password but no right to create users, which
        // separates the 403 from the 401 of a failed login.
        int64_t id = AddSiteUser(site->store(), "rose", "rose@garden.test", "pw-rose-1",
                                 {"wpamelia-customer"}, "", "", now);
        customerApp = AddAppPassword(site->store(), id, "test", now);
    }
    // Ann has to exist before the table runs, as the duplicate cases need her login and e-mail to
    // be taken.
    ASSERT_EQ(client->Post("/wp-json/wp/v2/users", kAnn, {AdminAuth()}).status, 201);
    Form sameLogin = kAnn, sameEmail = kAnn, badEmail = kAnn, badRole = kAnn, badName = kAnn,
         noPassword = kAnn;
    sameEmail[0].second = "ann2";
    badEmail[1].second = "ann.garden.test";
    badRole[5].second = "gardener";
    badName[0].second = "ann<script>";
    // badName also gets an unused e-mail, so the login is its one flaw.
    badName[1].second = "new@garden.test";
    noPassword[2].second = "";
    // The table fixes the order of checks. Parameters come before credentials: a bad e-mail
    // without a header gives 400, not 401. Credentials come before duplicates: kAnn without a
    // header gives 401 although she exists. The role comes before duplicates too, since badRole
    // still has the taken login. sameLogin has both login and e-mail taken, and the login is
    // reported.
    const std::vector<ErrorCase> cases = {
        {"missing",
         {},
         "none",
         400,
         "rest_missing_callback_param",
         "Missing parameter(s): username, email, password"},
        {"bad e-mail before permissions", badEmail, "none", 400, "rest_invalid_param",
         "Invalid parameter(s): email"},
        {"empty password", noPassword, "admin", 400, "rest_invalid_param", "Invalid parameter(s): password"},
        {"bad login", badName, "admin", 400, "rest_invalid_param", "Invalid parameter(s): username"},
        {"nobody", kAnn, "none", 401, "rest_cannot_create_user",
         "Sorry, you are not allowed to create new users."},
        {"customer", kAnn, Authorization("rose", customerApp), 403, "rest_cannot_create_user",
         "Sorry, you are not allowed to create new users."},
        {"wrong application password", kAnn, Authorization("garden-admin", "abcd efgh ijkl mnop qrst uvwx"),
         401, "incorrect_password", "The provided password is an invalid application password."},
        {"login password is no application password", kAnn,
         Authorization("garden-admin", report.admin.password), 401, "incorrect_password",
         "The provided password is an invalid application password."},
        {"unknown user", kAnn, Authorization("nobody", "x"), 401, "invalid_username",
         "<strong>Error:</strong> Unknown username. Check again or try your email address."},
        {"unknown role", badRole, "admin", 400, "rest_user_invalid_role",
         "The role gardener does not exist."},
        {"same login first", sameLogin, "admin", 500, "existing_user_login",
         "Sorry, that username already exists!"},
        {"same e-mail", sameEmail, "admin", 500, "existing_user_email",
         "Sorry, that email address is already used!"},
    };
    for (const ErrorCase& c : cases) {
        Headers headers;
        if (c.auth == "admin") {
            headers.push_back(AdminAuth());
        } else if (c.auth != "none") {
            headers.push_back(c.auth);
        }
        Answer answer = client->Post("/wp-json/wp/v2/users", c.form, headers);
        EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.body;
        EXPECT_EQ(answer.json.value("code", ""), c.code) << c.name;
        EXPECT_EQ(answer.json.value("message", ""), c.message) << c.name;
        // The duplicate errors, which are the rows with status 500, have null in `data`; the
        // others repeat the status there.
        if (c.status == 500) {
            EXPECT_TRUE(answer.json["data"].is_null()) << c.name;
        } else {
            EXPECT_EQ(answer.json["data"]["status"], c.status) << c.name;
        }
    }
    // For missing parameters `params` is a list of names; for invalid ones it is an object from
    // name to message.
    Answer missing = client->Post("/wp-json/wp/v2/users", {}, {AdminAuth()});
    EXPECT_EQ(missing.json["data"]["params"], nlohmann::json::array({"username", "email", "password"}));
    Answer invalid = client->Post("/wp-json/wp/v2/users", badEmail, {AdminAuth()});
    EXPECT_EQ(invalid.json["data"]["params"]["email"], "Invalid email address.");
    EXPECT_EQ(invalid.json["data"]["details"]["email"]["code"], "rest_invalid_email");
}

TEST_F(UsersTest, ReadRefusesUnknownIdsAndStrangers)
{
    EXPECT_EQ(client->Get("/wp-json/wp/v2/users/999?context=edit", {AdminAuth()}).json["code"],
              "rest_user_invalid_id");
    EXPECT_EQ(client->Get("/wp-json/wp/v2/users/999?context=edit", {AdminAuth()}).status, 404);
    Answer stranger = client->Get("/wp-json/wp/v2/users/1?context=edit");
    EXPECT_EQ(stranger.status, 401);
    EXPECT_EQ(stranger.json["code"], "rest_user_cannot_view");
    Answer badContext = client->Get("/wp-json/wp/v2/users/1?context=everything", {AdminAuth()});
    EXPECT_EQ(badContext.status, 400);
    EXPECT_EQ(badContext.json["code"], "rest_invalid_param");
    // "abc" is not a number, so no route matches; 999 above does match and then finds no user.
    Answer noRoute = client->Get("/wp-json/wp/v2/users/abc", {AdminAuth()});
    EXPECT_EQ(noRoute.status, 404);
    EXPECT_EQ(noRoute.json["code"], "rest_no_route");
}

TEST_F(UsersTest, DeleteNeedsReassignAndForceThenUnlinksTheCustomer)
{
    Visitor ann = Register("ann@garden.test", "tulip-2024");
    std::string path = "/wp-json/wp/v2/users/" + std::to_string(ann.userId);
    struct Case
    {
        std::string query;
        long status;
        const char* code;
    };
    // These requests all fail and leave Ann in place, so each row can use the same path. In turn:
    // `reassign` missing, `force` missing, `force` not a boolean, and a `reassign` user who does
    // not exist.
    for (const Case& c : std::vector<Case>{
             {"?force=true", 400, "rest_missing_callback_param"},
             {"?reassign=false", 501, "rest_trash_not_supported"},
             {"?reassign=false&force=maybe", 400, "rest_invalid_param"},
             {"?reassign=999&force=true", 400, "rest_user_invalid_reassign"},
         }) {
        Answer answer = client->Send("DELETE", path + c.query, {}, {AdminAuth()});
        EXPECT_EQ(answer.status, c.status) << c.query << ": " << answer.body;
        EXPECT_EQ(answer.json.value("code", ""), c.code) << c.query;
    }
    // Tried before the real delete, while the path still leads to a user, so the 401 is about the
    // missing credentials.
    EXPECT_EQ(client->Send("DELETE", path + "?reassign=false&force=true").status, 401);
    EXPECT_EQ(client->Send("DELETE", "/wp-json/wp/v2/users/999?reassign=false&force=true", {}, {AdminAuth()})
                  .status,
              404);

    Answer deleted = client->Send("DELETE", path + "?reassign=false&force=true", {}, {AdminAuth()});
    ASSERT_EQ(deleted.status, 200) << deleted.body;
    EXPECT_TRUE(deleted.json["deleted"].get<bool>());
    // `previous` holds the user as it was before the delete; the address itself answers 404 from
    // here on.
    EXPECT_EQ(deleted.json["previous"]["email"], "ann@garden.test");
    EXPECT_EQ(client->Get(path + "?context=edit", {AdminAuth()}).status, 404);

    // The customer is looked up with the booking key. The size is asserted first because the next
    // check reads element 0.
    Answer search = client->Get(CustomersCall() + "&search=ann%40garden.test", {AmeliaKey()});
    ASSERT_EQ(search.json["data"]["users"].size(), 1u);
    EXPECT_EQ(search.json["data"]["users"][0]["externalId"], "") << "the link is cleared, the customer stays";
}

}  // namespace
}  // namespace site::test
