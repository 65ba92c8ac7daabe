#pragma once
// OpenGL 3.3 core. Linux's libGL exports every core entry point, so they are
// linked directly instead of going through a loader.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
