/*
 * Turns one binary package header into an RpmPackage, or says why it cannot. parseRpmHeader first
 * checks that the blob is exactly two big-endian counts, 16 index bytes per tag and the data
 * bytes, then walks the index once and hands the entries it wants to a Reader over the data part.
 * Wrong counts or an entry outside the data fail the whole header, while a wanted entry of the
 * wrong type or without a terminator only leaves its field unset. A header needs a name and a
 * version to be accepted.
 */
#include "rpm_header.h"
#include "syslevel.h"

#include <algorithm>
#include <cstring>

namespace syslevel {
namespace {

// The tags read, and the types rpm stores them as.
enum Tag : std::uint32_t {
    kName = 1000,
    kVersion = 1001,
    kRelease = 1002,
    kEpoch = 1003,
    kSummary = 1004,
    kInstallTime = 1008,
    kArch = 1022,
    kSourceRpm = 1044,
    kProvideName = 1047,
};
enum Type : std::uint32_t {
    kInt32 = 4,
    kString = 6,
    kStringArray = 8,
    kI18nString = 9,
};

// rpm's own limits on a header: tags and data bytes.
constexpr std::uint32_t kMaxTags = 0xffff;
constexpr std::uint32_t kMaxData = 0x0fffffff;
constexpr std::size_t kEntrySize = 16;
// How far a string's end is looked for: no name, version or summary of a
// real package comes near it, and it bounds the work of each string.
constexpr std::size_t kMaxString = 64 << 10;

// Takes the most significant byte first: 00 00 03 E8 gives 1000. Nothing is checked here, so the
// caller must know that at + 4 lies within bytes. The step through unsigned char keeps a byte of
// 0x80 or more from sign-extending into the higher bits.
std::uint32_t bigEndian(std::string_view bytes, std::size_t at) {
    auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]));
    };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// The four words in the order the index stores them; offset counts from the start of the data
// part, not of the blob.
struct IndexEntry {
    std::uint32_t tag, type, offset, count;
};

// Holds a view only, so the blob must outlive it; what it returns are copies.
class Reader {
  public:
    explicit Reader(std::string_view data) : m_data(data) {}

    // The first string of an entry: a string, or the first of an array.
    std::optional<std::string> string(const IndexEntry& entry) const {
        if (entry.type != kString && entry.type != kStringArray && entry.type != kI18nString)
            return std::nullopt;
        // An offset equal to the data size passes the check in parseRpmHeader but has no byte
        // behind it.
        if (entry.count == 0 || entry.offset >= m_data.size())
            return std::nullopt;
        auto rest = m_data.substr(entry.offset);
        // The terminator must lie within the first 64 KiB, while the copy is cut to
        // kMaxFieldValue: a long string is shortened, an unterminated one refused.
        auto end = rest.substr(0, kMaxString).find('\0');
        if (end == std::string_view::npos)
            return std::nullopt;
        return std::string(rest.substr(0, std::min(end, kMaxFieldValue)));
    }

    // The first max strings of an array, each of which must end in the
    // store; the rest are not walked, so a count of millions costs nothing.
    std::optional<std::vector<std::string>> strings(const IndexEntry& entry,
                                                    std::size_t max) const {
        // An offset at the very end leaves an empty rest, so a count of 0 gives an empty list and
        // a higher one fails at its first search.
        if (entry.type != kStringArray || entry.offset > m_data.size())
            return std::nullopt;
        std::vector<std::string> out;
        auto rest = m_data.substr(entry.offset);
        for (std::uint32_t i = 0; i < entry.count && out.size() < max; ++i) {
            auto end = rest.substr(0, kMaxString).find('\0');
            if (end == std::string_view::npos)
                return std::nullopt;
            out.emplace_back(rest.substr(0, std::min(end, kMaxFieldValue)));
            // Steps by the uncut length and the terminator, so that shortening a string does not
            // misplace the next one.
            rest.remove_prefix(end + 1);
        }
        return out;
    }

    std::optional<std::uint32_t> int32(const IndexEntry& entry) const {
        // The subtraction runs only once offset is known to be at most the size, so it cannot
        // wrap.
        if (entry.type != kInt32 || entry.count == 0 || entry.offset % 4 != 0 ||
            entry.offset > m_data.size() || m_data.size() - entry.offset < 4)
            return std::nullopt;
        return bigEndian(m_data, entry.offset);
    }

  private:
    std::string_view m_data;
};

} // namespace

// An epoch of 0 that is present is written out: version 1.2 and release 3 give "0:1.2-3" with it
// and "1.2-3" without any epoch.
std::string RpmPackage::evr() const {
    std::string out;
    if (epoch)
        out = std::to_string(*epoch) + ":";
    out += version;
    if (!release.empty())
        out += "-" + release;
    return out;
}

std::optional<RpmPackage> parseRpmHeader(std::string_view blob, std::string& error) {
    if (blob.size() < 8) {
        error = "header shorter than its counts";
        return std::nullopt;
    }
    auto tags = bigEndian(blob, 0), dataSize = bigEndian(blob, 4);
    if (tags == 0 || tags > kMaxTags || dataSize > kMaxData) {
        error = "header counts out of range";
        return std::nullopt;
    }
    // With 2 tags and 10 data bytes the index ends at 8 + 2 * 16 = 40 and the blob must be 50
    // bytes long. The limits checked above keep the sum under 2^32, so it cannot wrap even in a
    // 32-bit size_t.
    std::size_t indexEnd = 8 + std::size_t{tags} * kEntrySize;
    if (blob.size() != indexEnd + dataSize) {
        error = "header size does not match its counts";
        return std::nullopt;
    }
    Reader data(blob.substr(indexEnd));
    RpmPackage package;
    std::vector<std::uint32_t> seen; // each tag is read once, from its first entry
    for (std::size_t at = 8; at < indexEnd; at += kEntrySize) {
        IndexEntry entry{bigEndian(blob, at), bigEndian(blob, at + 4), bigEndian(blob, at + 8),
                         bigEndian(blob, at + 12)};
        if (entry.offset > dataSize || entry.count > dataSize) {
            error = "header entry outside its data";
            return std::nullopt;
        }
        // Only tags in this range are remembered, at most 48 of them, which keeps the linear
        // search short even with 65535 entries. A tag is marked before its value is read, so a
        // later duplicate does not make up for an unusable first entry.
        if (entry.tag >= kName && entry.tag <= kProvideName) {
            if (std::find(seen.begin(), seen.end(), entry.tag) != seen.end())
                continue;
            seen.push_back(entry.tag);
        }
        auto text = [&](std::string& field) {
            if (auto value = data.string(entry))
                field = std::move(*value);
        };
        switch (entry.tag) {
        case kName:
            text(package.name);
            break;
        case kVersion:
            text(package.version);
            break;
        case kRelease:
            text(package.release);
            break;
        case kSummary:
            text(package.summary);
            break;
        case kArch:
            text(package.arch);
            break;
        case kSourceRpm:
            text(package.sourceRpm);
            break;
        case kEpoch:
            package.epoch = data.int32(entry);
            break;
        case kInstallTime:
            package.installTime = data.int32(entry);
            break;
        case kProvideName:
            if (auto provides = data.strings(entry, kMaxProvides))
                package.provides = std::move(*provides);
            break;
        default:
            break;
        }
    }
    if (package.name.empty() || package.version.empty()) {
        error = "header without a name or version";
        return std::nullopt;
    }
    return package;
}

} // namespace syslevel
