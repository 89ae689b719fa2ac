/*
 * Takes a user through the password reset calls: ask for a code, read it from the outbox, validate
 * it and set a new password. The steps depend on each other through the code that the site keeps
 * per user, so each test starts by requesting one or shows what happens without it. Wrong tries,
 * expiry and use all end a code's life, and a new request starts over. Refusals are compared as
 * whole JSON bodies, so their wording is part of what is tested.
 */
#include "site_fixture.h"

#include <regex>

namespace site::test {
namespace {

class ResetTest : public SiteTest
{
protected:
    void SetUp() override
    {
        // The base class has to go first, since it sets up the site whose store receives the user.
        SiteTest::SetUp();
        AddSiteUser(site->store(), "ann@garden.test", "ann@garden.test", "old-password",
                    {"wpamelia-customer"}, "Ann", "Lee", now);
    }

    Answer Step(const char* step, const Form& form)
    {
        return client->Post(std::string("/wp-json/bdpwr/v1/") + step, form);
    }

    // The code of the newest message in the outbox.
    std::string MailedCode()
    {
        std::vector<Mail> mails = site->outbox().Messages();
        EXPECT_FALSE(mails.empty());
        std::smatch match;
        // A named copy, because the match points into this text until its group is copied out.
        std::string body = mails.empty() ? "" : mails.back().body;
        EXPECT_TRUE(std::regex_search(body, match, std::regex("code is ([0-9A-Za-z]+)\\."))) << body;
        return match.size() > 1 ? match[1].str() : "";
    }

    // The status is expected twice, as the HTTP status and inside the body's data.
    void ExpectError(const Answer& answer, long status, const char* code, const std::string& message)
    {
        EXPECT_EQ(answer.status, status) << answer.body;
        EXPECT_EQ(answer.json,
                  nlohmann::json({{"code", code}, {"message", message}, {"data", {{"status", status}}}}));
    }
};

TEST_F(ResetTest, CodeFromTheOutboxSetsANewPasswordOnce)
{
    Answer sent = Step("reset-password", {{"email", "ann@garden.test"}});
    EXPECT_EQ(sent.status, 200);
    EXPECT_EQ(sent.json,
              nlohmann::json({{"data", {{"status", 200}}},
                              {"message", "A password reset email has been sent to your email address."}}));
    ASSERT_EQ(site->outbox().Messages().size(), 1u);
    EXPECT_EQ(site->outbox().Messages()[0].to, "ann@garden.test");
    std::string code = MailedCode();
    EXPECT_EQ(code.size(), 8u);

    // Validating does not use the code up; the same one still sets the password in the next step.
    Answer valid = Step("validate-code", {{"email", "ann@garden.test"}, {"code", code}});
    EXPECT_EQ(valid.json["message"], "The code supplied is valid.");
    Answer set =
        Step("set-password", {{"email", "ann@garden.test"}, {"code", code}, {"password", "new-password"}});
    EXPECT_EQ(set.status, 200);
    EXPECT_EQ(set.json["message"], "Password reset successfully.");
    EXPECT_FALSE(Token("ann@garden.test", "new-password").empty());
    // Setting the password did use it up, so the site answers as if no code had been requested.
    ExpectError(Step("validate-code", {{"email", "ann@garden.test"}, {"code", code}}), 500, "bad_request",
                "You must request a password reset code before you try to set a new password.");
    // The code must not turn up in the log.
    for (const std::string& line : LogLines(5)) {
        EXPECT_EQ(line.find(code), std::string::npos) << line;
    }
}

TEST_F(ResetTest, MissingAndUnknownFieldsAreRefused)
{
    ExpectError(Step("reset-password", {}), 400, "no_email", "You must provide an email address.");
    ExpectError(Step("reset-password", {{"email", "nobody@garden.test"}}), 500, "bad_email",
                "No user found with this email address.");
    // Missing fields give 400 and are noticed first: no code has been requested for this user, yet
    // the answer names the missing field.
    ExpectError(Step("validate-code", {{"email", "ann@garden.test"}}), 400, "no_code",
                "You must provide a code.");
    ExpectError(Step("validate-code", {{"email", "ann@garden.test"}, {"code", "12345678"}}), 500,
                "bad_request",
                "You must request a password reset code before you try to set a new password.");
    ExpectError(Step("set-password", {{"email", "ann@garden.test"}, {"code", "1"}}), 400, "no_password",
                "You must provide a new password.");
}

TEST_F(ResetTest, ThreeWrongAttemptsDeleteTheCode)
{
    Step("reset-password", {{"email", "ann@garden.test"}});
    std::string code = MailedCode();
    // Picks a wrong code that can't happen to equal the mailed one.
    std::string wrong = code == "00000000" ? "11111111" : "00000000";
    ExpectError(Step("validate-code", {{"email", "ann@garden.test"}, {"code", wrong}}), 500, "bad_request",
                "The reset code provided is not valid. You have 2 attempts remaining.");
    // The added space makes the code wrong, so input is not trimmed, and the try counts.
    ExpectError(Step("validate-code", {{"email", "ann@garden.test"}, {"code", code + " "}}), 500,
                "bad_request", "The reset code provided is not valid. You have 1 attempt remaining.");
    ExpectError(
        Step("validate-code", {{"email", "ann@garden.test"}, {"code", wrong}}), 500, "bad_request",
        "The reset code provided is not valid. You have used the maximum number of attempts allowed. You "
        "must request a new code.");
    // Even the right code is refused now, because the third wrong try deleted it.
    ExpectError(Step("validate-code", {{"email", "ann@garden.test"}, {"code", code}}), 500, "bad_request",
                "You must request a password reset code before you try to set a new password.");
}

TEST_F(ResetTest, CodeExpiresAfterFifteenMinutesCheckedAfterTheMatch)
{
    Step("reset-password", {{"email", "ann@garden.test"}});
    std::string code = MailedCode();
    // At exactly 900 seconds the code still works; one second more and it has expired.
    now += 900;
    EXPECT_EQ(Step("validate-code", {{"email", "ann@garden.test"}, {"code", code}}).status, 200);
    now += 1;
    ExpectError(Step("validate-code", {{"email", "ann@garden.test"}, {"code", code}}), 500, "bad_request",
                "The reset code provided has expired.");
    // The match is tested before the expiry, so a wrong code is called invalid even now. Two tries
    // remain, which shows that the correct ones above cost nothing and that set-password counts
    // wrong tries as well.
    ExpectError(
        Step("set-password", {{"email", "ann@garden.test"}, {"code", "99999999x"}, {"password", "p"}}), 500,
        "bad_request", "The reset code provided is not valid. You have 2 attempts remaining.");
    Step("reset-password", {{"email", "ann@garden.test"}});
    EXPECT_EQ(Step("validate-code", {{"email", "ann@garden.test"}, {"code", MailedCode()}}).status, 200)
        << "a new code starts afresh";
}

}  // namespace
}  // namespace site::test
