/*
 * Takes a picture from an open temporary file to its final name. The constructor opens the file,
 * the caller draws into stream(), and commit closes it, compares its first and last bytes with the
 * format's marks and only then renames it. A failed close or comparison discards the file before
 * PictureError is thrown.
 */
#include "picture_file.h"

#include <string_view>

#include "platform.h"

namespace plot {

namespace {

// Whether the file's bytes start and end as a whole picture of the format does.
bool whole(const platform::ReplacingFile& file, Format format)
{
    std::string_view head, tail;
    switch (format) {
    // The length is given because the tail begins with null bytes: built from the bare literal,
    // the view would be empty.
    case Format::png: head = "\x89PNG\r\n\x1a\n"; tail = std::string_view("\0\0\0\0IEND\xae\x42\x60\x82", 12); break;
    case Format::svg: head = "<?xml"; tail = "</svg>\n"; break;
    case Format::pdf: head = "%PDF-"; tail = "%%EOF\n"; break;
    }
    const std::int64_t size = file.size();
    // Keeps the tail's offset from going negative and the two marks from overlapping.
    if (size < static_cast<std::int64_t>(head.size() + tail.size())) return false;
    char buf[16];
    return file.read(buf, head.size(), 0) && head == std::string_view(buf, head.size()) &&
           file.read(buf, tail.size(), size - static_cast<std::int64_t>(tail.size())) &&
           tail == std::string_view(buf, tail.size());
}

std::string not_written(const std::string& target) { return "не удалось записать картинку " + target; }

}  // namespace

PictureFile::PictureFile(const std::string& target, Format format) : target_(target), format_(format), file_(target)
{
    if (file_.error() != 0) throw PictureError(platform::with_user_reason(not_written(target), file_.error()));
}

void PictureFile::commit()
{
    // Closing comes first so that buffered bytes are in the file when whole reads it.
    if (!file_.close()) {
        file_.discard();
        throw PictureError(platform::with_user_reason(not_written(target_), file_.error()));
    }
    if (!whole(file_, format_)) {
        file_.discard();
        throw PictureError(platform::with_reason(
            not_written(target_), "PLplot записал её не целиком (не хватило памяти на рисунок такого размера?)"));
    }
    if (!file_.commit()) throw PictureError(platform::with_user_reason(not_written(target_), file_.error()));
}

}  // namespace plot
