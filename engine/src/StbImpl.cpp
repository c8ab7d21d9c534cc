// The one place the stb image decoder and writer are compiled.
// Pictures wider or higher than the largest texture the engine makes are refused.
#define STBI_MAX_DIMENSIONS 16384
// Only the formats the engine loads (resources also take BMP and TGA); the other decoders are
// left out of the build (PNM's header numbers overflow an int, for one).
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
