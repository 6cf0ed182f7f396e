// Host and test side of the preferences (CoreFoundation/CFPreferences.h).
#pragma once

#include <CoreFoundation/CFBase.h>

#include <string>
#include <vector>

namespace zplat {
// The file that holds a domain (empty for an invalid domain).
std::string preferencesPath(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName);
// Forgets every cached domain (the next read goes to the files), as a new process would.
void resetPreferencesCache();
// The user's folder of this product's settings: $XDG_CONFIG_HOME/zentro (an absolute
// XDG_CONFIG_HOME only), else ~/.config/zentro; empty without a home folder.
std::string userConfigDir();
// From now on CFPreferencesSynchronize keeps the values it would write in memory (reads see
// them), so that a dialog whose run fails stores nothing; writeHeldPreferences then writes them
// and ends the hold, giving each file that could not be written.
struct UnwrittenPreferences {
  std::string file;
  std::string reason;
  bool allUsers;  // the all-users folder's, which only its owners may write
};
void holdPreferenceWrites();
std::vector<UnwrittenPreferences> writeHeldPreferences();
}  // namespace zplat
