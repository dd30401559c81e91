#include "platform/text/RecognizerShelf.h"

#include <utility>

namespace orvid {

RecognizerShelf& RecognizerShelf::shared() {
    static auto* shelf = new RecognizerShelf;
    return *shelf;
}

std::shared_ptr<TextRecognizer> RecognizerShelf::take(int key, const Maker& make) {
    std::shared_ptr<TextRecognizer> recognizer;
    {
        std::lock_guard lock(mutex_);
        if (idle_ && key_ == key) recognizer = std::exchange(idle_, nullptr);
    }
    if (!recognizer) recognizer = make();
    if (!recognizer) return nullptr;
    // The holders share a handle whose release puts the recognizer back rather than freeing it.
    TextRecognizer* held = recognizer.get();
    return std::shared_ptr<TextRecognizer>(
        held, [this, key, recognizer = std::move(recognizer)](TextRecognizer*) mutable {
            putBack(key, std::move(recognizer));
        });
}

void RecognizerShelf::putBack(int key, std::shared_ptr<TextRecognizer> recognizer) {
    recognizer->setFocus(RecognitionFocus::everything);
    recognizer->setAnchors({});
    std::shared_ptr<TextRecognizer> freed;  // freed outside the lock: that can take a while
    std::lock_guard lock(mutex_);
    freed = std::exchange(idle_, std::move(recognizer));
    key_ = key;
}

}  // namespace orvid
