// The executable's resources: dialog templates, bitmaps and pointers, found
// by type and id. Bitmap and pointer files are decoded into images here;
// a resource that cannot be decoded gives one line on standard error and an
// empty image.
#include "resources.h"

#include <QImage>

#include <cstdio>
#include <string>
#include <vector>

#include "formats.h"

namespace pm {
namespace {

std::vector<RESOURCE>& resourceTable() {
    // Holds copies of the entries; the pointers that findResource and resourcesOfType give lead
    // into it and hold only until more are added.
    static std::vector<RESOURCE> table;
    return table;
}

QImage toQImage(const PmImage& image) {
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    for (int row = 0; row < image.height; ++row) {
        // Each row's start is asked of the image, while the source rows follow one another without
        // gaps: at width 4, row 2, column 1 is element 9.
        auto* line = reinterpret_cast<uint32_t*>(out.scanLine(row));
        for (int col = 0; col < image.width; ++col)
            line[col] = image.argb[size_t(row) * size_t(image.width) + size_t(col)];
    }
    return out;
}

using Decoder = bool (*)(const uint8_t*, size_t, PmImage&, std::string&);

bool decode(Decoder decoder, const uint8_t* data, size_t size, QImage& image, std::string& error) {
    PmImage decoded;
    if (!decoder(data, size, decoded, error))
        return false;
    // toQImage relies on this count; with fewer pixels it would read past the end of the vector.
    if (decoded.argb.size() != size_t(decoded.width) * size_t(decoded.height)) {
        error = "decoded image has the wrong number of pixels";
        return false;
    }
    image = toQImage(decoded);
    return true;
}

bool loadImage(HMODULE module, ULONG type, ULONG id, const char* kind, Decoder decoder,
               QImage& image) {
    // Emptied first, so the caller never keeps an earlier picture after a failure.
    image = QImage();
    const RESOURCE* res = findResource(module, type, id);
    std::string error;
    if (!res || !res->data)
        error = "no such resource";
    else if (decode(decoder, static_cast<const uint8_t*>(res->data), res->size, image, error))
        return true;
    std::fprintf(stderr, "pm: %s %lu: %s\n", kind, static_cast<unsigned long>(id), error.c_str());
    image = QImage();
    return false;
}

} // namespace

const RESOURCE* findResource(HMODULE module, ULONG type, ULONG id) {
    // Only the executable's own resources are known; any other module finds nothing.
    if (module != NULLHANDLE)
        return nullptr;
    const auto& all = resourceTable();
    // Searched from the newest entry back, so that of two with the same type and id the later one
    // is found.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->type == type && it->id == id)
            return &*it;
    }
    return nullptr;
}

std::vector<const RESOURCE*> resourcesOfType(ULONG type) {
    std::vector<const RESOURCE*> found;
    // Unlike findResource, this gives every entry of the type, including those a later one with
    // the same id replaces.
    for (const RESOURCE& res : resourceTable())
        if (res.type == type)
            found.push_back(&res);
    return found;
}

bool loadBitmap(HMODULE module, ULONG id, QImage& image) {
    return loadImage(module, RT_BITMAP, id, "bitmap", decodeBitmapFile, image);
}

bool loadPointer(HMODULE module, ULONG id, QImage& image) {
    return loadImage(module, RT_POINTER, id, "pointer", decodePointerFile, image);
}

} // namespace pm

void PmAddResources(const RESOURCE* table, ULONG count) {
    if (!table)
        return;
    auto& all = pm::resourceTable();
    // The entries are copied but the data they point to is not, so those bytes must outlive the
    // table's use.
    all.insert(all.end(), table, table + count);
}
