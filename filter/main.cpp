/*
 * Leaves the whole run to JobFilterMain, whose result becomes the exit status.
 */
#include "JobFilter.h"

int main(int argc, char* argv[]) { return JobFilterMain(argc, argv); }
