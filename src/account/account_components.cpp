/*
 * Ties the names "QuilloServer" and "SignOut" to the C++ class and its member function.
 */
#include "account/account_components.h"

#include "account/quillo_server.h"

namespace garden {

void RegisterAccountComponents(engine::ComponentRegistry& registry)
{
    registry.Register<QuilloServer>("QuilloServer");
    registry.RegisterOperation("QuilloServer", "SignOut", &QuilloServer::SignOut);
}

}  // namespace garden
