/*
 * Writes the password reset mail and reads the code back out of it. Both directions rely on
 * kCodeIntro and on the full stop after the code, so the wording and the parsing must change
 * together. NewestResetCode walks an outbox from its end and returns the first code that
 * ResetCodeOf finds in a mail to the given address.
 */
#include "garden-site/reset_mail.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace site {
namespace {

constexpr std::string_view kCodeIntro = "Your password reset code is ";

// Addresses of different length compare unequal. The unsigned char parameters keep std::tolower
// defined for bytes above 127.
bool SameAddress(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

std::string ResetMailBody(const std::string& displayName, const std::string& code)
{
    return fmt::format(
        "Hello {},\n\n"
        "A password reset was requested for your account at the Anthemion Botanical Garden.\n"
        "{}{}.\n\n"
        "The code expires in 15 minutes. If you did not ask for it, ignore this message; your password "
        "stays as it is.\n",
        displayName, kCodeIntro, code);
}

std::optional<std::string> ResetCodeOf(const Mail& mail)
{
    if (mail.subject != kResetMailSubject) {
        return std::nullopt;
    }
    // The intro's last occurrence: the visitor's name, earlier in the body, may hold anything.
    const size_t intro = mail.body.rfind(kCodeIntro);
    if (intro == std::string::npos) {
        return std::nullopt;
    }
    const size_t start = intro + kCodeIntro.size();
    // The full stop that ResetMailBody puts after the code ends it, so a code must not contain
    // one.
    const size_t end = mail.body.find('.', start);
    if (end == start || end == std::string::npos) {
        return std::nullopt;
    }
    return mail.body.substr(start, end - start);
}

std::optional<std::string> NewestResetCode(const Outbox& outbox, std::string_view email)
{
    const std::vector<Mail> mails = outbox.Messages();
    for (auto mail = mails.rbegin(); mail != mails.rend(); ++mail) {
        if (SameAddress(mail->to, email)) {
            // Other mail to the same address yields no code, and the search goes on to older
            // messages.
            if (auto code = ResetCodeOf(*mail)) {
                return code;
            }
        }
    }
    return std::nullopt;
}

}  // namespace site
