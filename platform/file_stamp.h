#pragma once
#include <cstdint>
#include <string>

// What the file system says of a path, compared whole to notice a change: a save in place
// changes the size or the modification time, a save by rename or a delete and write again the
// file's identity too.
struct FileStamp {
    bool exists = false;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// One stat of the path; a stamp with exists false when it names nothing.
FileStamp StampFile(const std::string& path);
