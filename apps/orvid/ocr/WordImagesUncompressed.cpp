// Tesseract keeps the image of each word it reads as PNG bytes, compressed at zlib's default level,
// and decodes them again to read it: compressing took a twentieth of orvid-ocr's time for one
// picture, and as much of orvid-commands' reading of a card. Both programs have them stored without
// compression (PNG stays lossless either way, so the readings are the same): the program's own
// pixWriteMemPng stands in for Leptonica's (the dynamic linker binds Tesseract's call to the
// program's definition first), sets no compression on the picture and hands it to Leptonica's.
// Neither program writes PNG through Leptonica otherwise. The library leaves Leptonica alone: a
// host may write its own pictures with it.
#include <dlfcn.h>
#include <leptonica/allheaders.h>

namespace {

using PngWriter = l_ok (*)(l_uint8**, size_t*, PIX*, l_float32);

PngWriter leptonicasOwn() {
    static const auto own = reinterpret_cast<PngWriter>(dlsym(RTLD_NEXT, "pixWriteMemPng"));
    return own;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) l_ok pixWriteMemPng(l_uint8** data, size_t* size, PIX* pix,
                                                                      l_float32 gamma) {
    const PngWriter own = leptonicasOwn();
    if (!own) return 1;  // never: Leptonica is loaded with Tesseract
    pixSetZlibCompression(pix, 0);
    return own(data, size, pix, gamma);
}
