#!/bin/sh
# Makes the roots of other package families with their own tools, as
# Debian 12 carries them: rpmbuild and rpm, createrepo_c and dnf, zypper,
# makepkg (as an unprivileged user) and pacman. Usage: make_roots.sh DIR
# Makes DIR/rpm, DIR/dnf, DIR/zypper and DIR/pacman, and DIR/rpm-before and
# DIR/pacman-before, the rpm and pacman roots as they were before their
# upgrades; work files stay in DIR/work. Needs root (the tools chroot into the roots they install to).
set -eu
out=${1:?usage: make_roots.sh DIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work="$out/work"
# What an earlier run left, made afresh.
rm -rf "$out/rpm" "$out/dnf" "$out/zypper" "$out/pacman" "$out/rpm-before" \
    "$out/pacman-before" "$work"
mkdir -p "$work/home"
# Debian's rpm keeps its database in $HOME; these roots keep it where
# Fedora and openSUSE do.
export HOME="$work/home"
printf '%s\n' '%_dbpath /usr/lib/sysimage/rpm' '%_db_backend sqlite' >"$HOME/.rpmmacros"
quiet() { "$@" >"$work/last.log" 2>&1 || { cat "$work/last.log" >&2; exit 1; }; }

# mkrpm NAME VERSION RELEASE ARCH [EPOCH] [PROVIDES] [SUMMARY] [FILES...]
# FILES are PATH=CONTENT pairs.
mkrpm() {
    name=$1 version=$2 release=$3 arch=$4 epoch=${5:-} provides=${6:-} summary=${7:-"$1 package"}
    shift 7 2>/dev/null || shift $#
    spec="$work/spec/$name-$version-$release.spec"
    mkdir -p "$work/spec"
    {
        echo "Name: $name"
        echo "Version: $version"
        echo "Release: $release"
        [ -n "$epoch" ] && echo "Epoch: $epoch"
        echo "Summary: $summary"
        echo "License: MIT"
        echo "BuildArch: $arch"
        [ -n "$provides" ] && echo "Provides: $provides"
        echo "AutoReqProv: no"
        echo "%description"
        echo "$summary"
        echo "%install"
        for file in "$@"; do
            path=${file%%=*}
            echo "mkdir -p %{buildroot}$(dirname "$path")"
            echo "printf '%s\\n' '${file#*=}' > %{buildroot}$path"
        done
        echo "%files"
        for file in "$@"; do echo "${file%%=*}"; done
    } >"$spec"
    quiet rpmbuild -bb --define "_topdir $work/rpmbuild" --define "_binary_payload w1.gzdio" \
        --define "debug_package %{nil}" --define "__os_install_post %{nil}" \
        --target "$arch" "$spec"
}
rpmfile() { find "$work/rpmbuild/RPMS" -name "$1-$2.*.rpm" | head -n 1; }

fedora_release='NAME="Fedora Linux"\nVERSION="39 (Workstation Edition)"\nID=fedora\nVERSION_ID=39\nPRETTY_NAME="Fedora Linux 39 (Workstation Edition)"'
make_rpms() {
    mkrpm fedora-release 39 36 noarch "" "system-release = 39" "Fedora release files" \
        "/usr/lib/os-release=$(printf "$fedora_release")"
    mkrpm glibc 2.38 14.fc39 x86_64 "" "" "The GNU libc libraries"
    mkrpm glibc 2.38 16.fc39 x86_64 "" "" "The GNU libc libraries"
    mkrpm systemd 254.7 1.fc39 x86_64 "" "" "System and Service Manager"
    mkrpm systemd 254.10 1.fc39 x86_64 "" "" "System and Service Manager"
    mkrpm kernel-core 6.6.9 200.fc39 x86_64 "" "" "The Linux kernel" \
        "/lib/modules/6.6.9-200.fc39.x86_64/vmlinuz=kernel"
    mkrpm kernel-core 6.6.13 200.fc39 x86_64 "" "" "The Linux kernel" \
        "/lib/modules/6.6.13-200.fc39.x86_64/vmlinuz=kernel"
    mkrpm xorg-x11-server-Xorg 21.1.11 1.fc39 x86_64 1 "" "Xorg X server"
    mkrpm xorg-x11-server-Xwayland 23.2.4 1.fc39 x86_64 "" "" "Xwayland"
    mkrpm qt6-qtbase-gui 6.6.1 2.fc39 x86_64 "" "" "Qt6 GUI-related libraries"
    mkrpm libQt6Widgets6 6.6.1 1.1 x86_64 "" "" "Qt 6 Widgets library"
    for base in filesystem setup basesystem bash coreutils rpm shadow-utils util-linux dnf; do
        mkrpm "$base" 1.0 1.fc39 noarch "" "" "$base of the base set"
    done
    mkrpm bash 5.2.26 1.fc39 noarch "" "" "The GNU Bourne Again shell"
    mkrpm sudo 1.9.15 1.fc39 x86_64 "" "" "Allows restricted root access"
    mkrpm dnf 4.18.2 1.fc39 noarch "" "" "Package manager"
    mkrpm dnf-data 4.18.2 1.fc39 noarch "" "" "Common data of dnf" \
        "/etc/dnf/protected.d/dnf.conf=dnf"
    mkrpm dnf-data 4.18.2 2.fc39 noarch "" "" "Common data of dnf" \
        "/etc/dnf/protected.d/dnf.conf=dnf" "/etc/dnf/protected.d/sudo.conf=sudo"
    mkrpm opensuse-release 20240201 1.1 noarch "" "system-release = 20240201" "openSUSE" \
        "/usr/lib/os-release=$(printf 'NAME="openSUSE Tumbleweed"\nID="opensuse-tumbleweed"\nVERSION_ID="20240201"\nPRETTY_NAME="openSUSE Tumbleweed"')"
    mkrpm zypper 1.14.68 1.1 x86_64 "" "" "Command line software manager"
    # Levels the families order differently, before and after an upgrade:
    # for rpm a tilde is below the end, a letter above it, a caret above it
    # but below the next version (dpkg has it above); an epoch is above any
    # version. dnf protects them, so they are reported.
    for p in "tilde 1.0~rc1 1.0" "letter 1.0 1.0a" "rc 1.0rc1 1.0" "caret 1.0^git1 1.0.1" \
        "sinking 3.0 2.5" "gone 1.0" "fresh 0.1" "epochy 2.0"; do
        set -- $p
        for version in $2 ${3:-}; do mkrpm "$1" "$version" 1 noarch "" "" "$1 package"; done
    done
    mkrpm epochy 0.9 1 noarch 1 "" "epochy package"
    mkrpm order-names 1.0 1 noarch "" "" "Names the packages of the order cases" \
        "/etc/dnf/protected.d/order.conf=$(printf 'tilde\nletter\nrc\ncaret\nsinking\ngone\nfresh\nepochy')"
}

# A Fedora root by rpm itself: an install, an upgrade, a second kernel.
make_rpm_root() {
    root="$out/rpm"
    mkdir -p "$root"
    quiet rpm --root "$root" --initdb
    first=""
    for p in "fedora-release 39-36" "glibc 2.38-14.fc39" "systemd 254.7-1.fc39" \
        "kernel-core 6.6.9-200.fc39" "xorg-x11-server-Xorg 21.1.11-1.fc39" \
        "qt6-qtbase-gui 6.6.1-2.fc39" "filesystem 1.0-1.fc39" "setup 1.0-1.fc39" \
        "basesystem 1.0-1.fc39" "bash 1.0-1.fc39" "coreutils 1.0-1.fc39" "rpm 1.0-1.fc39" \
        "shadow-utils 1.0-1.fc39" "util-linux 1.0-1.fc39" "dnf 1.0-1.fc39" \
        "dnf-data 4.18.2-1.fc39" "tilde 1.0~rc1-1" "letter 1.0-1" "rc 1.0rc1-1" "caret 1.0^git1-1" \
        "sinking 3.0-1" "gone 1.0-1" "epochy 2.0-1" "order-names 1.0-1"; do
        set -- $p
        first="$first $(rpmfile "$1" "$2")"
    done
    quiet rpm --root "$root" -i --nodeps $first
    cp -a "$root" "$out/rpm-before"
    quiet rpm --root "$root" -U --nodeps "$(rpmfile glibc 2.38-16.fc39)" \
        "$(rpmfile systemd 254.10-1.fc39)" "$(rpmfile bash 5.2.26-1.fc39)"
    # rpm's downgrades among them too.
    quiet rpm --root "$root" -U --nodeps --oldpackage "$(rpmfile tilde 1.0-1)" \
        "$(rpmfile letter 1.0a-1)" "$(rpmfile rc 1.0-1)" "$(rpmfile caret 1.0.1-1)" \
        "$(rpmfile sinking 2.5-1)" "$(rpmfile epochy 0.9-1)" "$(rpmfile fresh 0.1-1)"
    quiet rpm --root "$root" -e --nodeps gone
    quiet rpm --root "$root" -i --nodeps "$(rpmfile kernel-core 6.6.13-200.fc39)"
    mkdir -p "$root/boot"
    : >"$root/boot/vmlinuz-6.6.9-200.fc39.x86_64"
    : >"$root/boot/vmlinuz-6.6.13-200.fc39.x86_64"
    : >"$root/boot/vmlinuz-0-rescue-0123456789abcdef0123456789abcdef"
}

# A Fedora root by dnf from a local repository: installed, then upgraded.
dnf_in() {
    repo=$1
    shift
    quiet dnf -y -q --installroot="$out/dnf" --releasever=39 --setopt=reposdir=/dev/null \
        --setopt=cachedir="$work/dnf-cache" --setopt=install_weak_deps=False \
        --disableplugin='*' --nogpgcheck --repofrompath="local,file://$repo" --repo=local "$@"
}
make_dnf_root() {
    old="$work/repo-old" new="$work/repo-new"
    mkdir -p "$old" "$new"
    for p in "fedora-release 39-36" "glibc 2.38-14.fc39" "systemd 254.7-1.fc39" \
        "kernel-core 6.6.9-200.fc39" "bash 1.0-1.fc39" "filesystem 1.0-1.fc39" \
        "dnf-data 4.18.2-1.fc39" "sudo 1.9.15-1.fc39"; do
        set -- $p
        cp "$(rpmfile "$1" "$2")" "$old/"
    done
    cp "$old"/*.rpm "$new/"
    for p in "glibc 2.38-16.fc39" "systemd 254.10-1.fc39" "bash 5.2.26-1.fc39" \
        "dnf-data 4.18.2-2.fc39"; do
        set -- $p
        cp "$(rpmfile "$1" "$2")" "$new/"
    done
    quiet createrepo_c -q "$old"
    quiet createrepo_c -q "$new"
    mkdir -p "$out/dnf"
    dnf_in "$old" install fedora-release glibc systemd kernel-core bash filesystem dnf-data sudo
    dnf_in "$new" upgrade
}

# An openSUSE root by zypper from a local repository.
make_zypper_root() {
    repo="$work/repo-suse"
    mkdir -p "$repo" "$out/zypper"
    for p in "opensuse-release 20240201-1.1" "glibc 2.38-14.fc39" "glibc 2.38-16.fc39" \
        "libQt6Widgets6 6.6.1-1.1" "zypper 1.14.68-1.1"; do
        set -- $p
        cp "$(rpmfile "$1" "$2")" "$repo/"
    done
    quiet createrepo_c -q "$repo"
    z() { quiet zypper --root "$out/zypper" --non-interactive --no-gpg-checks "$@"; }
    z addrepo --no-gpgcheck "file://$repo" local
    z install --no-recommends --oldpackage opensuse-release glibc-2.38-14.fc39 libQt6Widgets6 zypper
    z update glibc
}

# mkpkg NAME PKGVER PKGREL [DEPENDS] [DESC] [FILES...]: a package made by
# makepkg as an unprivileged user.
mkpkg() {
    name=$1 ver=$2 rel=$3 depends=${4:-} desc=${5:-"$1 package"}
    shift 5 2>/dev/null || shift $#
    dir="$work/pkg/$name-$ver-$rel"
    mkdir -p "$dir"
    {
        echo "pkgname=$name"
        case $ver in *:*) echo "epoch=${ver%%:*}" ;; esac
        echo "pkgver=${ver#*:}"
        echo "pkgrel=$rel"
        echo "pkgdesc='$desc'"
        echo "arch=(x86_64)"
        echo "license=(MIT)"
        echo "depends=($depends)"
        echo "options=(!strip !debug)"
        echo "package() {"
        for file in "$@"; do
            path=${file%%=*}
            echo "  mkdir -p \"\$pkgdir$(dirname "$path")\""
            echo "  printf '%s\\n' '${file#*=}' > \"\$pkgdir$path\""
        done
        echo "  :"
        echo "}"
    } >"$dir/PKGBUILD"
    chown -R 65534:65534 "$dir"
    (cd "$dir" && quiet setpriv --reuid=65534 --regid=65534 --clear-groups \
        env HOME="$dir" PKGEXT=.pkg.tar.zst makepkg -f --nodeps --nocheck --skipinteg -c)
}
pkgfile() { find "$work/pkg/$1-$2" -name "$1-$2-*.pkg.tar.zst" | head -n 1; }

make_pacman_root() {
    root="$out/pacman" order="tilde letter rc sinking gone fresh epochy"
    mkdir -p "$root/var/lib/pacman" "$root/var/log" "$work/pkg"
    chmod 755 "$work" "$work/pkg"
    printf '%s\n' '[options]' 'SigLevel = Never' 'LocalFileSigLevel = Never' >"$work/pacman.conf"
    mkpkg filesystem 2024.01.19 1 "" "Base Arch Linux files" \
        "/usr/lib/os-release=$(printf 'NAME="Arch Linux"\nPRETTY_NAME="Arch Linux"\nID=arch\nBUILD_ID=rolling')"
    mkpkg glibc 2.38 7 "" "GNU C Library"
    mkpkg glibc 2.39 1 "" "GNU C Library"
    mkpkg bash 5.2.026 2 "" "The GNU Bourne Again shell"
    mkpkg pacman 6.0.2 9 "bash glibc>=2.38" "A library-based package manager"
    mkpkg systemd 255.3 2 "" "system and service manager"
    mkpkg qt6-base 6.6.1 2 "" "A cross-platform application and UI framework"
    mkpkg base 3 2 "filesystem gcc-libs glibc bash coreutils pacman systemd $order" \
        "Minimal package set"
    # The order cases: for pacman a tilde is a separator like a dot, a
    # letter or "rc" after the end is below it.
    for p in "tilde 1.0~rc1 1.0" "letter 1.0 1.0a" "rc 1.0rc1 1.0" "sinking 3.0 2.5" \
        "gone 1.0" "fresh 0.1" "epochy 2.0 1:0.9"; do
        set -- $p
        for version in $2 ${3:-}; do mkpkg "$1" "$version" 1 "" "$1 package"; done
    done
    mkpkg linux 6.7.3.arch1 1 "" "The Linux kernel and modules" \
        "/usr/lib/modules/6.7.3-arch1-1/pkgbase=linux" "/usr/lib/modules/6.7.3-arch1-1/vmlinuz=k"
    mkpkg linux 6.7.4.arch1 1 "" "The Linux kernel and modules" \
        "/usr/lib/modules/6.7.4-arch1-1/pkgbase=linux" "/usr/lib/modules/6.7.4-arch1-1/vmlinuz=k"
    p() { quiet pacman --root "$root" --config "$work/pacman.conf" --noconfirm --noscriptlet \
        --nodeps --nodeps --logfile "$root/var/log/pacman.log" --dbpath "$root/var/lib/pacman" "$@"; }
    p -U "$(pkgfile filesystem 2024.01.19-1)" "$(pkgfile glibc 2.38-7)" "$(pkgfile bash 5.2.026-2)" \
        "$(pkgfile pacman 6.0.2-9)" "$(pkgfile systemd 255.3-2)" "$(pkgfile qt6-base 6.6.1-2)" \
        "$(pkgfile base 3-2)" "$(pkgfile linux 6.7.3.arch1-1)" "$(pkgfile tilde 1.0~rc1-1)" \
        "$(pkgfile letter 1.0-1)" "$(pkgfile rc 1.0rc1-1)" "$(pkgfile sinking 3.0-1)" \
        "$(pkgfile gone 1.0-1)" "$(pkgfile epochy 2.0-1)"
    cp -a "$root" "$out/pacman-before"
    p -U "$(pkgfile glibc 2.39-1)" "$(pkgfile linux 6.7.4.arch1-1)" "$(pkgfile tilde 1.0-1)" \
        "$(pkgfile letter 1.0a-1)" "$(pkgfile rc 1.0-1)" "$(pkgfile sinking 2.5-1)" \
        "$(pkgfile epochy 1:0.9-1)" "$(pkgfile fresh 0.1-1)"
    p -R gone
    p -U "$(pkgfile bash 5.2.026-2)"
    # mkinitcpio's copy of the kernel, named after the package.
    mkdir -p "$root/boot"
    : >"$root/boot/vmlinuz-linux"
}

make_rpms
make_rpm_root
make_dnf_root
make_zypper_root
make_pacman_root
rm -rf "$work"
