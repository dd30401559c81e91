#pragma once

namespace orvid::CGFloat {

// A uniformly random 32-bit number over its largest value: from 0 to 1, both ends included.
double random();

}  // namespace orvid::CGFloat
