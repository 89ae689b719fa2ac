#include "account_fixture.h"

namespace account::test {
namespace {

struct FaultCase
{
    const char* name;
    const char* plan;
    // The exchange succeeds but its JSON cannot be read; an answer cut short of its promised
    // length is a failed exchange.
    bool readable;
    // The client's limit for one exchange: short where the site stalls, so that the case ends
    // soon; roomy where it answers, as the site takes its time hashing passwords on a loaded machine.
    long timeoutMs = 10'000;
};

void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

class AccountFaultTest : public AccountTest, public ::testing::WithParamInterface<FaultCase>
{
};

// Each operation against a site that answers every request with the fault: it ends on the path
// its answer leads to, its callback runs once, and no frame waits for the site meanwhile.
TEST_P(AccountFaultTest, EveryOperationEndsOnItsPathWithOneCallback)
{
    const FaultCase& fault = GetParam();
    auto visitor = Register("fault@garden.test", "Fault-secret-8");
    auto person = SignIn("fault@garden.test", "Fault-secret-8");
    ASSERT_NE(person, nullptr);
    const int32_t userId = int32_t(visitor.userId);
    totalTimeoutMs = fault.timeoutMs;
    Restart(fault.plan);
    const int frames = player.time().frameCount;
    longestFrame = {};

    // Run until its callback, with whether it reported success.
    auto outcome = [&](auto start) {
        int calls = 0;
        bool ok = false;
        Run(start([&](bool got) {
                ++calls;
                ok = got;
            }),
            calls);
        return ok;
    };
    struct Operation
    {
        const char* name;
        std::function<engine::Task(std::function<void(bool)>)> start;
        bool okWhenUnreadable;  // a success it does not read is a success
    };
    const Operation operations[] = {
        {"RequestJwtToken",
         [&](auto done) {
             return server->RequestJwtToken(
                 "fault@garden.test", "Fault-secret-8",
                 [done](MyToken token, bool ok) { done(ok && !token.jwt_token.empty()); });
         },
         false},
        {"SignIn",
         [&](auto done) {
             return server->SignIn("fault@garden.test", "Fault-secret-8", {},
                                   [done](CustomerRef found) { done(found != nullptr); });
         },
         false},
        {"SignInEmployee",
         [&](auto done) {
             return server->SignInEmployee(report.staff.front().login, report.staff.front().password, {},
                                           [done](CustomerRef found) { done(found != nullptr); });
         },
         false},
        {"RolesOfWordpressUser",
         [&](auto done) {
             return server->RolesOfWordpressUser(userId, [done](auto roles, bool ok) { done(ok && roles); });
         },
         false},
        {"RegisterWordpressUser",
         [&](auto done) {
             return server->RegisterWordpressUser(NewVisitor("new@garden.test", "New-secret-6"),
                                                  [done](std::string, bool ok) { done(ok); });
         },
         false},
        {"ResetPassword", [&](auto done) { return server->ResetPassword("fault@garden.test", done); }, true},
        {"AddJwtTokenToURLAndRefreshIfNeeded",
         [&](auto done) {
             // The sign-in's token has expired, so the link waits for a renewal that fails.
             return server->AddJwtTokenToURLAndRefreshIfNeeded(
                 QuilloConfig::amelia_tours, person, [done](std::string url, bool ok) {
                     EXPECT_EQ(url, QuilloConfig::amelia_tours + "?mo_jwt_token=t0ken-of-the-test");
                     done(ok);
                 });
         },
         false},
        {"LoadLastLoggedInUserToPrefs",
         [&](auto done) -> engine::Task {
             const auto before = server->loggedInUser;
             server->LoadLastLoggedInUserDone = false;
             co_await server->LoadLastLoggedInUserToPrefs();
             EXPECT_TRUE(server->LoadLastLoggedInUserDone);
             done(server->loggedInUser != before);
         },
         false},
        // The code mailed by the latest reset, if any reached the site; before the deletions,
        // which may remove the site user.
        {"ValidateCode",
         [&](auto done) {
             return server->ValidateCode("fault@garden.test", CodeFor("fault@garden.test"), done);
         },
         true},
        {"SetPassword",
         [&](auto done) {
             return server->SetPassword("fault@garden.test", CodeFor("fault@garden.test"), "Fault-secret-9",
                                        done);
         },
         true},
        {"DeleteAmeliaUser",
         [&](auto done) {
             return server->DeleteAmeliaUser(person, [done](std::string, bool ok) { done(ok); });
         },
         false},
        {"DeleteWordpressUser", [&](auto done) { return server->DeleteWordpressUser(userId, done); }, true},
    };
    secrets.push_back("Fault-secret-9");
    secrets.push_back("New-secret-6");
    secrets.push_back(report.staff.front().password);
    const auto signedIn = server->loggedInUser;
    const int commits = credentials.commits();
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.name);
        EXPECT_EQ(outcome(operation.start), fault.readable && operation.okWhenUnreadable);
    }
    EXPECT_EQ(server->loggedInUser, signedIn) << "a failed search changes nobody";
    EXPECT_EQ(credentials.commits(), commits);
    EXPECT_GT(player.time().frameCount, frames);
    // Generous for a loaded machine, far below a client that waits for the site (500 ms where it
    // stalls).
    EXPECT_LT(longestFrame, std::chrono::milliseconds(250))
        << std::chrono::duration<double, std::milli>(longestFrame).count() << " ms";
}

INSTANTIATE_TEST_SUITE_P(Faults, AccountFaultTest,
                         ::testing::Values(FaultCase{"ServerError", "error=1", false},
                                           FaultCase{"Dropped", "drop=1", false},
                                           FaultCase{"TimedOut", "stall=1,stall_seconds=2", false, 500},
                                           FaultCase{"Malformed", "malformed=1", true},
                                           FaultCase{"CutShortMidAnswer", "truncate=1", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace account::test
