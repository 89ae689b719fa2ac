#pragma once

#include "garden-site/outbox.h"

#include <optional>
#include <string>
#include <string_view>

namespace site {

// The message that carries a password reset code, and the code read back from it, so that a script
// or a test can play the visitor who reads the mail.
inline constexpr std::string_view kResetMailSubject = "Password Reset";
std::string ResetMailBody(const std::string& displayName, const std::string& code);
// The code of a reset message; none for any other message.
std::optional<std::string> ResetCodeOf(const Mail& mail);
// The code of the newest reset message to `email` (its case ignored); none when there is none.
std::optional<std::string> NewestResetCode(const Outbox& outbox, std::string_view email);

}  // namespace site
