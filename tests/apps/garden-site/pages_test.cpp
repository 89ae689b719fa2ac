/*
 * Fetches the site's web pages as a browser would and looks for telltale text in the HTML. The
 * sign-in token travels in the page's query or in the booking form, and the pages change with it:
 * greeting, form, bookings or a notice. A booking is followed from the offered start time through
 * the form post to the customer's panel, the guide's schedule and the booking API. Expiry is
 * tested by moving the fixture's clock, not by waiting.
 */
#include "garden-site/jwt.h"
#include "site_fixture.h"

#include <regex>

namespace site::test {
namespace {

class PagesTest : public SiteTest
{
protected:
    bool Seeded() const override { return true; }

    static std::string Query(const std::string& token) { return "?mo_jwt_token=" + token; }

    // The first tour start offered on the tours page.
    static std::string FirstSlot(const std::string& html)
    {
        std::smatch match;
        // Gives an empty text if the page offers no start.
        return std::regex_search(html, match, std::regex("<option value=\"([0-9]+)\">")) ? match[1].str()
                                                                                         : "";
    }
};

TEST_F(PagesTest, ToursListTheDatabaseAndGreetOnlyAValidToken)
{
    Register("ann@garden.test", "tulip-2024", "Ann", "O'Brien");
    std::string token = Token("ann@garden.test", "tulip-2024");

    Answer publicView = client->Get("/mtours/");
    EXPECT_EQ(publicView.status, 200);
    EXPECT_NE(publicView.headers["content-type"].find("text/html"), std::string::npos);
    EXPECT_NE(publicView.body.find("Inside the Tropical Glasshouse"), std::string::npos);
    EXPECT_NE(publicView.body.find("Sign in through the garden app to book"), std::string::npos);
    // Without a token the tours can be read, but there is no form to book one.
    EXPECT_EQ(publicView.body.find("<form"), std::string::npos);

    Answer signedIn = client->Get("/mtours/" + Query(token));
    EXPECT_NE(signedIn.body.find("Welcome, Ann O&#39;Brien."), std::string::npos) << "escaped";
    EXPECT_NE(signedIn.body.find("<form"), std::string::npos);

    // The token was made at the old time, so an hour is enough to outlive it. The page then says
    // so and drops the greeting.
    now += 3600;
    Answer expired = client->Get("/mtours/" + Query(token));
    EXPECT_NE(expired.body.find("Your sign-in link has expired"), std::string::npos);
    EXPECT_EQ(expired.body.find("Welcome"), std::string::npos);

    // The expiry lies a minute ahead, so only the signature, made with another key, can be at
    // fault. The notice differs from the one for an expired token.
    Answer forged = client->Get("/mcustomer/" + Query(MakeJwt({{"sub", "1"}, {"exp", now + 60}}, "guess")));
    EXPECT_NE(forged.body.find("Your sign-in link is not valid"), std::string::npos);
    EXPECT_NE(client->Get("/mevents/" + Query("garbage")).body.find("not valid"), std::string::npos);
}

TEST_F(PagesTest, BookingATourShowsInTheCustomerPanelAndBlocksTheDeletion)
{
    Visitor ann = Register("ann@garden.test", "tulip-2024");
    std::string token = Token("ann@garden.test", "tulip-2024");
    // The page is fetched with the token because the booking form is missing without one.
    std::string slot = FirstSlot(client->Get("/mtours/" + Query(token)).body);
    ASSERT_FALSE(slot.empty());
    // The second tour, whose title the checks below look for.
    int64_t tour = site->store().Tours()[1].id;

    Answer booked = client->Post("/mtours/book",
                                 {{"tour", std::to_string(tour)}, {"start", slot}, {"mo_jwt_token", token}});
    EXPECT_EQ(booked.status, 200) << booked.body;
    EXPECT_NE(booked.body.find("Inside the Tropical Glasshouse"), std::string::npos);

    Answer panel = client->Get("/mcustomer/" + Query(token));
    EXPECT_NE(panel.body.find("Inside the Tropical Glasshouse"), std::string::npos);
    EXPECT_NE(panel.body.find("approved"), std::string::npos);

    // The booking made on the web page counts in the API too, so deleting this customer is
    // refused.
    Answer refused =
        client->Post(CustomersCall() + "/delete/" + std::to_string(ann.customerId), {}, {AmeliaKey()});
    EXPECT_EQ(refused.status, 409);

    // The guide's password is known only from the seeding report, so the account is looked up
    // there before signing in.
    std::string nikos = "nikos.petridis@anthemiongarden.gr";
    auto staff =
        std::find_if(report.staff.begin(), report.staff.end(), [&](auto& c) { return c.login == nikos; });
    ASSERT_NE(staff, report.staff.end());
    Answer schedule = client->Get("/memployee/" + Query(Token(nikos, staff->password)));
    EXPECT_NE(schedule.body.find("Welcome, Nikos Petridis."), std::string::npos);
    // Register got no name in this test, so this is the one it fills in by itself.
    EXPECT_NE(schedule.body.find("Ann Lee"), std::string::npos) << "the visitor on the guide's schedule";
    // A valid token is not enough here: a visitor's token gets the notice that the page is for
    // employees.
    EXPECT_NE(client->Get("/memployee/" + Query(token)).body.find("for the garden's employees"),
              std::string::npos);
}

TEST_F(PagesTest, BookingRefusals)
{
    Register("ann@garden.test", "tulip-2024");
    std::string token = Token("ann@garden.test", "tulip-2024");
    std::string slot = FirstSlot(client->Get("/mtours/" + Query(token)).body);
    std::string tour = std::to_string(site->store().Tours()[0].id);
    struct Case
    {
        Form form;
        long status;
    };
    // Each case spoils one field of the form. A missing or malformed token gives 401; an unknown
    // tour, a past start, a start one minute off the offered one and a start that is no number
    // give 400.
    for (const Case& c : std::vector<Case>{
             {{{"tour", tour}, {"start", slot}}, 401},
             {{{"tour", tour}, {"start", slot}, {"mo_jwt_token", "x.y.z"}}, 401},
             {{{"tour", "999"}, {"start", slot}, {"mo_jwt_token", token}}, 400},
             {{{"tour", tour}, {"start", std::to_string(now - 3600)}, {"mo_jwt_token", token}}, 400},
             {{{"tour", tour}, {"start", std::to_string(std::stoll(slot) + 60)}, {"mo_jwt_token", token}},
              400},
             {{{"tour", tour}, {"start", "soon"}, {"mo_jwt_token", token}}, 400},
         }) {
        // The form's size, printed on failure, tells the case without a token (2) from the others
        // (3).
        EXPECT_EQ(client->Post("/mtours/book", c.form).status, c.status) << c.form.size();
    }
}

TEST_F(PagesTest, ShopAndEventsAreRealPages)
{
    Answer shop = client->Get("/");
    EXPECT_EQ(shop.status, 200);
    EXPECT_NE(shop.body.find("The Garden Shop"), std::string::npos);
    // The shop and the events page need no token.
    EXPECT_NE(client->Get("/mevents/").body.find("Spring Plant Fair"), std::string::npos);
    Answer css = client->Get("/assets/site.css");
    EXPECT_EQ(css.status, 200);
    EXPECT_EQ(css.headers["content-type"], "text/css");
    EXPECT_EQ(client->Get("/nowhere").status, 404);
}

}  // namespace
}  // namespace site::test
