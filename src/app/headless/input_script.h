// The scripted input of zavok-headless: one event a line, "FRAME EVENT
// [ARGUMENTS]", blank lines and "#" lines skipped, an optional "# seed N"
// line giving the seed of the run, and the hash lines of replays. The reader
// lives with the replays, since the windowed program plays them too.
#pragma once
#include "app/replay.h"
