#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/text/TextRecognizer.h"

namespace orvid::cli {

// Makes a recognizer and says, in one line, why it cannot read when its models could not be
// loaded ("the text recognizer cannot load its models "eng+fra" from '/x': no such folder");
// nothing when it can. The library's own line about it is not passed on, its other lines are.
std::optional<std::string> recognizerProblem(const std::function<std::shared_ptr<TextRecognizer>()>& make,
                                             std::shared_ptr<TextRecognizer>* made = nullptr);

// The same for the recognizer the document readers take, which is kept loaded for them.
std::optional<std::string> readersRecognizerProblem();

}  // namespace orvid::cli
