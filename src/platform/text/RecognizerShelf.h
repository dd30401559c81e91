#pragma once
#include <functional>
#include <memory>
#include <mutex>

#include "platform/text/TextRecognizer.h"

namespace orvid {

// Loaded recognizers kept for the next user. Every document side's reader makes a recognizer
// wrapper of its own, and loading the models of a recognizer and its pool takes about half a
// second: a recognizer let go is put on the shelf, with its focus and anchors back to a new one's,
// and the next one asked for with the same key is taken from there. One is kept at most: the one
// let go last.
class RecognizerShelf {
public:
    using Maker = std::function<std::shared_ptr<TextRecognizer>()>;

    // The process-wide shelf of the default recognizer. Never freed: recognizers let go at exit
    // still find it.
    static RecognizerShelf& shared();

    // A recognizer for the key: the one on the shelf when it was made for the same key, otherwise
    // a new one from make (nothing when make gives nothing). It goes back on the shelf when its
    // last holder lets it go.
    std::shared_ptr<TextRecognizer> take(int key, const Maker& make);

private:
    void putBack(int key, std::shared_ptr<TextRecognizer> recognizer);

    std::mutex mutex_;
    int key_ = 0;
    std::shared_ptr<TextRecognizer> idle_;
};

}  // namespace orvid
