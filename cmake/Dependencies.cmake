# Every library the build links; the Debian packages are in tools/install-deps.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(pugixml REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
if(CABINDRILL_BENCH)
  find_package(benchmark REQUIRED)
endif()
# Loopback HTTP server of the network tests.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# Ogg Vorbis decoding (stb_vorbis, from libstb-dev)
pkg_check_modules(stb REQUIRED IMPORTED_TARGET stb)
# Collision world and rigid bodies (engine/physics).
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
# The heap. jemalloc keeps objects of one size side by side, so a frame's passes over the
# cabin's thousands of like records read contiguous memory (the big cabin's frames run
# markedly faster when the machine's shared cache is crowded). The sanitizers bring a heap
# of their own.
if(NOT CABINDRILL_SANITIZE)
  pkg_check_modules(JEMALLOC REQUIRED IMPORTED_TARGET jemalloc)
endif()

# Recast/Detour (librecast-dev) ships no CMake package: plain headers and libraries.
find_path(RECAST_INCLUDE_DIR DetourCrowd.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
add_library(recastnavigation INTERFACE)
target_include_directories(recastnavigation SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(recastnavigation INTERFACE ${DETOUR_CROWD_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY})
# Desktop backends: window, input and sound device, OpenGL drawing, widget drawing, fonts.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
