// Turns the data sources (and generated assets) into the program folder: archives packed from
// their folders, every other file copied, ".txt" files converted to cp1250 on the way.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct DataBuildResult {
    std::vector<std::filesystem::path> Inputs; // files and folders read (for a depfile)
    int Written = 0;                           // outputs whose content changed
};

// `source` is data/, `assets` the generated members (may be missing), `out` the program folder.
// Outputs are rewritten only when their bytes change. Throws std::runtime_error naming the file.
DataBuildResult BuildData(const std::filesystem::path& source, const std::filesystem::path& assets,
                          const std::filesystem::path& out);

// Writes `bytes` unless the file already holds exactly them; true when written.
bool WriteIfChanged(const std::filesystem::path& file, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& file);
