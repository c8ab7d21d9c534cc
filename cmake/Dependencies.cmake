# Every outside library comes from Debian's packages (scripts/setup.sh installs them).
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
# Zip archives; glTF files for the VRM loader.
# (pkg-config: the package's CMake file names tools it does not install.)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(TinyGLTF REQUIRED)
find_library(MP3LAME_LIBRARY mp3lame REQUIRED)
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
find_package(Boost 1.74 REQUIRED)
# Rendering: OpenGL through EGL (Mesa's surfaceless platform and llvmpipe when headless).
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
# The window, its input and sound (SDL2), and text (FreeType).
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
find_package(Freetype REQUIRED)
# The fake back-end's HTTP server.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

add_library(parlora_deps INTERFACE)
target_link_libraries(parlora_deps INTERFACE
  Threads::Threads nlohmann_json::nlohmann_json CURL::libcurl SQLite::SQLite3
  OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB PkgConfig::MPG123 PkgConfig::SNDFILE PkgConfig::SAMPLERATE
  PkgConfig::LIBZIP TinyGLTF::TinyGLTF
  ${MP3LAME_LIBRARY} Boost::boost OpenGL::OpenGL OpenGL::EGL
  PkgConfig::SDL2 Freetype::Freetype)
target_include_directories(parlora_deps INTERFACE ${STB_INCLUDE_DIR} ${GLM_INCLUDE_DIR})
