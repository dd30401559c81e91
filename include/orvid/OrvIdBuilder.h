#pragma once
#include <memory>
#include <string>

#include "orvid/OrvIdBuilderDelegate.h"
#include "orvid/OrvIdDocAnalysisVC.h"
#include "orvid/OrvIdFaceRecVC.h"
#include "orvid/orvIdFacePhoto.h"

namespace orvid {

// The host's way to the two capture screens. It holds one screen of each kind for the process
// and hands the same instance out each time, prepared for the new session, once the request
// passes its checks. A refused request returns nullptr and tells the delegate why:
//   903 the service is not configured, 402 the language is not configured,
//   201 (selfie) no document photo list was given, 403 the configuration has not been loaded.
// Requests run entirely on the caller's thread.
class OrvIdBuilder {
public:
    // Created at first use. Its screens come from the installed OrvIdScreenFactory, when the
    // builder is created or at the first request after a factory is installed.
    static OrvIdBuilder& shared();

    // Read and written directly by the host; the builder uses what they hold at each request.
    std::weak_ptr<OrvIdBuilderDelegate> delegate;
    std::shared_ptr<OrvIdDocAnalysisVC> orvIdDA;
    std::shared_ptr<OrvIdFaceRecVC> orvIdFR;

    // The document screen set up for the type code, language and session identifier.
    std::shared_ptr<OrvIdDocAnalysisVC> getDocAnalysisInstance(const std::string& with,
                                                               const std::string& lang,
                                                               const std::string& guide);
    // The selfie screen set up with the document photos, language and session identifier.
    std::shared_ptr<OrvIdFaceRecVC> getFaceRecInstance(const FacePhotoMap& with, const std::string& lang,
                                                       const std::string& guide);

private:
    friend class OrvIdBuilderReset;

    OrvIdBuilder();
    void makeScreensOnce();
    void refuse(int code) const;

    bool screensMade_ = false;
};

}  // namespace orvid
