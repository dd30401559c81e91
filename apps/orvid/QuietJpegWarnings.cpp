// libjpeg's warnings ("Corrupt JPEG data: 3 extraneous bytes before marker 0xd9") kept off
// standard error. OpenCV decodes JPEG with libjpeg's standard error manager, whose message output
// writes to standard error itself, past OpenCV's log level. The program's own jpeg_std_error
// stands in for libjpeg's (the dynamic linker binds OpenCV's calls to the program's definition
// first): it sets the manager up as libjpeg does, then gives it an output that keeps quiet. A
// picture libjpeg cannot decode still fails, and the command says so in its own line; nothing
// is redirected, so other threads' output is untouched.
#include <dlfcn.h>

#include <cstdio>

#include <jpeglib.h>

namespace {

void keepQuiet(j_common_ptr) {}

using StandardErrorManager = jpeg_error_mgr* (*)(jpeg_error_mgr*);

StandardErrorManager libjpegsOwn() {
    static const auto own = reinterpret_cast<StandardErrorManager>(dlsym(RTLD_NEXT, "jpeg_std_error"));
    return own;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) jpeg_error_mgr* jpeg_std_error(jpeg_error_mgr* manager) {
    const StandardErrorManager own = libjpegsOwn();
    if (!own) return manager;  // never: libjpeg is loaded with OpenCV
    own(manager);
    manager->output_message = keepQuiet;
    return manager;
}
