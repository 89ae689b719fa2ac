#pragma once

namespace garden {

// The stored switches of the app shell, integers in the preference store: 1 on, 0 off, any
// non-zero value reads as on. The settings overlay shows an absent key as on; the exploration
// screen reads an absent "Beacons" as on and absent "Vibration" and "SoundEffects" as off.
inline constexpr const char* kBeaconsPreference = "Beacons";
inline constexpr const char* kVibrationPreference = "Vibration";
inline constexpr const char* kSoundEffectsPreference = "SoundEffects";

// 1 once the QR camera's one-off instructions have been shown; absent reads as 0.
inline constexpr const char* kDidShowQRCameraInstructionsPreference = "DidShowQRCameraInstructions";

// In the order the settings overlay loads and saves them.
inline constexpr const char* kSwitchPreferences[] = {kBeaconsPreference, kVibrationPreference,
                                                     kSoundEffectsPreference};

}  // namespace garden
