// Replays the inputs kept from fuzzing a reader (seeds and every crash or hang once found) through
// the fuzz target's own entry point, which aborts when the reader breaks one of its rules.
#pragma once

#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>

using FuzzEntry = int (*)(const uint8_t* data, size_t size);

inline void ReplayFuzzCorpus(const QString& folder, FuzzEntry entry) {
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << "no kept inputs in " << folder.toStdString();
    for (const QFileInfo& f : files) {
        QFile input(f.absoluteFilePath());
        ASSERT_TRUE(input.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QByteArray bytes = input.readAll();
        SCOPED_TRACE(f.fileName().toStdString());
        EXPECT_EQ(entry(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), 0);
    }
}

// Compiles a fuzz target's source into a test under another entry-point name (set as a compile
// definition LLVMFuzzerTestOneInput=<name> on that source).
#define TYPORIA_FUZZ_ENTRY(name) extern "C" int name(const uint8_t* data, size_t size)
