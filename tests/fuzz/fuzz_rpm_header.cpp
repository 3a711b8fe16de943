// rpm header blobs as a hostile database may hold them: every count, offset
// and size is checked against the blob, every value kept within bounds.
#include "fuzz_support.h"
#include "rpm_header.h"
#include "syslevel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view blob(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto package = syslevel::parseRpmHeader(blob, error);
    if (!package) {
        FUZZ_CHECK(!error.empty(), "a refused header of %zu bytes says nothing", size);
        return 0;
    }
    FUZZ_CHECK(!package->name.empty() && !package->version.empty(), "a package without %s",
               package->name.empty() ? "a name" : "a version");
    for (const auto* field : {&package->name, &package->version, &package->release, &package->arch,
                              &package->summary, &package->sourceRpm})
        FUZZ_CHECK(field->size() <= syslevel::kMaxFieldValue && field->size() < size,
                   "a value of %zu bytes from a blob of %zu", field->size(), size);
    FUZZ_CHECK(package->provides.size() <= syslevel::kMaxProvides, "%zu provides",
               package->provides.size());
    return 0;
}
