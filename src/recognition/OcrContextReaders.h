#pragma once
// The reader classes the OCR context installs, one include each. A reader still missing from the
// build is served by its stand-in in standins/; when the real reader arrives, delete the stand-in
// and point its line here at the real header.
#include "recognition/standins/SOrvBillOcrizer.h"
#include "recognition/standins/SOrvCIIdCardBackOcrizer.h"
#include "recognition/standins/SOrvCIIdCardFrontOcrizer.h"
#include "recognition/standins/SOrvMRZReader.h"
#include "recognition/standins/SOrvMarIdCardBackOcrizer.h"
#include "recognition/standins/SOrvMarIdCardFrontOcrizer.h"
#include "recognition/standins/SOrvMarSejourCardBackOcrizer.h"
#include "recognition/standins/SOrvMarSejourCardFrontOcrizer.h"
#include "recognition/standins/freeDocOcrizer.h"
