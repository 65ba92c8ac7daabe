// Compiled on its own with one engine layer's include folders: a header of a layer the
// layer does not declare must not be found.
#include LAYERING_PROBE_HEADER
