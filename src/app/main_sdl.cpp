/*
 * Starts the SDL program with ZAVOK_DISPLAY_DEPTH and returns its result.
 */
#include "app/command_line.h"
#include "app/sdl/sdl_main.h"

int main(int argc, char** argv) {
    zavok::IgnoreWriteSignals();
    return zavok::RunSdl(argc, argv, ZAVOK_DISPLAY_DEPTH);
}
