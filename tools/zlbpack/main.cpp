// zlbpack: writes .zlb archives and builds the program folder's data (build time only).
//   zlbpack pack [--plain-registry] [--store] [--text] OUT.zlb FILE...
//   zlbpack text IN OUT
//   zlbpack build-data --source DIR --assets DIR --out DIR --stamp FILE [--depfile FILE]
#include "DataBuild.h"
#include "TextConvert.h"
#include "ZlbWriter.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Usage() {
    std::cerr << "usage:\n"
                 "  zlbpack pack [--plain-registry] [--store] [--text] OUT.zlb FILE...\n"
                 "  zlbpack text IN OUT\n"
                 "  zlbpack build-data --source DIR --assets DIR --out DIR --stamp FILE [--depfile FILE]\n";
    return 2;
}

int Pack(const std::vector<std::string>& args) {
    zlbwrite::Options options;
    bool store = false;
    bool text = false;
    std::vector<std::string> rest;
    for (const std::string& a : args) {
        if (a == "--plain-registry")
            options.PackRegistry = false;
        else if (a == "--store")
            store = true;
        else if (a == "--text")
            text = true;
        else
            rest.push_back(a);
    }
    if (rest.empty())
        return Usage();
    std::vector<zlbwrite::Member> members;
    for (size_t i = 1; i < rest.size(); ++i) {
        zlbwrite::Member m;
        m.Name = fs::path(rest[i]).filename().string();
        m.Data = ReadFile(rest[i]);
        if (text && fs::path(rest[i]).extension() == ".txt")
            m.Data = Utf8ToCp1250(m.Data, rest[i]);
        m.Mode = store ? zlbwrite::Storage::Stored : zlbwrite::Storage::Auto;
        members.push_back(std::move(m));
    }
    WriteIfChanged(rest[0], zlbwrite::WriteArchive(members, options));
    return 0;
}

std::string DepfileEscape(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#')
            out += '\\';
        else if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

int BuildDataCommand(const std::vector<std::string>& args) {
    std::string source, assets, out, stamp, depfile;
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        const std::string& key = args[i];
        const std::string& value = args[i + 1];
        if (key == "--source")
            source = value;
        else if (key == "--assets")
            assets = value;
        else if (key == "--out")
            out = value;
        else if (key == "--stamp")
            stamp = value;
        else if (key == "--depfile")
            depfile = value;
        else
            return Usage();
    }
    if (source.empty() || out.empty() || stamp.empty())
        return Usage();
    const DataBuildResult result = BuildData(source, assets, out);
    if (!depfile.empty()) {
        std::string text = DepfileEscape(stamp) + ":";
        for (const fs::path& p : result.Inputs)
            text += " \\\n  " + DepfileEscape(fs::absolute(p).generic_string());
        text += "\n";
        WriteIfChanged(depfile, text);
    }
    std::ofstream(stamp, std::ios::trunc) << result.Written << " files written\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    const std::string mode = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (mode == "pack")
            return Pack(args);
        if (mode == "text" && args.size() == 2) {
            WriteIfChanged(args[1], Utf8ToCp1250(ReadFile(args[0]), args[0]));
            return 0;
        }
        if (mode == "build-data")
            return BuildDataCommand(args);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return Usage();
}
