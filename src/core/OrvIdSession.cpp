/*
 * Creates the one session on the first call to shared() and never destroys it. resetForTesting
 * restores the constructor's values in both fields.
 */
#include "core/OrvIdSession.h"

namespace orvid {

OrvIdSession::OrvIdSession() : SelectedDcouments(""), appLanguage("eng") {}

OrvIdSession& OrvIdSession::shared() {
    // Never deleted, so the session is still usable while other static objects are being
    // destroyed.
    static OrvIdSession* session = new OrvIdSession();
    return *session;
}

void OrvIdSession::resetForTesting() {
    shared().SelectedDcouments.set("");
    shared().appLanguage.set("eng");
}

}  // namespace orvid
