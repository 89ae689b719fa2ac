/*
 * Registers UserProfileManager with the component registry and ties three operation names to its
 * methods that open the profile, the tours and the events; scenes refer to these strings.
 */
#include "profile/profile_components.h"

#include "profile/user_profile_manager.h"

namespace garden {

void RegisterProfileComponents(engine::ComponentRegistry& registry)
{
    registry.Register<UserProfileManager>("UserProfileManager");
    registry.RegisterOperation("UserProfileManager", "ShowUserProfile", &UserProfileManager::ShowUserProfile);
    registry.RegisterOperation("UserProfileManager", "ShowBookATour", &UserProfileManager::ShowBookATour);
    registry.RegisterOperation("UserProfileManager", "ShowEvents", &UserProfileManager::ShowEvents);
}

}  // namespace garden
