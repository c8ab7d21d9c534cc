// The one place the stb image decoder and writer are compiled.
// Pictures wider or higher than the largest texture the engine makes are refused.
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
