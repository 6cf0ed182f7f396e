// Property lists (XML and binary read, XML written) through libplist.
#pragma once

#include <Foundation/NSData.h>
#include <Foundation/NSError.h>

typedef NSUInteger NSPropertyListMutabilityOptions;
inline constexpr NSPropertyListMutabilityOptions NSPropertyListImmutable = 0;
inline constexpr NSPropertyListMutabilityOptions NSPropertyListMutableContainers = 1;
inline constexpr NSPropertyListMutabilityOptions NSPropertyListMutableContainersAndLeaves = 2;
typedef NSUInteger NSPropertyListFormat;
inline constexpr NSPropertyListFormat NSPropertyListXMLFormat_v1_0 = 100;
inline constexpr NSPropertyListFormat NSPropertyListBinaryFormat_v1_0 = 200;

class NSPropertyListSerialization {
 public:
  // Null (and *error set when given) when the data is no property list.
  static Ref<NSObject> propertyListWithData_options_format_error(NSData* data, NSPropertyListMutabilityOptions options,
                                                                 NSPropertyListFormat* format, Ref<NSError>* error);
  static Ref<NSData> dataWithPropertyList_format_options_error(NSObject* plist, NSPropertyListFormat format,
                                                               NSUInteger options, Ref<NSError>* error);
  // Strings, numbers, booleans, data, dates, arrays and string-keyed dictionaries only.
  static bool propertyList_isValidForFormat(NSObject* plist, NSPropertyListFormat format);
};
