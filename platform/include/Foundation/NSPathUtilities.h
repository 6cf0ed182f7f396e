// The user's home folder and login name.
#pragma once

#include <Foundation/NSString.h>

NSString* NSHomeDirectory();  // HOME, else the user database's home; nil when neither
Ref<NSString> NSUserName();   // login name of the real user id
