/*
 * Gives each location status a fixed text, returned as a literal that needs no freeing.
 */
#include "platform/devices/location.h"

namespace devices {

const char* LocationStatusName(LocationStatus status)
{
    switch (status) {
        case LocationStatus::Stopped:
            return "Stopped";
        case LocationStatus::Initializing:
            return "Initializing";
        case LocationStatus::Running:
            return "Running";
        case LocationStatus::Failed:
            return "Failed";
    }
    // Reached only by a value outside the enumerators, such as a cast number.
    return "Unknown";
}

}  // namespace devices
