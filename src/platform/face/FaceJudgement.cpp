/*
 * Strict threshold tests: a value exactly at a threshold judges false.
 */
#include "platform/face/FaceJudgement.h"

namespace orvid {

bool eyeLooksClosed(double eyeAspectRatio) { return eyeAspectRatio < closedEyeAspectRatio; }

bool looksSmiling(double smileScore) { return smileScore > smilingScore; }

}  // namespace orvid
