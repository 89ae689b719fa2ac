// The booking pages the app opens in its browser, and the shop's front page: plain HTML and CSS
// from the database, greeting whoever the "mo_jwt_token" of the address belongs to.
#include "garden-site/jwt.h"
#include "garden-site/rest.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace site {

namespace {

constexpr int64_t kDay = 24 * 3600;
constexpr std::array<int64_t, 2> kTourHours = {10, 15};  // tours start at 10:00 and 15:00 each day
constexpr int kSlotsShown = 6;
// The furthest ahead IsSlot accepts a start. The six starts NextSlots offers on the page lie
// within three days, well inside it.
constexpr int64_t kBookingHorizon = 60 * kDay;

// Who opened the page.
struct Visitor
{
    // Nobody means that no token came with the request. Invalid covers a token that failed its
    // check and one whose user cannot be found. Expired is kept apart so that Banner can tell the
    // visitor to reopen the page from the app.
    enum class Sign
    {
        Nobody,
        Valid,
        Invalid,
        Expired,
    };
    Sign sign = Sign::Nobody;
    // Set exactly when sign is Valid; Banner relies on this and reads the name without a check of
    // its own.
    std::optional<SiteUser> user;
    std::optional<AmeliaUser> person;  // the booking person linked to the user
    std::string token;

