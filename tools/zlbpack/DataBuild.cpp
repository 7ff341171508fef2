// The data build: archives from data/archives/<path>/ (+ assets/<path>/) -> <out>/<path>.zlb,
// every other data file copied to the same place under <out>, but for data/keyboards/ (the
// keyboards' geometry, which the asset generator draws from: the program reads its pictures).
#include "DataBuild.h"

#include "TextConvert.h"
#include "ZlbWriter.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

bool IsHidden(const fs::path& p) {
    return p.filename().string().rfind('.', 0) == 0;
}

// Folders of data/ that are not copied: the archives' sources and the asset generator's.
bool IsSourceFolder(const fs::path& rel) {
    return rel == "archives" || rel == "keyboards";
}

bool IsText(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".txt" || ext == ".scn" || ext == ".xml";
}

std::string Folded(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Source bytes as they go into the program: text converted, everything else as it is.
std::string Prepared(const fs::path& file) {
    const std::string bytes = ReadFile(file);
    return IsText(file) ? Utf8ToCp1250(bytes, file.string()) : bytes;
}

struct ArchiveSource {
    std::vector<fs::path> Files; // member files from both trees
};

// The folders of an archive's members in another interface language: data/archives/interface/en/
// holds the English members of interface.zlb, stored with the folder part "en/".
bool IsLanguageFolder(const fs::path& folder) {
    return folder.filename() == "en";
}

// The folder part a member file is stored with: its language folder, or none.
std::string MemberPath(const fs::path& file) {
    const fs::path folder = file.parent_path();
    return IsLanguageFolder(folder) ? folder.filename().string() + "/" : std::string();
}

// Collects, per archive path relative to `root`, the regular files directly inside each folder.
void CollectArchives(const fs::path& root, std::map<std::string, ArchiveSource>& archives,
                     std::vector<fs::path>& inputs) {
    if (!fs::is_directory(root))
        return;
    inputs.push_back(root);
    std::vector<fs::path> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (IsHidden(it->path())) {
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    for (const fs::path& p : entries) {
        inputs.push_back(p);
        if (!fs::is_regular_file(p))
            continue;
        fs::path folder = p.parent_path().lexically_relative(root);
        if (IsLanguageFolder(folder) && folder.has_parent_path())
            folder = folder.parent_path(); // a language's members belong to the archive above
        if (folder == "." || folder.empty())
            continue; // loose files at the top belong to no archive (the assets stamp lives there)
        archives[folder.generic_string()].Files.push_back(p);
    }
}

} // namespace

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error(file.string() + ": cannot read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WriteIfChanged(const fs::path& file, const std::string& bytes) {
    std::error_code ec;
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == bytes.size() && ReadFile(file) == bytes)
        return false;
    fs::create_directories(file.parent_path());
    const fs::path temp = file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out.flush())
            throw std::runtime_error(file.string() + ": cannot write");
    }
    fs::rename(temp, file);
    return true;
}

namespace {

// Members kept as they are rather than deflated: the start page's background is read at every
// start, before the first paint, and inflating its 1.4 MB took longer than everything else the
// start reads from the archives together (reading it whole takes a tenth of that). The
// 2x version, read only on a high-density screen, stays deflated.
bool StoredMember(const std::string& archive, const std::string& member) {
    return archive == "interface" && member == "main_bcg.bmp";
}

} // namespace

DataBuildResult BuildData(const fs::path& source, const fs::path& assets, const fs::path& out) {
    DataBuildResult result;

    std::map<std::string, ArchiveSource> archives;
    CollectArchives(source / "archives", archives, result.Inputs);
    CollectArchives(assets, archives, result.Inputs);
    for (auto& [name, src] : archives) {
        std::sort(src.Files.begin(), src.Files.end(), [](const fs::path& a, const fs::path& b) {
            return std::make_pair(MemberPath(a), a.filename()) < std::make_pair(MemberPath(b), b.filename());
        });
        std::vector<zlbwrite::Member> members;
        std::map<std::string, fs::path> seen;
        for (const fs::path& file : src.Files) {
            // Members are lower-case names, whatever case the generated files came in.
            const std::string member = Folded(file.filename().string());
            const std::string path = MemberPath(file);
            const auto [it, fresh] = seen.emplace(path + member, file);
            if (!fresh)
                throw std::runtime_error(file.string() + ": member \"" + path + member + "\" of " + name +
                                         ".zlb also comes from " + it->second.string());
            zlbwrite::Member m;
            m.Name = member;
            m.Path = path;
            m.Data = Prepared(file);
            if (StoredMember(name, member))
                m.Mode = zlbwrite::Storage::Stored;
            members.push_back(std::move(m));
        }
        if (WriteIfChanged(out / (name + ".zlb"), zlbwrite::WriteArchive(members)))
            ++result.Written;
    }

    // Everything else under data/ is copied to the same place.
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(source); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path rel = it->path().lexically_relative(source);
        if (IsHidden(it->path()) || (it->is_directory() && IsSourceFolder(rel))) {
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory()) {
            result.Inputs.push_back(it->path());
            continue;
        }
        const std::string fileName = it->path().filename().string();
        if (fileName == "CMakeLists.txt" || it->path().extension() == ".cmake")
            continue;
        if (it->is_regular_file())
            files.push_back(it->path());
    }
    result.Inputs.push_back(source);
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        result.Inputs.push_back(file);
        if (WriteIfChanged(out / file.lexically_relative(source), Prepared(file)))
            ++result.Written;
    }
    return result;
}
