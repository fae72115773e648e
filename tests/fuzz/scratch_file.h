/*
 * Writes a block of bytes to a named file in a temporary folder that carries the process id, so
 * that parallel processes do not share files, and gives back its path.
 */
#pragma once
// A file of the fuzz process's own, rewritten with each input.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

inline std::string ScratchFile(const char* name, const char* data, std::size_t size) {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("gryndle-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    std::string path = (folder / name).string();
    // The unnamed stream closes at the end of this statement, so the bytes are written out before
    // the path is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(data, static_cast<std::streamsize>(size));
    return path;
}
