#pragma once

namespace devices {

// A backend of a device facility (a browser, a radio, a store). The app makes one per facility
// at start and provides it to the player as its facility's interface; it lives as long as the
// player.
//
// Deliver runs once a frame on the main thread, in the player's device phase (before Start and
// Update of the components): a backend that receives on another thread or from the outside (a
// radio's callbacks, a socket) queues what it received and hands it to the core here, so that
// every callback into the app runs on the main thread.
class Device
{
public:
    virtual ~Device() = default;
    virtual void Deliver() {}
};

}  // namespace devices
