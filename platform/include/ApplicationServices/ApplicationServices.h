// Application services of the platform layer: the printing core, Apple Help, identity services.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <ApplicationServices/PrintCore.h>
#include <ApplicationServices/AppleHelp.h>
#include <ApplicationServices/CSIdentity.h>
