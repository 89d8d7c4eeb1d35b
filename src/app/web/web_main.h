// The web page's program (see web_main.cpp).
#pragma once

namespace zavok {

int RunWeb(int argc, char** argv);

}  // namespace zavok
