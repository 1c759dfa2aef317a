// Whether a named output is the very file a stream reads.
#include "output/output_file.h"

#include <optional>

namespace nethist {

namespace fs = std::filesystem;

bool is_same_file(const fs::path& path, std::FILE* file) {
    const std::optional<platform::file_identity> named = platform::identity_of(path);
    return named && named == platform::identity_of(file);
}

} // namespace nethist
