#pragma once
// Files of the app's home that a launch could not use, and the one notice that tells the user.
// A damaged defaults or keychain file (or a folder in its place) is moved aside to "<file>.unreadable-<n>" before
// anything reads it (as the store moves a damaged store aside), so that nothing overwrites it and nothing takes its
// loss for a first start; the store's opening notes a store it set aside or found busy.

#include <string>

namespace vko {

enum class LaunchProblem { DefaultsSetAside, KeychainSetAside, StoreSetAside, StoreBusy };

// Moves the app's defaults file and the keychain file aside when they are there but hold no JSON
// object (the form both are written in), and notes each one moved.
void setAsideDamagedSettings();
void noteLaunchProblem(LaunchProblem problem);
bool launchHadProblem(LaunchProblem problem);

// Whether a keychain file set aside (by this launch or an earlier one) is still in the home: the
// passcode may be in it.
bool setAsideKeychainExists();
// Removes the set-aside keychain files, as a reset of every piece of the app's data does.
void removeSetAsideKeychains();

// The notice of what was dropped, or the empty text when nothing was.
std::string launchProblemsMessage();
// Logs that notice and presents it over the screen in front, once; nothing when nothing was
// dropped or it was told already.
void tellLaunchProblemsOnce();

inline constexpr const char* LaunchProblemsTitle = "Some data could not be opened";

// Tests: forgets what was noted and told, as a new process would.
void resetLaunchProblemsForTesting();

}  // namespace vko
