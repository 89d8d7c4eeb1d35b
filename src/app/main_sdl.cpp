#include "app/sdl/sdl_main.h"

int main(int argc, char** argv) { return zavok::RunSdl(argc, argv, ZAVOK_DISPLAY_DEPTH); }
