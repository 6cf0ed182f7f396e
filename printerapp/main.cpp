/*
 * Program entry point, which passes the command line to ZentroPrinterAppMain and returns its
 * result.
 */
#include "PrinterApp.h"

int main(int argc, char* argv[]) { return zpa::ZentroPrinterAppMain(argc, argv); }
