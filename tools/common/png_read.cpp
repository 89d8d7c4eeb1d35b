/*
 * Reads a PNG through libpng's simplified interface, which converts it to the RGBA asked for; out
 * is replaced only after the whole image has decoded.
 */
#include <png.h>

#include "common/gen.h"

namespace gen {

bool ReadPng(const std::string& path, Image& out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGBA;
    Image result(static_cast<int>(img.width), static_cast<int>(img.height));
    if (!png_image_finish_read(&img, nullptr, result.rgba.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    out = std::move(result);
    return true;
}

}  // namespace gen
