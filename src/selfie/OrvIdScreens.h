#pragma once

namespace orvid {

// The screens' library: installs the factory through which OrvIdBuilder makes the document screen
// and the selfie screen. A host that shows the screens calls it once, before asking the builder
// for a screen; calling it again changes nothing.
struct OrvIdScreens {
    static void install();
};

}  // namespace orvid
