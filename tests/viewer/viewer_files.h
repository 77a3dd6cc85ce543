#pragma once

#include <cstdint>
#include <string>

// Picture files for the viewer's tests, written into a folder.

// A photo-like picture of the size in the format; the seed varies the content.
std::string WritePicture(const std::string& path, uint32_t width, uint32_t height, uint32_t type,
                         uint32_t seed = 1);
// An animated GIF of frames frames of 16 x 12 pixels.
std::string WriteAnimatedGif(const std::string& path, int frames);
// An animated WebP of frames frames of 16 x 12 pixels, 100 ms each.
std::string WriteAnimatedWebp(const std::string& path, int frames);
// A file with an image's name that holds no image.
std::string WriteCorruptFile(const std::string& path);
