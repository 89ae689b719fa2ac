#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace garden {

// An access token and the moment it expires, in whole seconds since 1970 (absolute, not a
// duration). The empty token is ("", 0), which counts as expired.
struct MyToken
{
    MyToken() = default;
    MyToken(std::string token, uint32_t expiresIn)
        : jwt_token(std::move(token)), jwt_token_expires_in(expiresIn)
    {}

    std::string jwt_token;
    uint32_t jwt_token_expires_in = 0;
};

// A person known to the booking plug-in, with the site user linked to it. Held by reference
// (std::shared_ptr) by the service, the screens and the tasks. Ids are decimal texts; an absent
// text is nothing.
struct AmeliaCustomer
{
    using Text = std::optional<std::string>;

    AmeliaCustomer() = default;
    AmeliaCustomer(Text id, Text firstName, Text lastName, Text phone, Text email, Text password,
                   MyToken token, Text externalId)
        : id(std::move(id)),
          firstName(std::move(firstName)),
          lastName(std::move(lastName)),
          phone(std::move(phone)),
          email(std::move(email)),
          password(std::move(password)),
          token(std::move(token)),
          externalId(std::move(externalId))
    {}

    Text id;
    Text firstName;
    Text lastName;
    Text phone;  // with the country dial code
    Text countryPhoneIso;
    Text email;     // also the site user name
    Text password;  // kept in memory so that the token can be renewed
    MyToken token;
    Text externalId;  // the linked site user's id
    Text lastAppointment;
    Text totalAppointments;
    Text countPendingAppointments;
    bool isProvider = false;
};

}  // namespace garden
