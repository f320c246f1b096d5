# Shared by the set-up scripts: installs the Debian packages that are missing.
# Safe to run again: packages already there are not touched.

# Sets the caller's sudo to what runs a command as root: nothing for root,
# sudo for others. A normal user without sudo is told in one line what to do
# (what is missing: $1), and it fails.
as_root() {
    sudo=()
    [ "$(id -u)" -eq 0 ] && return 0
    if ! command -v sudo >/dev/null; then
        echo "$1; run this as root, or install sudo (as root: apt-get install sudo)." >&2
        return 1
    fi
    sudo=(sudo)
}

ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo
    as_root "Missing Debian packages: ${missing[*]}" || return 1
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    # Through env: sudo clears the caller's environment.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Adds a foreign architecture to dpkg (i386 for wine32:i386) unless it has
# it; ensure_packages then reads the package lists anew for the packages of
# it that are missing.
ensure_architecture() {
    [ "$(dpkg --print-architecture)" != "$1" ] || return 0
    dpkg --print-foreign-architectures | grep -qx "$1" && return 0
    local sudo
    as_root "Missing the $1 architecture in dpkg" || return 1
    echo "Adding the $1 architecture to dpkg"
    "${sudo[@]}" dpkg --add-architecture "$1"
}

# What the program needs to build and run; libxcb1-dev: the window tries the
# X display with Qt's own X library before Qt starts; libudev-dev: the port
# field's list of the ports present; dpkg-dev: Debian's flags for the build
# (dpkg-buildflags), and dpkg-shlibdeps for the package's dependencies;
# libcups2-dev: the print queues, through CUPS's library; libzint-dev: the
# virtual printer's barcodes and QR codes; zlib1g-dev: the PNG files it
# writes.
BUILD_PACKAGES=(g++ cmake make pkgconf qt6-base-dev qt6-qpa-plugins libxcb1-dev libudev-dev dpkg-dev
    libcups2-dev libzint-dev zlib1g-dev)
# What the tests need beyond that; the package's check needs file, with which
# cpack picks out the programs whose libraries make the package's dependencies,
# and the checkers of the package and of its desktop and software-centre
# entries and icon (qt6-svg-dev draws the scalable icon to compare it with
# the window's); xvfb: an X server for the window tests that need a real
# display; umockdev: the devices the port list's lookup is tested on; man-db
# and groff-base: each manual page is read as man reads it; cups: the tests'
# own print service, a cupsd each run starts and stops; zbar-tools: a
# barcode reader that reads the virtual printer's barcodes back from its
# pictures.
TEST_PACKAGES=(libgtest-dev libbenchmark-dev locales desktop-file-utils file groff-base man-db
    lintian appstream libxml2-utils qt6-svg-dev xvfb umockdev cups zbar-tools)

# The presets name no number of jobs (CMake 3.25 cannot say "one per core"):
# builds and test runs take it from here, unless the caller has set it.
jobs=$(nproc 2>/dev/null || echo 2)
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$jobs}"
