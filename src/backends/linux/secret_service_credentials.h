#pragma once

#include "platform/devices/credential_store.h"
#include "platform/engine/result.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace backends::linux {

// Credentials in the desktop's Secret Service (GNOME Keyring, KeePassXC, KWallet) through
// libsecret: one item a key in the session's default collection, under the schema
// "org.gardenguide.Credentials" with the attribute "key". A store writes each entry at once (an
// empty text removes its item); a text is read from the service the first time it is asked for.
// The service's own lock guards the items: a locked collection asks the desktop to unlock it,
// and the call waits for that answer. Main thread only.
class SecretServiceCredentials : public devices::CredentialStore
{
public:
    // The session bus of this session: DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus when
    // that socket exists. Nothing when there is none (no bus is launched for it).
    static std::optional<std::string> SessionBusAddress();
    // Whether the session bus offers a Secret Service that opens a session.
    static bool Offered();
    // Connected to the Secret Service on the session bus; an error saying why not.
    static engine::Result<std::unique_ptr<SecretServiceCredentials>> Open();

    ~SecretServiceCredentials() override;
    SecretServiceCredentials(const SecretServiceCredentials&) = delete;
    SecretServiceCredentials& operator=(const SecretServiceCredentials&) = delete;

    std::string Get(const std::string& key) const override;
    bool Store(const Entries& entries) override;
    void Deliver() override;

    struct Service;

private:
    explicit SecretServiceCredentials(std::unique_ptr<Service> service);

    std::unique_ptr<Service> _service;
    mutable std::map<std::string, std::string> _values;  // what was read or stored this run
};

}  // namespace backends::linux
