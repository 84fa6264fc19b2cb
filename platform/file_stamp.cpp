/*
 * Turns one stat of a path, links followed, into a stamp whose times are single nanosecond counts,
 * so stamps compare as integers.
 */
#include "platform/file_stamp.h"

#include <sys/stat.h>

namespace {

std::int64_t nanoseconds(const timespec& t)
{
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

FileStamp StampFile(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return {};
    return {true, info.st_size, nanoseconds(info.st_mtim), nanoseconds(info.st_ctim), info.st_dev, info.st_ino};
}
