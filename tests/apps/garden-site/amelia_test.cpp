/*
 * Drives the customer and provider calls of the booking API over HTTP and checks status, message
 * and data of the answers. The tests run against a seeded site, because they need its tours, its
 * staff and an address that is already taken. Most requests go through Call, which adds the API
 * key; the tests of key refusal use the client directly. Some state is set up or moved behind the
 * API: bookings go straight into the store, and time passes by changing the fixture's clock.
 */
#include "site_fixture.h"

namespace site::test {
namespace {

class AmeliaTest : public SiteTest
{
protected:
    bool Seeded() const override { return true; }

    // The API path is itself the value of a query parameter, so further parameters are joined to
    // it with & and not with a question mark: "/users/customers&search=ann" gives
    // call=/api/v1/users/customers and search=ann.
    Answer Call(const std::string& method, const std::string& call, const Form& form = {})
    {
        return client->Send(method, "/wp-admin/admin-ajax.php?action=wpamelia_api&call=/api/v1" + call, form,
                            {AmeliaKey()});
    }
};

TEST_F(AmeliaTest, CreateAnswersTheNewCustomer)
{
    int64_t userId = AddSiteUser(site->store(), "ann@garden.test", "ann@garden.test", "tulip-2024",
                                 {"wpamelia-customer"}, "Ann", "O'Brien", now);
    Answer created = Call("POST", "/users/customers",
                          {{"firstName", "Ann"},
                           {"lastName", "O'Brien"},
                           {"externalId", std::to_string(userId)},
                           {"phone", "+306912345678"},
                           {"countryPhoneIso", "gr"},
                           {"email", "ann@garden.test"}});
    ASSERT_EQ(created.status, 200) << created.body;
    EXPECT_EQ(created.json["message"], "Successfully added new user.");
    const nlohmann::json& user = created.json["data"]["user"];
    EXPECT_TRUE(user["id"].is_number());
    // The form carries the id as text, but the answer must hold a number: a JSON string would not
    // equal the integer.
    EXPECT_EQ(user["externalId"], userId);
    EXPECT_EQ(user["lastName"], "O'Brien");
    EXPECT_EQ(user["phone"], "+306912345678");
    EXPECT_EQ(user["countryPhoneIso"], "gr");
    EXPECT_EQ(user["type"], "customer");
}

TEST_F(AmeliaTest, CreateRefusals)
{
    // Takes the address that the second case below tries again in another letter case.
    Call("POST", "/users/customers",
         {{"firstName", "Ann"}, {"lastName", "Lee"}, {"email", "ann@garden.test"}});
    struct Case
    {
        Form form;
        long status;
        nlohmann::json body;
    };
    // The cases are a missing address, one that differs only in case from the customer above, and
    // one that this test never created, so it has to come from the seeded data.
    for (const Case& c : std::vector<Case>{
             {{{"firstName", "Ann"}, {"lastName", "Lee"}},
              500,
              {{"message", "Mandatory fields not passed! Missing: email"}, {"data", nullptr}}},
             {{{"firstName", "Ann"}, {"lastName", "Lee"}, {"email", "ANN@garden.test"}},
              409,
              {{"message", "Email already exist."}, {"data", "This email is already in use."}}},
             {{{"firstName", "Ann"}, {"lastName", "Lee"}, {"email", "eleni.markou@anthemiongarden.gr"}},
              409,
              {{"message", "Email already exist."}, {"data", "This email is already in use."}}},
         }) {
        Answer answer = Call("POST", "/users/customers", c.form);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        EXPECT_EQ(answer.json, c.body);
    }
    Answer noKey =
        client->Post(CustomersCall(), {{"firstName", "A"}, {"lastName", "B"}, {"email", "a@b.cd"}});
    EXPECT_EQ(noKey.status, 403);
    // This key has the same length as the 44-character one that the command line's init writes, so
    // its content has to be what gets it refused.
    Answer wrongKey = client->Get(CustomersCall() + "&search=ann", {"Amelia: " + std::string(44, 'A')});
    EXPECT_EQ(wrongKey.status, 403);
    // Another action gets the plain body "0", without any key being sent.
    EXPECT_EQ(client->Get("/wp-admin/admin-ajax.php?action=other").body, "0");
}

TEST_F(AmeliaTest, SearchIsAPartialMatchTenToAPage)
{
    Call("POST", "/users/customers",
         {{"firstName", "Jo"}, {"lastName", "Ann"}, {"email", "joann@garden.test"}});
    Call("POST", "/users/customers",
         {{"firstName", "Ann"}, {"lastName", "Lee"}, {"email", "ann@garden.test"}});
    Answer both = Call("GET", "/users/customers&search=ann%40garden.test");
    ASSERT_EQ(both.status, 200);
    EXPECT_EQ(both.json["message"], "Successfully retrieved users.");
    ASSERT_EQ(both.json["data"]["users"].size(), 2u);
    const nlohmann::json& first = both.json["data"]["users"][0];
    EXPECT_EQ(first["email"], "joann@garden.test");
    for (const char* key : {"id", "externalId", "firstName", "lastName", "email", "phone", "countryPhoneIso",
                            "lastAppointment", "totalAppointments", "countPendingAppointments"}) {
        EXPECT_TRUE(first.contains(key)) << key;
    }
    EXPECT_EQ(first["externalId"], "") << "nulls come back as empty texts";
    EXPECT_EQ(first["lastAppointment"], "");
    EXPECT_EQ(first["totalAppointments"], 0);

    // Twelve guests fill one page of ten and leave two for the second.
    for (int i = 0; i < 12; ++i) {
        Call("POST", "/users/customers",
             {{"firstName", "Guest"},
              {"lastName", std::to_string(i)},
              {"email", "guest" + std::to_string(i) + "@g.test"}});
    }
    EXPECT_EQ(Call("GET", "/users/customers&search=guest").json["data"]["users"].size(), 10u);
    EXPECT_EQ(Call("GET", "/users/customers&search=guest&page=2").json["data"]["users"].size(), 2u);
    Answer pastTheEnd = Call("GET", "/users/customers&search=guest&page=3");
    EXPECT_EQ(pastTheEnd.json["data"]["users"].size(), 0u);
    // The total counts all matches, so it stays 12 even on an empty page.
    EXPECT_EQ(pastTheEnd.json["data"]["totalCount"], 12);
    // In an SQL LIKE pattern the underscore stands for any one character, so an unescaped term
    // would find guest0 and its like.
    EXPECT_EQ(Call("GET", "/users/customers&search=guest_").json["data"]["users"].size(), 0u)
        << "the term's wildcards are plain characters";
    EXPECT_EQ(Call("GET", "/users/customers&search=nobody").json["data"]["users"].size(), 0u);

    Answer providers = Call("GET", "/users/providers&search=nikos.petridis%40anthemiongarden.gr");
    ASSERT_EQ(providers.json["data"]["users"].size(), 1u);
    EXPECT_EQ(providers.json["data"]["users"][0]["firstName"], "Nikos");
    EXPECT_TRUE(providers.json["data"]["users"][0]["externalId"].is_number());
    // Staff are found through the providers call only; the same person is no hit among the
    // customers.
    EXPECT_EQ(Call("GET", "/users/customers&search=nikos").json["data"]["users"].size(), 0u);
}

TEST_F(AmeliaTest, DeleteIsRefusedWhileAFutureBookingStands)
{
    int64_t id =
        Call("POST", "/users/customers", {{"firstName", "Ann"}, {"lastName", "Lee"}, {"email", "a@g.test"}})
            .json["data"]["user"]["id"];
    int64_t tour = site->store().Tours().front().id;
    // The store accepts a start in the past, which the booking page refuses. One booking lies a
    // day back and one a day ahead, so only the second can block the deletion.
    site->store().BookTour(tour, id, now - 86400, "approved");
    int64_t future = *site->store().BookTour(tour, id, now + 86400, "pending");
    Answer refused = Call("POST", "/users/customers/delete/" + std::to_string(id));
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.json,
              nlohmann::json({{"message", "Could not delete user."}, {"data", nlohmann::json::array()}}));
    // The count takes in past and future bookings, whether approved or pending.
    EXPECT_EQ(Call("GET", "/users/customers&search=a%40g.test").json["data"]["users"][0]["totalAppointments"],
              2);
    (void)future;

    // Two days on, the later booking lies one day back and no longer holds the customer.
    now += 2 * 86400;  // the booking is past now
    Answer deleted = Call("POST", "/users/customers/delete/" + std::to_string(id));
    EXPECT_EQ(deleted.status, 200);
    EXPECT_EQ(deleted.json,
              nlohmann::json({{"message", "Successfully deleted user."}, {"data", nlohmann::json::array()}}));
    // A repeated deletion is an error, not a silent success.
    Answer again = Call("POST", "/users/customers/delete/" + std::to_string(id));
    EXPECT_EQ(again.status, 500);
    EXPECT_EQ(again.json["message"], "Data not found");
}

}  // namespace
}  // namespace site::test
