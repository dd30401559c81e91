// Tesseract's table of universal ambiguities left out of orvid-ocr. Each model Tesseract loads
// (eng, fra and the zone model here) builds that table of character confusions anew, in a sorted
// list: a fifth to a quarter of the program's time, for one picture read. The LSTM models read
// without it: orvid ocr reads the project's test pictures (cards, bills, zones) to the same
// output with the table left empty.
// The program's own definition of the loader stands in for Tesseract's (the dynamic linker binds
// Tesseract's call to the program's definition first) and does nothing. Only orvid-ocr holds it:
// the library's other programs load their models once and read many frames.

// tesseract::UnicharAmbigs::LoadUniversal(const UNICHARSET&, UNICHARSET*), whose header is not
// installed: the object, then the two sets, as the member function receives them.
extern "C" __attribute__((visibility("default"))) void leaveUniversalAmbiguitiesOut(
    void*, const void*, void*) __asm__("_ZN9tesseract13UnicharAmbigs13LoadUniversalERKNS_10UNICHARSETEPS1_");

extern "C" void leaveUniversalAmbiguitiesOut(void*, const void*, void*) {}
