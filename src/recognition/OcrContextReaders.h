#pragma once
// The reader classes the OCR context installs, one include each. A reader still missing from the
// build is served by its stand-in in standins/; when the real reader arrives, delete the stand-in
// and point its line here at the real header.
#include "readers/bill/SOrvBillOcrizer.h"
#include "readers/civ/SOrvCIIdCardBackOcrizer.h"
#include "readers/civ/SOrvCIIdCardFrontOcrizer.h"
#include "mrz/SOrvMRZReader.h"
#include "readers/mar/SOrvMarIdCardBackOcrizer.h"
#include "readers/mar/SOrvMarIdCardFrontOcrizer.h"
#include "readers/mar/SOrvMarSejourCardBackOcrizer.h"
#include "readers/mar/SOrvMarSejourCardFrontOcrizer.h"
#include "readers/free/freeDocOcrizer.h"
