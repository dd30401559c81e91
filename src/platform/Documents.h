#pragma once
#include <string>

namespace orvid::platform {

// The application's Documents directory: $ORVID_DOCUMENTS_DIR when set, else
// $XDG_DATA_HOME/orvid when that is an absolute path, else ~/.local/share/orvid. Created when
// missing; empty when it cannot be.
std::string documentsDirectory();

}  // namespace orvid::platform
