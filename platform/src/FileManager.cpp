// NSFileManager: existence checks and removal.
#include <Foundation/NSFileManager.h>

#include <sys/stat.h>

#include <cstdio>

// Answers existence questions with stat and deletes with remove, through one shared manager. stat
// follows symbolic links, so a dangling link counts as missing, and a null path gives false.
ZP_IMPLEMENT_CLASS(NSFileManager, "NSFileManager") {}

NSFileManager* NSFileManager::defaultManager() {
  // The extra retain is never given back, so the raw pointer stays valid.
  static NSFileManager* m = [] { auto* f = new NSFileManager(); f->retain(); return f; }();
  return m;
}
bool NSFileManager::fileExistsAtPath(NSString* path) const {
  struct stat st;
  return path && stat(path->UTF8String(), &st) == 0;
}
bool NSFileManager::fileExistsAtPath_isDirectory(NSString* path, bool* isDirectory) const {
  struct stat st;
  if (!path || stat(path->UTF8String(), &st) != 0) return false;
  if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
  return true;
}
bool NSFileManager::removeItemAtPath(NSString* path) const { return path && remove(path->UTF8String()) == 0; }
