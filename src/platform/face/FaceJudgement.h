#pragma once

namespace orvid {

// Judgements of one face from its measures (FaceMeasures.h), with thresholds calibrated on real
// photographs and video frames (the figures are in tests/data/faces/README.md).

// An eye whose aspect ratio is below this is taken for closed when the frame is judged alone.
// Open eyes measured 0.18 and more (a smiling, low-resolution face behind glasses), closed ones
// 0.16 and less.
inline constexpr double closedEyeAspectRatio = 0.17;

// A mouth whose smile score is above this smiles. Neutral photographs measured up to 0.02 and
// people speaking on video up to 0.122 (a mouth widened and opened on a vowel), clear smiles from
// 0.137; a closed-lip half smile (0.01) and a smile with barely lifted corners (0.05) stay below.
inline constexpr double smilingScore = 0.125;

// False for a ratio that is not a number (an eye whose corners coincide).
bool eyeLooksClosed(double eyeAspectRatio);
bool looksSmiling(double smileScore);

}  // namespace orvid
