/* loader.h - the framework loader seam. Paths under
 * "/System/Library/Frameworks/" are served from macsim's simulated images
 * (CoreGraphics, CoreDisplay), present or absent as the world says; every
 * other path goes to the real dlopen/dlsym/dlclose. Each successful open is
 * one handle the caller gives back with macsim_framework_close. */
#ifndef MACSIM_LOADER_H
#define MACSIM_LOADER_H

#ifdef __cplusplus
extern "C" {
#endif

#define MACSIM_CORE_GRAPHICS_IMAGE "/System/Library/Frameworks/CoreGraphics.framework/CoreGraphics"
#define MACSIM_CORE_DISPLAY_IMAGE "/System/Library/Frameworks/CoreDisplay.framework/CoreDisplay"

void* macsim_framework_open(const char* path, int mode);
void* macsim_framework_symbol(void* handle, const char* name);
/* 0 on success, non-zero for a handle that is not open. */
int macsim_framework_close(void* handle);

#ifdef __cplusplus
}
#endif

#endif /* MACSIM_LOADER_H */
