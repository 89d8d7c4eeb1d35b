/*
 * Hands the command line to RunWeb and returns its result.
 */
#include "app/web/web_main.h"

int main(int argc, char** argv) { return zavok::RunWeb(argc, argv); }
