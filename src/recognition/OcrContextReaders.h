#pragma once
// The reader classes the OCR context installs (OcrContext::makeReader), one include each.
#include "readers/bill/SOrvBillOcrizer.h"
#include "readers/civ/SOrvCIIdCardBackOcrizer.h"
#include "readers/civ/SOrvCIIdCardFrontOcrizer.h"
#include "mrz/SOrvMRZReader.h"
#include "readers/mar/SOrvMarIdCardBackOcrizer.h"
#include "readers/mar/SOrvMarIdCardFrontOcrizer.h"
#include "readers/mar/SOrvMarSejourCardBackOcrizer.h"
#include "readers/mar/SOrvMarSejourCardFrontOcrizer.h"
#include "readers/free/freeDocOcrizer.h"
