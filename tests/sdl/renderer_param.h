// The two renderers as a test parameter, named for the test's name.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/renderer_choice.h"

namespace zavok {

inline std::string RendererParamName(const ::testing::TestParamInfo<RendererChoice>& p) {
    return p.param == RendererChoice::OpenGL ? "OpenGL" : "Software";
}

inline auto BothRenderers() { return ::testing::Values(RendererChoice::OpenGL, RendererChoice::Software); }

}  // namespace zavok
