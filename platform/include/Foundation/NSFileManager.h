// Files: existence checks and removal.
#pragma once

#include <Foundation/NSString.h>

// Checks and removes paths through a borrowed manager that declares no fields, reporting results
// as bools without an NSError.
class NSFileManager : public NSObject {
  ZP_CLASS(NSFileManager, NSObject)
  static NSFileManager* defaultManager();
  bool fileExistsAtPath(NSString* path) const;
  bool fileExistsAtPath_isDirectory(NSString* path, bool* isDirectory) const;
  bool removeItemAtPath(NSString* path) const;
};
