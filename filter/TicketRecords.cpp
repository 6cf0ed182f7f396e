/*
 * Holds the one process-wide copy of each ticket record, zeroed at start.
 */
#include "TicketRecords.h"

XpjlOptionJBA xpjlOptionJBA = {};
XpjlOptionSecure xpjlOptionSecure = {};
PsOptionWatermark psOptionWatermark = {};
