/*
 * Keeps texts in the desktop's keyring, one item a name. Open finds the bus address, asks the bus
 * over a private connection whether the service exists, and only then opens the libsecret session
 * that the object owns. Lookups and stores share a cache in memory, which also holds values the
 * service refused. As no GLib loop runs, pending GLib work is dispatched by hand, from Deliver and
 * from the destructor.
 */
#include "backends/linux/secret_service_credentials.h"

#include "platform/engine/log.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>

namespace backends::linux {
namespace {

constexpr const char* kBusName = "org.freedesktop.secrets";

// The schema's name is matched along with the attribute, so another program's item that also has a
// "key" attribute is not found. Changing the name would hide the items already stored. The entry
// with nullptr ends the attribute list.
const SecretSchema kSchema = {
    "org.gardenguide.Credentials",
    SECRET_SCHEMA_NONE,
    {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

// An error's message, and the error freed.
std::string Message(GError* error)
{
    std::string text = error ? error->message : "unknown failure";
    // This clears the local copy of the pointer only; the caller's own pointer is dangling
    // afterwards and must not be used again.
    g_clear_error(&error);
    return text;
}

// Gives back one reference: a GOwned holds a share of the object, which lives on while others hold
// theirs.
template <class T>
struct GUnref
{
    void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using GOwned = std::unique_ptr<T, GUnref<T>>;

struct AttributesDeleter
{
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, AttributesDeleter>;

Attributes AttributesOf(const std::string& key)
{
    // The arguments are variadic, and the final nullptr is what ends them.
    return Attributes(secret_attributes_build(&kSchema, "key", key.c_str(), nullptr));
}

// Whether the bus has the service running or can start it.
bool HasService(GDBusConnection* bus)
{
    // A running service is found by the first question; one that is installed but not started yet
    // is found by the second. Neither question starts it. A failed call ends the search with
    // false, and each call waits at most 5000 ms.
    for (const char* method : {"NameHasOwner", "ListActivatableNames"}) {
        const bool owner = std::string_view(method) == "NameHasOwner";
        GError* error = nullptr;
        // The call takes over the floating argument variant, so only the reply has to be released
        // here.
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", method,
                                                      owner ? g_variant_new("(s)", kBusName) : nullptr,
                                                      nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        if (!reply) {
            g_clear_error(&error);
            return false;
        }
        bool found = false;
        if (owner) {
            gboolean has = FALSE;
            g_variant_get(reply, "(b)", &has);
            found = has;
        } else {
            // This format hands out an array of borrowed strings: the array is freed, but its
            // strings lie inside the reply, which therefore has to outlive the loop.
            const gchar** names = nullptr;
            g_variant_get(reply, "(^a&s)", &names);
            for (const gchar** name = names; name && *name; ++name) {
                found = found || std::string_view(*name) == kBusName;
            }
            g_free(names);
        }
        g_variant_unref(reply);
        if (found) {
            return true;
        }
    }
    return false;
}

}  // namespace

struct SecretServiceCredentials::Service
{
    GOwned<SecretService> service;
};

std::optional<std::string> SecretServiceCredentials::SessionBusAddress()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
        return address;
    }
    // A relative runtime folder is ignored, and a plain file named "bus" does not count. With
    // /run/user/1000 and a socket there, the result is unix:path=/run/user/1000/bus.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat status
        {
        };
        if (::stat(socket.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
            return "unix:path=" + socket;
        }
    }
    return std::nullopt;
}

// This makes a complete connection and drops it again, so it costs as much as Open and can block
// as long.
bool SecretServiceCredentials::Offered()
{
    return Open().ok();
}

engine::Result<std::unique_ptr<SecretServiceCredentials>> SecretServiceCredentials::Open()
{
    const auto address = SessionBusAddress();
    if (!address) {
        return engine::Error{"no session bus (DBUS_SESSION_BUS_ADDRESS is not set)", ""};
    }
    // Asked on a connection of its own: the service would otherwise be started through the bus.
    GError* error = nullptr;
    // The message bus flag makes GDBus send the Hello that a bus requires before it answers other
    // calls.
    GOwned<GDBusConnection> bus(g_dbus_connection_new_for_address_sync(
        address->c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    if (!bus) {
        return engine::Error{"the session bus does not answer: " + Message(error), ""};
    }
    const bool offered = HasService(bus.get());
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    if (!offered) {
        return engine::Error{"the session offers no Secret Service", ""};
    }
    // GLib requires the error to be null on entry. It still is: a failed connection has returned
    // above, and HasService uses its own.
    auto service = std::make_unique<Service>();
    service->service.reset(
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
    if (!service->service) {
        return engine::Error{"the Secret Service opens no session: " + Message(error), ""};
    }
    // A session bus that goes away fails the next store; it does not end the app.
    g_dbus_connection_set_exit_on_close(g_dbus_proxy_get_connection(G_DBUS_PROXY(service->service.get())),
                                        FALSE);
    // The constructor is private, which std::make_unique could not call.
    return std::unique_ptr<SecretServiceCredentials>(new SecretServiceCredentials(std::move(service)));
}

SecretServiceCredentials::SecretServiceCredentials(std::unique_ptr<Service> service)
    : _service(std::move(service))
{}

namespace {

// GDBus hands signals and its releases to the default main context; the app runs no GLib loop,
// so they are dispatched here, without waiting, when the context is free for this thread.
void DispatchPending()
{
    // Fails while another thread owns the context; the work then waits for a later call.
    if (!g_main_context_acquire(nullptr)) {
        return;
    }
    // The loop ends as soon as nothing is ready. The limit keeps a source that is always ready
    // from holding up the caller.
    for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    g_main_context_release(nullptr);
}

}  // namespace

SecretServiceCredentials::~SecretServiceCredentials()
{
    // Released first, because the release itself can queue work on the context, which the dispatch
    // then carries out.
    _service.reset();
    DispatchPending();
}

void SecretServiceCredentials::Deliver()
{
    DispatchPending();
}

// A missing item is cached as an empty text, so the service is not asked again and an item another
// program adds later goes unseen. A failed lookup is not cached, and the next call tries again.
std::string SecretServiceCredentials::Get(const std::string& key) const
{
    if (auto it = _values.find(key); it != _values.end()) {
        return it->second;
    }
    GError* error = nullptr;
    const Attributes attributes = AttributesOf(key);
    SecretValue* value =
        secret_service_lookup_sync(_service->service.get(), &kSchema, attributes.get(), nullptr, &error);
    if (error) {
        engine::Log::Warning("credentials: the Secret Service does not give '{}': {}", key, Message(error));
        return {};
    }
    std::string text;
    // No value without an error means there is no such item. The bytes belong to the value, so
    // they are copied, by length, before it is released.
    if (value) {
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        text.assign(bytes, length);
        secret_value_unref(value);
    }
    _values[key] = text;
    return text;
}

// A failing entry does not stop the others: if the second of three fails, the first and third are
// still kept in the service and the result is false.
bool SecretServiceCredentials::Store(const Entries& entries)
{
    bool stored = true;
    for (const auto& [key, value] : entries) {
        _values[key] = value;
        GError* error = nullptr;
        const Attributes attributes = AttributesOf(key);
        if (value.empty()) {
            secret_service_clear_sync(_service->service.get(), &kSchema, attributes.get(), nullptr, &error);
        } else {
            SecretValue* secret = secret_value_new(value.data(), gssize(value.size()), "text/plain");
            const std::string label = "Garden Guide sign-in (" + key + ")";
            secret_service_store_sync(_service->service.get(), &kSchema, attributes.get(),
                                      SECRET_COLLECTION_DEFAULT, label.c_str(), secret, nullptr, &error);
            secret_value_unref(secret);
        }
        // Only the error tells of a failure: clearing returns false as well when there was no item
        // to remove.
        if (error) {
            engine::Log::Error("cannot keep '{}' in the Secret Service: {} (it stays in memory)", key,
                               Message(error));
            stored = false;
        }
    }
    return stored;
}

}  // namespace backends::linux
