/*
 * Entry point that hands the whole run to seat::start.
 */
#include "src/startup.h"

int main() { seat::start(); }
