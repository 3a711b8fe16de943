// The one table of what a block says a component is: the two-letter type
// of its Type line and the kind word in front of its tag (at least 16
// characters, so that the tab rule cannot reach in front of the tag).
#pragma once

namespace syslevel {

struct ComponentKind {
    const char* type;
    const char* kind;
};

namespace kinds {
inline constexpr ComponentKind kRelease{"OS", "operating-system"};
inline constexpr ComponentKind kKernel{"KN", "Linux-kernel-release"};
inline constexpr ComponentKind kCLibrary{"LC", "system-C-library"};
inline constexpr ComponentKind kInitSystem{"IN", "init-system-package"};
inline constexpr ComponentKind kWindowing{"WS", "windowing-system"};
inline constexpr ComponentKind kDesktop{"DE", "desktop-environment"};
inline constexpr ComponentKind kGraphics{"GR", "graphics-driver-stack"};
inline constexpr ComponentKind kToolkit{"TK", "GUI-toolkit-library"};
inline constexpr ComponentKind kEssential{"EP", "Debian-essential"};
inline constexpr ComponentKind kReleasePackage{"EP", "system-release-package"};
inline constexpr ComponentKind kBaseSet{"EP", "base-set-package"};
} // namespace kinds

} // namespace syslevel
