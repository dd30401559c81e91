#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "orvid/OrvIdDocAnalysisResult.h"

namespace orvid {

// The host's receiver of the document result; called once per document, on the main queue.
class OrvDocumentsAnalyzerResultReadyDelegate {
public:
    virtual ~OrvDocumentsAnalyzerResultReadyDelegate() = default;
    virtual void didDocumentAnalysisEnd(std::shared_ptr<OrvIdDocAnalysisResult> with) = 0;
    // Called once per document with the complete result, before its extracted data is uploaded,
    // on the screen's capture thread (not the main queue, which it must not wait for: the main
    // queue may be waiting for the screen meanwhile). A host that must keep the result before any
    // of it leaves (its images written) does it here; false keeps the upload back, and the result
    // is then delivered through didDocumentAnalysisEnd as usual, not uploaded.
    virtual bool shouldUploadDocumentAnalysis(const std::shared_ptr<OrvIdDocAnalysisResult>& /*with*/) {
        return true;
    }
};

// The document capture screen as the builder and the host see it. The screen itself (camera,
// reading, overlays) derives from it; the builder obtains its one instance from the installed
// OrvIdScreenFactory.
class OrvIdDocAnalysisVC {
public:
    virtual ~OrvIdDocAnalysisVC() = default;
    OrvIdDocAnalysisVC(const OrvIdDocAnalysisVC&) = delete;
    OrvIdDocAnalysisVC& operator=(const OrvIdDocAnalysisVC&) = delete;

    // Prepares the screen for a new scan of the document type, in the language, for the
    // session identifier. Called by the builder each time it hands the screen out.
    virtual void setParams(const std::string& docType, const std::string& lang, const std::string& guide) = 0;

    // Shows the screen in a window of its own, and takes it off (the host's main thread, with
    // the screens' event loop running). A screen that cannot be shown does nothing.
    virtual void presentScreen() {}
    virtual void dismissScreen() {}

    // The host's receiver, held weakly; the host sets it before presenting the screen.
    std::shared_ptr<OrvDocumentsAnalyzerResultReadyDelegate> delegate() const {
        std::lock_guard lock(delegateMutex_);
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<OrvDocumentsAnalyzerResultReadyDelegate> receiver) {
        std::lock_guard lock(delegateMutex_);
        delegate_ = std::move(receiver);
    }

protected:
    OrvIdDocAnalysisVC() = default;

private:
    mutable std::mutex delegateMutex_;
    std::weak_ptr<OrvDocumentsAnalyzerResultReadyDelegate> delegate_;
};

}  // namespace orvid
