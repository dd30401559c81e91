// The frame checks a user's reading runs. `orvid read` and the document screen take the checks the
// stored configuration names for the document's service; the sets store the answer of the local
// sandbox service (data/sandbox/parameters.json), as `orvid configure` against it does, and read
// each sample with the checks of the configured service that reads its sides.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/ParametersAnswer.h"
#include "core/orvIdParams.h"
#include "recognition/OcrContext.h"

namespace orvid::blackbox {

// Stores the sandbox's parameters answer in the parameter store of this process
// (ORVID_DOCUMENTS_DIR): "" once stored, else why it was not.
inline std::string storeSandboxConfiguration(const std::filesystem::path& sourceDirectory) {
    const auto file = sourceDirectory / "data" / "sandbox" / "parameters.json";
    std::ifstream in(file);
    const nlohmann::json answer = nlohmann::json::parse(in, nullptr, false);
    if (!answer.is_object() || !answer.contains("response_data"))
        return "no parameters answer in " + file.string();
    std::string problem;
    const auto parameters = ParametersAnswer::read(answer["response_data"], problem);
    if (!parameters) return file.string() + ": " + problem;
    if (!parameters->store()) return "the parameters of " + file.string() + " could not be stored";
    return "";
}

// The checks the stored configuration runs for a document type: those of its own service or, for
// a side read alone ("01mar") or a country the configuration does not name ("03deu"), those of a
// configured service that reads the same sides, of the same country when there is one ("0102mar",
// "03mar"). Nothing when no configured service reads those sides.
inline std::optional<std::vector<std::string>> configuredChecks(const std::string& documentType) {
    const auto sides = OcrContext::sidesOf(documentType);
    const auto country = OcrContext::countryOf(documentType);
    std::optional<std::string> chosen;
    int chosenFit = -1;  // 2: the type itself, 1: the same country, 0: another country
    for (const auto& service : orvIdParams::shared().getActiveServices("01")) {
        const auto served = OcrContext::sidesOf(service);
        const bool readsTheSides = std::all_of(sides.begin(), sides.end(), [&](const std::string& side) {
            return std::find(served.begin(), served.end(), side) != served.end();
        });
        const int fit = service == documentType ? 2 : OcrContext::countryOf(service) == country ? 1 : 0;
        if (readsTheSides && fit > chosenFit) {
            chosen = service;
            chosenFit = fit;
        }
    }
    if (!chosen) return std::nullopt;
    return orvIdParams::shared().getActiveChecks("01", *chosen);
}

}  // namespace orvid::blackbox
