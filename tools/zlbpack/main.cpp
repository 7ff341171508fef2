// zlbpack: writes .zlb archives and builds the program folder's data (build time only).
//   zlbpack pack [--plain-registry] [--store] [--text] OUT.zlb FILE...
//   zlbpack text IN OUT
//   zlbpack build-data --source DIR --assets DIR --out DIR --stamp FILE [--depfile FILE]
//   zlbpack list ARCHIVE                 one member a line: size, "stored" or "deflated", name
//   zlbpack extract ARCHIVE MEMBER OUT   the member's bytes into OUT ("-": standard output)
// list and extract read through the program's own reader, so they see an archive as it does.
#include "DataBuild.h"
#include "TextConvert.h"
#include "ZlbWriter.h"
#include "common/Cp1250.h"
#include "resources/ZLIBArchive.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Usage() {
    std::cerr << "usage:\n"
                 "  zlbpack pack [--plain-registry] [--store] [--text] OUT.zlb FILE...\n"
                 "  zlbpack text IN OUT\n"
                 "  zlbpack build-data --source DIR --assets DIR --out DIR --stamp FILE [--depfile FILE]\n"
                 "  zlbpack list ARCHIVE\n"
                 "  zlbpack extract ARCHIVE MEMBER OUT\n";
    return 2;
}

// Options may stand anywhere among the arguments. What is left is the output archive first, then
// the member files in the order they will have in the archive. An argument that is no known option
// counts as a file name.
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
        // Only the last part of the path becomes the name, and the member's folder part stays
        // empty: art/en/a.bmp is stored as a.bmp. Unlike in BuildData, the letter case is kept.
        m.Name = fs::path(rest[i]).filename().string();
        m.Data = ReadFile(rest[i]);
        if (text && fs::path(rest[i]).extension() == ".txt")
            m.Data = Utf8ToCp1250(m.Data, rest[i]);
        m.Mode = store ? zlbwrite::Storage::Stored : zlbwrite::Storage::Auto;
        members.push_back(std::move(m));
    }
    // An archive whose bytes would come out the same is left untouched, so its file time does not
    // move. With no member files given, this writes an archive of zero members.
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
    // Arguments are read as pairs of key and value, so i moves by two. The first unknown key stops
    // the command before anything is built.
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
    // The assets folder may be left out: an empty path is no directory, and BuildData then
    // collects nothing from it.
    if (source.empty() || out.empty() || stamp.empty())
        return Usage();
    const DataBuildResult result = BuildData(source, assets, out);
    if (!depfile.empty()) {
        // The rule's target is the stamp just as it was given, since the build tool matches it by
        // name. The inputs are made absolute, and they include folders, so that adding or removing
        // a file also makes the stamp out of date.
        std::string text = DepfileEscape(stamp) + ":";
        for (const fs::path& p : result.Inputs)
            text += " \\\n  " + DepfileEscape(fs::absolute(p).generic_string());
        text += "\n";
        WriteIfChanged(depfile, text);
    }
    // Written last and on every successful run, even with 0 files changed. The outputs keep their
    // old times when their bytes are the same, so the stamp is what shows the build tool that the
    // step is up to date. If BuildData throws, the stamp is not touched and the step stays due.
    std::ofstream(stamp, std::ios::trunc) << result.Written << " files written\n";
    return 0;
}

// Member names are cp1250 bytes in the archive and UTF-8 on the terminal.
std::string ShownName(const TZLBEntry& entry) {
    return cp1250::Decode(entry.EntryPath + entry.EntryName).toStdString();
}

int List(const std::string& archivePath) {
    TZLBArchive archive;
    archive.OpenFile(QString::fromStdString(archivePath));
    for (int i = 0; i < archive.Count(); ++i) {
        const TZLBEntry entry = archive.GetEntry(i);
        std::cout << entry.UnpackedSize << '\t' << (entry.Stored ? "stored" : "deflated") << '\t'
                  << ShownName(entry) << '\n';
    }
    return 0;
}

int Extract(const std::string& archivePath, const std::string& member, const std::string& out) {
    TZLBArchive archive;
    archive.OpenFile(QString::fromStdString(archivePath));
    // A developer's tool checks what the program takes on trust.
    archive.CheckCRC = true;
    cp1250::TEncodeReport report;
    const std::string name = cp1250::Encode(QString::fromStdString(member), &report);
    // A name with a character that cp1250 lacks cannot match any member, so it is reported as not
    // found instead of being looked up in an altered form.
    if (!report.Exact())
        throw EZLBError("File not found in archive");
    // The member is unpacked before the output is opened, so a failure here leaves an existing
    // output file as it was.
    const std::string bytes = archive.Extract(name);
    if (out == "-") {
        std::cout.write(bytes.data(), std::streamsize(bytes.size()));
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes what is still buffered, so the test below also catches a write that fails
    // only at that point, such as on a full disk.
    file.close();
    if (!file) {
        std::cerr << "cannot write " << out << "\n";
        return 1;
    }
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
        if (mode == "list" && args.size() == 1)
            return List(args[0]);
        if (mode == "extract" && args.size() == 3)
            return Extract(args[0], args[1], args[2]);
    } catch (const EZLBError& e) {
        // This handler stands before the general one so that the message comes from Report() and
        // not from what().
        std::cerr << e.Report().toStdString() << "\n"; // names the member and the archive
        return 1;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    // Reached for an unknown mode, and for text, list or extract with the wrong number of
    // arguments. The exit status is then 2, while a failure during the work gives 1.
    return Usage();
}