    // Both tests are false for a signed-in user with no linked booking person or one of another
    // type, so pages must handle a valid visitor who is neither. A true result implies that sign
    // is Valid, because VisitorOf looks the person up after that point.
    bool customer() const { return person && person->type == "customer"; }
    bool provider() const { return person && person->type == "provider"; }
    // The query that keeps the visitor signed in on the next page.
    std::string Query() const { return sign == Sign::Valid ? "?mo_jwt_token=" + UrlEncode(token) : ""; }
};

// Rules out failures one at a time. A failed check still returns a visitor, so the public pages
// open with a warning instead of an error, and handlers must look at sign themselves.
Visitor VisitorOf(Site& site, const Params& params)
{
    Visitor visitor;
    visitor.token = params.Text("mo_jwt_token").value_or("");
    if (visitor.token.empty()) {
        return visitor;
    }
    JwtCheck check = CheckJwt(visitor.token, site.JwtSecret(), site.Now());
    if (check.outcome == JwtCheck::Outcome::Expired) {
        visitor.sign = Visitor::Sign::Expired;
        return visitor;
    }
    // Set ahead of the remaining checks, so that the early returns below report Invalid; Valid
    // replaces it once a user is found.
    visitor.sign = Visitor::Sign::Invalid;
    // The outcome is tested first, so the claims are read just for a token that passed. A missing
    // "sub" falls back to a null JSON value, which is not a string and is refused.
    if (check.outcome != JwtCheck::Outcome::Valid ||
        !check.claims.value("sub", nlohmann::json()).is_string()) {
        return visitor;
    }
    std::string sub = check.claims["sub"].get<std::string>();
    // The subject must be a plain decimal user id. At most 18 digits stay below the int64_t limit
    // of about 9.2e18, so std::stoll cannot throw; signs, spaces and empty text are refused here
    // too.
    if (sub.empty() || sub.size() > 18 || sub.find_first_not_of("0123456789") != std::string::npos) {
        return visitor;
    }
    visitor.user = site.store().User(std::stoll(sub));
    if (visitor.user) {  // a deleted user's token signs nobody in
        visitor.sign = Visitor::Sign::Valid;
        visitor.person = site.store().AmeliaUserLinkedTo(visitor.user->id);
    }
    return visitor;
}

std::string Banner(const Visitor& visitor)
{
    switch (visitor.sign) {
        case Visitor::Sign::Valid:
            return fmt::format("<p class=\"banner welcome\">Welcome, {}.</p>",
                               HtmlEscape(visitor.user->displayName));
        case Visitor::Sign::Expired:
            return "<p class=\"banner warning\">Your sign-in link has expired, so you see the public pages. "
                   "Open this page again from the app to sign in.</p>";
        case Visitor::Sign::Invalid:
            return "<p class=\"banner warning\">Your sign-in link is not valid, so you see the public pages. "
                   "Sign in again in the app.</p>";
        case Visitor::Sign::Nobody:
            break;
    }
    return "";
}

// Escapes the title, which is used for both the browser tab and the heading, but inserts body as
// finished HTML. Callers must escape stored text before they put it into body.
std::string Page(const std::string& title, const Visitor& visitor, const std::string& body)
{
    // Appended to the header links so that the sign-in follows the visitor. It begins with a
    // question mark, so it has to come right after a path that has no query yet.
    std::string q = visitor.Query();
    return fmt::format(
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>{0} · Anthemion Botanical Garden</title><link rel=\"stylesheet\" "
        "href=\"/assets/site.css\"></head>\n"
        "<body><header class=\"top\"><a class=\"brand\" href=\"/{1}\">Anthemion Botanical Garden</a><nav>"
        "<a href=\"/mtours/{1}\">Tours</a><a href=\"/mevents/{1}\">Events</a>"
        "<a href=\"/mcustomer/{1}\">My bookings</a><a href=\"/memployee/{1}\">Staff</a></nav></header>\n"
        "<main class=\"page\">{2}<h1>{0}</h1>\n{3}</main>\n"
        "<footer><a href=\"/pdfjs/web/viewer.html?file=/data/quillo/terms.pdf\">Terms of use</a> · "
        "<a "
        "href=\"/pdfjs/web/viewer.html?file=/data/quillo/privacy.pdf\">Privacy</a></footer></body></html>\n",
        HtmlEscape(title), q, Banner(visitor), body);
}

std::string Money(double euros)
{
    return fmt::format("€{:.2f}", euros);
}

// Falls back to the general wording both when no provider is set and when the id finds nobody. The
// name is returned unescaped, so callers pass it through HtmlEscape.
std::string ProviderName(Site& site, const std::optional<int64_t>& providerId)
{
    std::optional<AmeliaUser> provider = providerId ? site.store().AmeliaUserById(*providerId) : std::nullopt;
    return provider ? provider->firstName + " " + provider->lastName : "a garden guide";
}

// The next bookable starts of a tour after `now`.
std::vector<int64_t> NextSlots(int64_t now, int count)
{
    // Walks day by day from the last multiple of kDay, which is midnight UTC in Unix time, and
    // skips hours already gone. With now at 12:00 and a count of 6 it gives 15:00 today, both
    // starts on the next two days and 10:00 on the day after.
    std::vector<int64_t> slots;
    for (int64_t day = now - now % kDay; static_cast<int>(slots.size()) < count; day += kDay) {
        for (int64_t hour : kTourHours) {
            int64_t start = day + hour * 3600;
            // The count is tested again because one day can add two starts and so overshoot it. A
            // start equal to now is skipped, as in IsSlot.
            if (start > now && static_cast<int>(slots.size()) < count) {
                slots.push_back(start);
            }
        }
    }
    return slots;
}

// Holds a submitted start to the hours NextSlots builds from, since a posted form can carry any
// number.
bool IsSlot(int64_t start, int64_t now)
{
    // Despite its name this is seconds into the day. 36000 divides to hour 10 with no remainder
    // and passes; 37800, half past ten, also divides to 10 but leaves 1800 and fails.
    int64_t hour = start % kDay;
    bool onTheHour =
        std::find(kTourHours.begin(), kTourHours.end(), hour / 3600) != kTourHours.end() && hour % 3600 == 0;
    return onTheHour && start > now && start <= now + kBookingHorizon;
}

void ToursPage(Site& site, const httplib::Request& request, httplib::Response& response)
{
    Visitor visitor = VisitorOf(site, Params(request));
    std::string body =
        "<p class=\"lead\">Walk the garden with one of our gardeners. Tours start at the "
        "visitor centre and last about an hour.</p>\n";
    std::vector<Tour> tours = site.store().Tours();
    if (tours.empty()) {
        body += "<p class=\"empty\">No tours are offered at the moment.</p>";
    }
    for (const Tour& tour : tours) {
        body += fmt::format(
            "<section class=\"card tour\" id=\"tour-{}\"><h2>{}</h2><p>{}</p><p class=\"facts\">{} minutes · "
            "{} · "
            "with {} · up to {} visitors</p>",
            tour.id, HtmlEscape(tour.name), HtmlEscape(tour.description), tour.durationMinutes,
            Money(tour.price), HtmlEscape(ProviderName(site, tour.providerId)), tour.capacity);
        // customer() implies a valid sign-in, so the token written into the form has passed its
        // check. It travels as a hidden field because the form's action carries no query, and
        // BookTour reads it back under the same name.
        if (visitor.customer()) {
            body += fmt::format(
                "<form method=\"post\" action=\"/mtours/book\"><input type=\"hidden\" name=\"tour\" "
                "value=\"{}\">"
                "<input type=\"hidden\" name=\"mo_jwt_token\" value=\"{}\"><label>Date <select "
                "name=\"start\">",
                tour.id, HtmlEscape(visitor.token));
            for (int64_t slot : NextSlots(site.Now(), kSlotsShown)) {
                body += fmt::format("<option value=\"{}\">{}</option>", slot, HumanTime(slot));
            }
            body += "</select></label> <button type=\"submit\">Book this tour</button></form>";
        } else if (visitor.sign == Visitor::Sign::Valid) {
            body += "<p class=\"note\">Tours are booked by visitors' accounts.</p>";
        } else {
            body += "<p class=\"note\">Sign in through the garden app to book a place.</p>";
        }
        body += "</section>\n";
    }
    SendHtml(response, 200, Page("Guided tours", visitor, body));
}

void BookTour(Site& site, const httplib::Request& request, httplib::Response& response)
{
    Params params(request);
    Visitor visitor = VisitorOf(site, params);
    // Answers with the given status and a link back that keeps the sign-in. The text goes into the
    // page unescaped, so pass fixed wording here, not values from the request.
    auto refuse = [&](int status, const std::string& title, const std::string& text) {
        SendHtml(response, status,
                 Page(title, visitor,
                      fmt::format("<p>{}</p><p><a href=\"/mtours/{}\">Back to the tours</a></p>", text,
                                  visitor.Query())));
    };
    // The checks run from who is asking to what is asked: 401 without a valid sign-in, 403 for
    // another kind of account, 400 for a bad tour or date, and 409 when the store declines the
    // booking.
    if (visitor.sign != Visitor::Sign::Valid) {
        refuse(401, "Please sign in", "Sign in through the garden app to book a tour.");
        return;
    }
    if (!visitor.customer()) {
        refuse(403, "Not a visitor's account", "Tours are booked by visitors' accounts.");
        return;
    }
    std::string tourText = params.Text("tour").value_or(""), startText = params.Text("start").value_or("");
    // At most 17 digits in each field, which fit an int64_t, so the std::stoll calls below can
    // neither overflow nor meet anything but digits.
    bool numbers = !tourText.empty() && !startText.empty() && tourText.size() < 18 && startText.size() < 18 &&
                   tourText.find_first_not_of("0123456789") == std::string::npos &&
                   startText.find_first_not_of("0123456789") == std::string::npos;
    std::optional<Tour> tour = numbers ? site.store().TourById(std::stoll(tourText)) : std::nullopt;
    // The order matters: malformed numbers leave tour empty, so the test ends before std::stoll
    // sees startText.
    if (!tour || !IsSlot(std::stoll(startText), site.Now())) {
        refuse(400, "Choose a tour and a date",
               "That tour or date cannot be booked. Choose one from the list.");
        return;
    }
    int64_t start = std::stoll(startText);
    // person is set at this point because customer() was true. The confirmation below must stay
    // behind this call, whose result decides whether there is a booking.
    if (!site.store().BookTour(tour->id, visitor.person->id, start, "approved")) {
        refuse(409, "Fully booked", "That tour is fully booked at that time. Choose another date.");
        return;
    }
    SendHtml(
        response, 200,
        Page("Your place is booked", visitor,
             fmt::format("<p class=\"done\">You are booked on <strong>{}</strong> on {}. Meet your guide at "
                         "the visitor centre a few minutes before the start.</p>"
                         "<p><a href=\"/mcustomer/{}\">See my bookings</a></p>",
                         HtmlEscape(tour->name), HumanTime(start), visitor.Query())));
}

void EventsPage(Site& site, const httplib::Request& request, httplib::Response& response)
{
    Visitor visitor = VisitorOf(site, Params(request));
    std::string body;
    int shown = 0;
    for (const GardenEvent& event : site.store().Events()) {
        // Compares the end, not the start, so an event under way stays listed until its end has
        // passed.
        if (event.end < site.Now()) {
            continue;
        }
        ++shown;
        body += fmt::format(
            "<section class=\"card event\"><h2>{}</h2><p class=\"when\">{} to {}</p><p>{}</p>"
            "<p class=\"facts\">{} · {} places · with {}</p></section>\n",
            HtmlEscape(event.name), HumanTime(event.start), HumanTime(event.end),
            HtmlEscape(event.description), HtmlEscape(event.location), event.capacity,
            HtmlEscape(ProviderName(site, event.providerId)));
    }
    // Tests the events shown, not the store's list, which may hold nothing but past events.
    if (shown == 0) {
        body = "<p class=\"empty\">No events are planned at the moment.</p>";
    }
    SendHtml(response, 200, Page("Events in the garden", visitor, body));
}

// Shared by both panels: withCustomer switches the third column and its heading together, so staff
// see the visitor and a customer sees the guide. A tour that has begun counts as past, even while
// it is under way.
std::string AppointmentRows(const std::vector<Appointment>& appointments, int64_t now, bool withCustomer)
{
    std::string rows;
    for (const Appointment& a : appointments) {
        rows += fmt::format("<tr class=\"{}\"><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>",
                            a.start > now ? "upcoming" : "past", HumanTime(a.start), HtmlEscape(a.tourName),
                            HtmlEscape(withCustomer ? a.customerName : a.providerName), HtmlEscape(a.status));
    }
    return fmt::format(
        "<table class=\"bookings\"><thead><tr><th>When</th><th>Tour</th><th>{}</th><th>Status</th>"
        "</tr></thead><tbody>{}</tbody></table>",
        withCustomer ? "Visitor" : "Guide", rows);
}

void CustomerPanel(Site& site, const httplib::Request& request, httplib::Response& response)
{
    Visitor visitor = VisitorOf(site, Params(request));
    std::string body;
    // A signed-out visitor gets a normal page with a hint, not an error status. Bookings are
    // looked up by the person linked to the token's user, not by an id taken from the request.
    if (visitor.sign != Visitor::Sign::Valid) {
        body = "<p>Sign in through the garden app to see your bookings.</p>";
    } else if (!visitor.customer()) {
        body = "<p>This account has no visitor bookings.</p>";
    } else {
        std::vector<Appointment> appointments = site.store().AppointmentsOfCustomer(visitor.person->id);
        body = appointments.empty()
                   ? fmt::format(
                         "<p class=\"empty\">You have no bookings yet. <a href=\"/mtours/{}\">Book a "
                         "tour</a>.</p>",
                         visitor.Query())
                   : AppointmentRows(appointments, site.Now(), false);
    }
    SendHtml(response, 200, Page("My bookings", visitor, body));
}

void EmployeePanel(Site& site, const httplib::Request& request, httplib::Response& response)
{
    Visitor visitor = VisitorOf(site, Params(request));
    std::string body;
    if (visitor.sign != Visitor::Sign::Valid) {
        body = "<p>Garden staff: sign in through the garden app to see your schedule.</p>";
    } else if (!visitor.provider()) {
        body = "<p>This panel is for the garden's employees.</p>";
    } else {
        std::vector<Appointment> appointments = site.store().AppointmentsOfProvider(visitor.person->id);
        body = appointments.empty() ? "<p class=\"empty\">No tours are booked with you yet.</p>"
                                    : AppointmentRows(appointments, site.Now(), true);
    }
    SendHtml(response, 200, Page("My schedule", visitor, body));
}

struct Product
{
    const char* name;
    const char* text;
    double price;
};

// The count must match the entries: a larger one would leave products with null texts at the end,
// and a smaller one does not compile.
constexpr std::array<Product, 6> kProducts = {{
    {"Seed collection: Mediterranean wildflowers",
     "Poppies, cornflowers and wild chamomile saved in our "
     "meadow, enough for two square metres.",
     6.50},
    {"Potted rosemary 'Tuscan Blue'", "Grown in the garden's nursery from our own cuttings.", 8.00},
    {"The Anthemion Garden Guide", "Our illustrated guide to the garden's collections, 120 pages.", 18.00},
    {"Ginkgo leaf bookmark", "Cast in brass from a leaf of the garden's maidenhair tree.", 12.00},
    {"Annual membership", "Free entry all year, a guest pass and the members' walks.", 45.00},
    {"Thyme honey", "From the hives at the edge of the Mediterranean garden, 250 g.", 9.50},
}};

void ShopPage(Site& site, const httplib::Request& request, httplib::Response& response)
{
    Visitor visitor = VisitorOf(site, Params(request));
    std::string body =
        "<p class=\"lead\">Seeds, plants and gifts from the garden. Everything here is sold at "
        "the shop by the entrance, open daily from 9:00 to 18:00.</p><div class=\"grid\">";
    for (const Product& product : kProducts) {
        body += fmt::format(
            "<section class=\"card product\"><h2>{}</h2><p>{}</p><p class=\"price\">{}</p></section>",
            HtmlEscape(product.name), HtmlEscape(product.text), Money(product.price));
    }
    body += "</div>";
    SendHtml(response, 200, Page("The Garden Shop", visitor, body));
}

}  // namespace

void AddPageRoutes(Routes& routes, Site& site)
{
    // Adapts a page function to the handler type that Routes takes. The function pointer is copied
    // and the Site is held by reference, so the handlers outlive this call but need the Site to
    // outlive them.
    auto page = [&site](void (*handler)(Site&, const httplib::Request&, httplib::Response&)) {
        return [&site, handler](const httplib::Request& request, httplib::Response& response) {
            handler(site, request, response);
        };
    };
    routes.Add("GET", "/", page(ShopPage));
    // Patterns are regular expressions; the trailing "/?" accepts the address with or without its
    // final slash.
    routes.Add("GET", "/mtours/?", page(ToursPage));
    routes.Add("POST", "/mtours/book/?", page(BookTour));
    routes.Add("GET", "/mevents/?", page(EventsPage));
    routes.Add("GET", "/mcustomer/?", page(CustomerPanel));
    routes.Add("GET", "/memployee/?", page(EmployeePanel));
}

}  // namespace site
