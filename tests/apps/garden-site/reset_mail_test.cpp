/*
 * Checks that a reset code can be read back from mail: first from single messages built by hand,
 * then from an outbox with mail for several people. A code counts only if the subject is that of a
 * reset mail and the body holds the code sentence.
 */
#include "garden-site/reset_mail.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace site;

namespace {

TEST(ResetMail, TheCodeReadsBackFromTheMailThatCarriesIt)
{
    // The leading zero must survive, so the code is text and not a number.
    Mail mail{"", "ann@garden.test", std::string(kResetMailSubject), "",
              ResetMailBody("Ann Lee", "04817263")};
    EXPECT_EQ(ResetCodeOf(mail), "04817263");
    // A name that mimics the sentence comes before it and changes nothing.
    mail.body = ResetMailBody("Your password reset code is 999.", "55512345");
    EXPECT_EQ(ResetCodeOf(mail), "55512345");
    // The body still holds a code, but under another subject it is ignored.
    mail.subject = "Welcome";
    EXPECT_EQ(ResetCodeOf(mail), std::nullopt);
    mail.subject = std::string(kResetMailSubject);
    mail.body = "Hello,\nno code here.\n";
    EXPECT_EQ(ResetCodeOf(mail), std::nullopt);
}

TEST(ResetMail, NewestCodeIsTheLastResetMailToThatAddress)
{
    TempDir dir;
    Outbox outbox(dir / "outbox");
    EXPECT_EQ(NewestResetCode(outbox, "ann@garden.test"), std::nullopt) << "no folder yet";
    const std::string subject(kResetMailSubject);
    outbox.Send("ann@garden.test", subject, ResetMailBody("Ann", "11111111"), 1798000000);
    outbox.Send("ann@garden.test", subject, ResetMailBody("Ann", "22222222"), 1798000060);
    outbox.Send("bob@garden.test", subject, ResetMailBody("Bob", "33333333"), 1798000120);
    outbox.Send("ann@garden.test", "Welcome", "Welcome to the garden.\n", 1798000180);
    // Two later messages are passed over: one goes to another address, the other is no reset mail.
    EXPECT_EQ(NewestResetCode(outbox, "ann@garden.test"), "22222222");
    // Letter case in the address does not matter, but the whole address must match: "ann@garden"
    // finds nothing.
    EXPECT_EQ(NewestResetCode(outbox, "Ann@Garden.TEST"), "22222222");
    EXPECT_EQ(NewestResetCode(outbox, "bob@garden.test"), "33333333");
    EXPECT_EQ(NewestResetCode(outbox, "ann@garden"), std::nullopt);
    EXPECT_EQ(NewestResetCode(outbox, "eve@garden.test"), std::nullopt);
}

}  // namespace
