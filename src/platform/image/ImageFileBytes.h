#pragma once
// What the picture decoders share: a picture file read whole, and the checks its header must pass
// before any decoder allocates for it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/image/ImageHeader.h"

namespace orvid {

// What a decoder that fails, or reads another size than the header's, says of the picture.
inline constexpr const char* kPictureDamaged = "it is damaged";

// The file's bytes, when it is a file of a size worth reading; otherwise nothing, and why in
// `problem` ("no such file", "it is a folder", ...).
std::optional<std::vector<std::uint8_t>> readPictureFileBytes(const std::string& path, std::string& problem);

// Why a picture of this header (from `count` bytes) is not decoded; empty when it may be.
std::string pictureHeaderProblem(const ImageHeader& header, std::size_t count);

}  // namespace orvid
