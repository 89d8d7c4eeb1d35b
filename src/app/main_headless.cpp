/*
 * Runs the headless program and returns its result as exit status.
 */
#include "app/command_line.h"
#include "app/headless/runner.h"

int main(int argc, char** argv) {
    zavok::IgnoreWriteSignals();
    return zavok::RunHeadless(argc, argv);
}
