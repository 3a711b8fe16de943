// rpm's version order is librpmio's own (rpmverCmp). librpmio is loaded
// with dlopen when an rpm system's versions are first ordered: linking it
// would load ten libraries (libgcrypt, lua, popt, ...) into every run.
#include "version_order.h"

#include <dlfcn.h>
#include <mutex>

namespace syslevel {
namespace {

// librpmio's version object and the three calls used on it.
struct RpmIo {
    using Parse = void* (*)(const char*);
    using Compare = int (*)(void*, void*);
    using Free = void* (*)(void*);
    Parse parse = nullptr;
    Compare compare = nullptr;
    Free release = nullptr;
    std::string error;
};

const RpmIo& rpmIo() {
    static RpmIo io;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        void* library = dlopen("librpmio.so.9", RTLD_LAZY | RTLD_LOCAL);
        if (!library) {
            io.error = "librpmio.so.9 cannot be loaded (package librpmio9)";
            return;
        }
        io.parse = reinterpret_cast<RpmIo::Parse>(dlsym(library, "rpmverParse"));
        io.compare = reinterpret_cast<RpmIo::Compare>(dlsym(library, "rpmverCmp"));
        io.release = reinterpret_cast<RpmIo::Free>(dlsym(library, "rpmverFree"));
        if (!io.parse || !io.compare || !io.release) {
            io.error = "librpmio.so.9 has no rpmverCmp";
            io.parse = nullptr;
        }
    });
    return io;
}

int sign(int value) {
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

} // namespace

std::optional<int> compareRpmVersions(std::string_view a, std::string_view b) {
    const auto& io = rpmIo();
    if (!io.parse)
        return std::nullopt;
    void* left = io.parse(std::string(a).c_str());
    void* right = io.parse(std::string(b).c_str());
    std::optional<int> order;
    if (left && right)
        order = sign(io.compare(left, right));
    if (left)
        io.release(left);
    if (right)
        io.release(right);
    return order;
}

std::string rpmVersionOrderError() {
    return rpmIo().error;
}

} // namespace syslevel
