/*
 * Makes a text recognizer while a HeldConsole is alive and turns a failed model load into one line
 * for the user, and readersRecognizerProblem applies this to the factory the document readers use.
 */
#include "RecognizerModels.h"

#include "DisplayName.h"
#include "HeldConsole.h"

namespace orvid::cli {

std::optional<std::string> recognizerProblem(const std::function<std::shared_ptr<TextRecognizer>()>& make,
                                             std::shared_ptr<TextRecognizer>* made) {
    HeldConsole console;
    // A missing factory, or one that gives null, counts as no failure, because only a made
    // recognizer can report one.
    std::shared_ptr<TextRecognizer> recognizer = make ? make() : nullptr;
    const auto failure = recognizer ? recognizer->modelLoadFailure() : std::nullopt;
    console.passOn(failure ? "text recognizer: " + failure->describe() : std::string());
    if (made) *made = std::move(recognizer);
    if (!failure) return std::nullopt;
    return "the text recognizer cannot load its models \"" + failure->models + "\" from " +
           (failure->folder.empty() ? std::string("Tesseract's data folder") : displayName(failure->folder)) +
           ": " + failure->reason;
}

std::optional<std::string> readersRecognizerProblem() { return recognizerProblem(textRecognizerFactory()); }

}  // namespace orvid::cli
