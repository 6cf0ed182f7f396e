// Foundation of the platform layer: objects, strings, collections, data, files, errors, the log,
// bundles, property lists.
#pragma once

#include <Foundation/NSObject.h>
#include <Foundation/NSString.h>
#include <Foundation/NSValue.h>
#include <Foundation/NSArray.h>
#include <Foundation/NSDictionary.h>
#include <Foundation/NSData.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSURL.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSPathUtilities.h>
#include <Foundation/NSError.h>
#include <Foundation/NSLog.h>
#include <Foundation/NSGeometry.h>
#include <Foundation/NSPropertyList.h>
#include <Foundation/NSBundle.h>
