#include "app/headless/runner.h"

int main(int argc, char** argv) { return zavok::RunHeadless(argc, argv); }
