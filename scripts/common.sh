# Shared by the set-up scripts: installs the Debian packages that are missing.
# Safe to run again: packages already there are not touched.

ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Adds a foreign architecture to dpkg (i386 for wine32:i386) unless it has
# it; ensure_packages then reads the package lists anew for the packages of
# it that are missing.
ensure_architecture() {
    [ "$(dpkg --print-architecture)" != "$1" ] || return 0
    dpkg --print-foreign-architectures | grep -qx "$1" && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Adding the $1 architecture to dpkg"
    "${sudo[@]}" dpkg --add-architecture "$1"
}

# What the program needs to build and run.
BUILD_PACKAGES=(g++ cmake make qt6-base-dev qt6-qpa-plugins)
# What the tests need beyond that; the package's check needs file, with which
# cpack picks out the programs whose libraries make the package's dependencies.
TEST_PACKAGES=(libgtest-dev libbenchmark-dev locales desktop-file-utils dpkg-dev file groff-base)

# The presets name no number of jobs (CMake 3.25 cannot say "one per core"):
# builds and test runs take it from here, unless the caller has set it.
jobs=$(nproc 2>/dev/null || echo 2)
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$jobs}"
