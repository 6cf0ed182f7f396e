// CF data and property lists.
#pragma once

#include <CoreFoundation/CFBase.h>

// Converts between property-list object trees and raw bytes, with a data object as the carrier in
// both directions. Results and errors come back as Refs, so the caller owns one reference to each
// without retaining or releasing by hand, while raw-pointer arguments are only borrowed.
typedef CFOptionFlags CFPropertyListMutabilityOptions;
inline constexpr CFPropertyListMutabilityOptions kCFPropertyListImmutable = 0;
inline constexpr CFPropertyListMutabilityOptions kCFPropertyListMutableContainers = 1;
inline constexpr CFPropertyListMutabilityOptions kCFPropertyListMutableContainersAndLeaves = 2;
typedef CFIndex CFPropertyListFormat;
inline constexpr CFPropertyListFormat kCFPropertyListXMLFormat_v1_0 = 100;
inline constexpr CFPropertyListFormat kCFPropertyListBinaryFormat_v1_0 = 200;

Ref<NSData> CFDataCreate(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef data);
// The pointer is borrowed from data, so keep a reference to data for as long as the bytes are
// read.
const UInt8* CFDataGetBytePtr(CFDataRef data);
// Here format is an output that reports the encoding found; CFPropertyListCreateData takes it as
// an input.
Ref<NSObject> CFPropertyListCreateWithData(CFAllocatorRef alloc, CFDataRef data, CFOptionFlags options,
                                           CFPropertyListFormat* format, Ref<NSError>* error);
Ref<NSData> CFPropertyListCreateData(CFAllocatorRef alloc, CFPropertyListRef plist, CFPropertyListFormat format,
                                     CFOptionFlags options, Ref<NSError>* error);
Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format);
